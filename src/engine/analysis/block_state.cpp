// The analysis run's engine globals and the worker block state (see block_state.h): run geometry,
// window table and band table prepared by DLAnalysisStart on the starting thread, and the allocation
// and release of one worker's block state on that worker's thread.
#include "engine/analysis/block_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/notes/note_record.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/partial_linking.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/spectral_frames.h"
#include "engine/segmentation/region_ids.h"
#include "platform/numeric_arrays.h"

// Turns the current track's frame size, time step and sample rate into plain globals that the
// block workers size their buffers from. DLAnalysisSetRunConstants has to run before a worker
// context is made, because the band ring takes its look-back and look-ahead lengths from those
// globals. Each worker then copies the run settings into its own state and derives its frame range
// from the copy. Nothing here locks the globals, so they have to stay unchanged while workers read
// them.
uint32_t DLRunOverlapFrames = 0;
uint32_t DLRunBinCount = 0;
uint32_t DLLookaheadFrames = 0;
uint32_t DLHistoryFrames = 1;
uint32_t DLBlockBufferSamples = 0;
float DLRunBinWidth = 15.0f;
uint32_t binCount = 0;
float* DLAnalysisWindowTable = nullptr;
uint32_t DLAnalysisWindowLength = 0;

DLBandTableRecord DLBandTable = {};

namespace {

// The band table's bands stop below this frequency (less half a bin width).
constexpr float kBandTableTopHz = 20000.0f;
constexpr uint32_t kBandTableBandsPerEntry = 48;

// The largest power of two not above v, within 2 .. 32768.
uint32_t PowerOfTwoAtMost(uint32_t v) {
    // Values below 4, zero included, give 2. A 44100 Hz rate arrives as 2940 and gives 2048.
    uint32_t p = 2;
    while (p * 2 <= v && p < 32768) p *= 2;
    return p;
}

uint32_t FramesForSeconds(double seconds, double timeStep) {
    // Both this and the lower bound of 1 keep the result from ever being 0. At a step of 0.01 s,
    // 0.09 s gives 9 frames.
    if (timeStep <= 0.0) return 1;
    return std::max<uint32_t>(1, static_cast<uint32_t>(seconds / timeStep + 0.5));
}

// Makes the zeroed band-record ring: look-back, block and look-ahead frames. A worker table, so the
// pages of records no frame fills cost no memory.
bool AllocBandRing(DLBlockState* state) {
    const uint32_t slots = DLHistoryFrames + state->run.blockFrames + DLLookaheadFrames;
    state->bandRecords = static_cast<DLBandRecord*>(
        DLAllocWorkerTable(static_cast<size_t>(slots) * kMaxFrameBandRecords, sizeof(DLBandRecord)));
    state->bandRecordCounts = static_cast<uint16_t*>(std::calloc(slots, sizeof(uint16_t)));
    if (state->bandRecords == nullptr || state->bandRecordCounts == nullptr) return false;
    // Set only once both arrays exist; after a failure the caller's DLWorkerContextFree releases
    // whichever one was made.
    state->bandRingSlots = slots;
    return true;
}

}  // namespace

void DLBuildBandTable() {
    DLBandTable = {};
    const float width = DLTrackBinWidth(-1);
    DLBandTable.binWidth = width;
    if (!(width > 0.0f)) return;
    const float ceiling = kBandTableTopHz - width / 2.0f;
    float low = width / 2.0f;
    for (uint32_t i = 0; i < kMaxBandTableEntries; ++i) {
        // The first two entries replace this target with fixed edges, but the band cap still
        // applies. At a 40 Hz width entry 0 runs from 20 to 1500 Hz in 37 bands; at 10 Hz the cap
        // of 48 ends it at 485 Hz.
        float target = std::min(ceiling, low + kBandTableBandsPerEntry * width);
        if (i == 0) target = 1500.0f;
        if (i == 1) target = 3200.0f;
        const float span = (target - low) / width + 0.5001f;
        const uint32_t bins = span <= 0.0f ? 0 : std::min<uint32_t>(kBandTableBandsPerEntry, static_cast<uint32_t>(span));
        // Less than about half a band remains below the target, so the table ends and later
        // entries stay zero.
        if (bins == 0) break;
        const float high = low + static_cast<float>(bins) * width;
        DLBandTable.entries[i] = {static_cast<uint8_t>(192 + i), low, high, static_cast<float>(bins)};
        low = high;
        if (low >= ceiling - 0.001f) break;
    }
}

bool DLWorkerContextInit(DLBlockState* state) {
    // The worker keeps its own copy, so its geometry does not follow later changes to
    // DLCurrentRun.
    state->run = DLCurrentRun;
    return DLWorkerContextInitForRun(state);
}

