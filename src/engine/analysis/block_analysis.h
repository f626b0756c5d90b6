// The per-block analysis a worker runs on a block it has taken: the block's hand-over record, the
// per-block resets, the spectral peaks (none on the default path), harmonic grouping, partial
// track refinement and energy reallocation, the residual band pass (segmentation and band tracks),
// and the hand-on of the block's open tracks. The store and the release of the previous block's record
// follow in the worker (DLBlockStateRelease after storing). Worker thread; takes DLHandoverMutex
// through the hand-over and GroupIdMutex through grouping.
#pragma once

#include "engine/analysis/block_state.h"

// Analyses the block the state holds (after DLWorkerTakeBlock): binds the state's hand-over fields and
// creates the block's hand-over record; empties the state's tables and spectrum rings and splits the
// input into its band signals; finds the block's peaks (when its run seeks no voices it publishes empty peak
// frames instead); groups them into notes (DLBuildHarmonicGroups, which hands the group history on),
// refines the notes' tracks (DLLinkPartials) and reallocates their energy over the block's frames
// (DLRefineTracks); runs the residual band pass (DLSegmentWorkerBlock: the harmonic tracks' energy
// taken out, the bands segmented, band tracks built and split at onsets); and publishes the block's
// open tracks for the next block.
void DLAnalyseBlockFrames(DLBlockState* state);

// Binds the state's hand-over fields (its block and section, its peak rows and open tracks) as the
// analysis does before each stage that publishes; for callers that run single stages.
void DLBindBlockHandover(DLBlockState* state);

// The stages of DLAnalyseBlockFrames, in their order, for measuring where a block's time goes.
enum class DLBlockStage : int {
    kTables,        // table resets, hand-over binding and record, spectrum rings cleared
    kBands,         // the band split of the input
    kPeaks,         // spectra and peaks (waits for the predecessor's seam peaks, in voice mode its segment history)
    kGroups,        // harmonic groups (waits for the predecessor's note window and open tracks)
    kLinking,       // partial linking
    kRefinement,    // track refinement and energy reallocation
    kSegmentation,  // the residual band pass
    kOpenTracks,    // the open tracks handed on
    kDone,          // after the last stage
};
constexpr int kBlockStageCount = static_cast<int>(DLBlockStage::kDone);
// Called on the worker's thread as each stage starts (and with kDone at the end) when set; null (the
// default) costs one test a stage. Set before a run starts, read by the workers without a lock.
extern void (*DLBlockStageHook)(const DLBlockState* state, DLBlockStage stage);
