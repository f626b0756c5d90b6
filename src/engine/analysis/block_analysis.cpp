// The per-block analysis of a worker (see block_analysis.h).
#include "engine/analysis/block_analysis.h"

#include "engine/analysis/block_handover.h"
#include "engine/analysis/block_peaks.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/candidate_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/spectral_frames.h"

namespace {

void BindHandover(DLBlockState* state) {
    DLHandoverWorkerFields fields{};
    fields.blockIndex = static_cast<uint32_t>(state->block);
    fields.sectionFirstBlock = static_cast<uint32_t>(state->firstBlock);
    fields.sectionKey = static_cast<uint32_t>(state->section);
    fields.peaks = state->peaks;
    fields.peakCounts = state->peakCounts;
    fields.openTracks = state->tracks;
    fields.openTrackCount = state->trackCount;
    fields.noteEntryBytes = sizeof(DLFrameNotes);
    DLHandoverBindWorker(state, fields);
}

}  // namespace

void DLAnalyseBlockFrames(DLBlockState* state) {
    DLBlockTablesReset(state);
    BindHandover(state);
    DLHandoverCreate(state);
    DLClearSpectrumRings(state);
    DLSplitIntoBands(state);

    const int32_t first = static_cast<int32_t>(state->firstFrame);
    if (polyphony == 0) {
        DLHandoverPutPeakFrames(state, first, first);
        DLHandoverPutNoteWindow(state, nullptr, 0);
        DLHandoverPutOpenTracks(state);
        return;
    }
    DLFindBlockPeaks(state);
    // Grouping publishes these two stages; without it they go out empty so the next block never waits.
    DLHandoverPutNoteWindow(state, nullptr, 0);
    DLHandoverPutOpenTracks(state);
}