bool DLWorkerContextInitForRun(DLBlockState* state) {
    state->firstFrame = state->run.overlapFrames;
    state->endFrame = static_cast<int32_t>(state->run.overlapFrames + state->run.blockFrames);
    state->channelGroupCount = state->run.channelGroups >= 3 ? 3 : 1;
    if (DLAllocBandSignals(state->bandSignals, state->windowedSignals, state->channelGroupCount) == 0) return false;
    // The chain stops at the first failure and frees a partly filled state, so the ring pointers
    // must already be null on entry.
    if (DLAllocBandScratch(state) == 0 ||
        DLAllocSpectralBuffers(state->spectral, state->channelGroupCount) == 0 ||
        DLAllocSpectrumRings(state) == 0 || !AllocBandRing(state) || !DLBlockTablesInit(state)) {
        DLWorkerContextFree(state);
        return false;
    }
    return true;
}

void DLWorkerContextFree(DLBlockState* state) {
    DLBlockTablesFree(state);
    DLFreeWorkerTable(state->bandRecords);
    std::free(state->bandRecordCounts);
    state->bandRecords = nullptr;
    state->bandRecordCounts = nullptr;
    state->bandRingSlots = 0;
    DLFreeSpectrumRings(state);
    // Passes the maximum group count, so the release does not depend on channelGroupCount.
    DLFreeSpectralBuffers(state->spectral, kMaxChannelGroups);
    DLFreeBandScratch(state);
    DLFreeBandSignals(state->bandSignals, state->windowedSignals, kMaxChannelGroups);
}

void DLAnalysisSetRunConstants(const DLRunSettings& run) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    const uint32_t frameSize = track->frameSize;
    const uint32_t rate = track->sourceFormat.sampleRate;

    DLRunOverlapFrames = DLOverlapFrames;
    DLRunBinCount = PowerOfTwoAtMost(static_cast<uint32_t>(static_cast<float>(rate) / 15.0f + 0.5001f));
    DLLookaheadFrames = FramesForSeconds(0.09, track->timeStep);
    DLHistoryFrames = FramesForSeconds(0.2, track->timeStep);
    DLBlockBufferSamples = (DLBlockFrames + 2 * DLOverlapFrames) * frameSize;
    if (rate > 0) {
        DLRunBinWidth = static_cast<float>(rate) * 0.5f / static_cast<float>(DLRunBinCount);
        // Rounds to the nearest bin and adds one for bin 0: 5000 Hz at 10.77 Hz per bin gives 465.
        const float usable = std::max(0.0f, run.highestFrequency / DLRunBinWidth + 1.5f);
        binCount = std::min<uint32_t>(DLRunBinCount, static_cast<uint32_t>(usable));
    }

    // Replaces the previous run's window; a pointer to the old table dangles from here on.
    FreeArray(DLAnalysisWindowTable);
    // Twice the frames of 65 ms, in samples: 13 frames of 220 samples at a 5 ms step give 5720.
    DLAnalysisWindowLength = 2 * frameSize * FramesForSeconds(0.065, track->timeStep);
    DLAnalysisWindowTable = NewFloatArray(DLAnalysisWindowLength);
    MakeHannWindowF(DLAnalysisWindowTable, DLAnalysisWindowLength);

    DLBuildBandTable();
}

void DLAnalysisSetupRunSpectra() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    DLRegionIdMutexInit();
    DLSetupBandFilters();
    DLSetupSpectrumRings();
    DLFftPlan* plans[2] = {nullptr, nullptr};
    DLMeasureFrameSpectrum(nullptr, 0, 0, plans);
}

// Only the first block of a section after section 0 starts late, at its middle less the longer
// look-back. With frames 20 to 220 and a look-back of 30 it starts at 90; the clamp keeps a long
// look-back from going before the first frame.
int32_t DLBlockAnalysisStart(const DLBlockState* state) {
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    if (state->section <= 0 || state->block != state->firstBlock) return first;
    const int32_t middle = first + static_cast<int32_t>(state->run.blockFrames / 2);
    const int32_t lookBack = static_cast<int32_t>(std::max(DLHistoryFrames, DLOnsetLookBackFrames()));
    return std::clamp(middle - lookBack, first, state->endFrame);
}

// Frees the predecessor's record, not this block's own, which the successor still needs. A null
// state would free every record.
void DLBlockStateRelease(DLBlockState* state) { DLHandoverFree(state); }

void DLAnalysisFreeRunTables() {
    DLFreeBandFilters();
    DLFreeFrameWindows();
    FreeArray(DLAnalysisWindowTable);
    // Cleared so that the next run's FreeArray does not free the same table twice.
    DLAnalysisWindowTable = nullptr;
    DLAnalysisWindowLength = 0;
}
