// The per-block analysis of a worker (see block_analysis.h).
#include "engine/analysis/block_analysis.h"

#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_peaks.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/energy_reallocation.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/harmonic_groups.h"
#include "engine/analysis/partial_linking.h"
#include "engine/analysis/spectral_frames.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

void Mark(const DLBlockState* state, DLBlockStage stage) {
    if (DLBlockStageHook != nullptr) DLBlockStageHook(state, stage);
}

}  // namespace

// The hand-over stores a copy of these fields, so the track count is a snapshot: a track added to
// the state afterwards stays unseen until the next bind.
void DLBindBlockHandover(DLBlockState* state) {
    DLHandoverWorkerFields fields{};
    fields.blockIndex = static_cast<uint32_t>(state->block);
    fields.sectionFirstBlock = static_cast<uint32_t>(state->firstBlock);
    fields.sectionKey = static_cast<uint32_t>(state->section);
    fields.peaks = state->peaks;
    fields.peakCounts = state->peakCounts;
    fields.openTracks = state->tracks;
    fields.openTrackCount = state->trackCount;
    // Sizes each entry of the record's note window; a spare record is taken again only when this
    // size matches.
    fields.noteEntryBytes = sizeof(DLFrameNotes);
    DLHandoverBindWorker(state, fields);
}

void (*DLBlockStageHook)(const DLBlockState* state, DLBlockStage stage) = nullptr;

void DLAnalyseBlockFrames(DLBlockState* state) {
    Mark(state, DLBlockStage::kTables);
    DLBlockTablesReset(state);
    // Must come before the create call, which looks up the bound block and section and makes no
    // record for an unbound state.
    DLBindBlockHandover(state);
    DLHandoverCreate(state);
    DLClearSpectrumRings(state);
    Mark(state, DLBlockStage::kBands);
    DLSplitIntoBands(state);
    Mark(state, DLBlockStage::kPeaks);

    const int32_t first = static_cast<int32_t>(state->firstFrame);
    if (state->run.voices == 0) {
        // Equal bounds give zero frames, but the record still moves to stage 3, which a successor
        // waiting for this block's peaks needs to go on.
        DLHandoverPutPeakFrames(state, first, first);
    } else {
        DLFindBlockPeaks(state);
    }
    Mark(state, DLBlockStage::kGroups);
    DLBuildHarmonicGroups(state, true);
    Mark(state, DLBlockStage::kLinking);
    DLLinkPartials(state);
    Mark(state, DLBlockStage::kRefinement);
    DLRefineTracks(state, first, state->endFrame);
    // The open tracks the hand-over reads are the ones grouping left in the state.
    Mark(state, DLBlockStage::kSegmentation);
    DLBindBlockHandover(state);
    DLSegmentWorkerBlock(state);
    Mark(state, DLBlockStage::kOpenTracks);
    // Band tracks built during segmentation can raise the track count; with the earlier snapshot
    // the loop over open tracks would stop short of them.
    DLBindBlockHandover(state);
    DLHandoverPutOpenTracks(state);
    Mark(state, DLBlockStage::kDone);
}
