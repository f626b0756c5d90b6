// The peak and selection tables of a block state (see block_tables.h).
#include "engine/analysis/block_tables.h"

#include <cstdlib>
#include <cstring>

#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/peak_picking.h"

namespace {

// The element type must be valid as all zero bytes, since calloc runs no constructor, and the
// block goes back through std::free. A count of 0 still asks for one element, because calloc may
// answer a zero size with null, which DLBlockTablesInit would take for memory running out.
template <typename T>
T* Zeroed(size_t count) {
    return static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
}

// The arrays go before the record that points to them. Clearing state->frameLists makes a second
// call a no-op, and the early return covers lists that were not built yet.
void FreeFrameLists(DLBlockState* state) {
    DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return;
    std::free(lists->entries);
    std::free(lists->counts);
    std::free(lists->references);
    std::free(lists);
    state->frameLists = nullptr;
}

// Each block writes every frame's peak row from its start to about the frame's picking limit: those
// pages (the whole pages around that prefix) are made resident in one call a row when the worker
// starts, instead of a fault a page in its first block. The rest of a row stays untouched.
void PopulatePeakRows(DLBlockState* state, uint32_t rows) {
    const size_t rowBytes = sizeof(DLSpectralPeak) * kMaxFramePeaks;
    const size_t prefix = sizeof(DLSpectralPeak) * DLFramePeakLimit(state->run);
    constexpr uintptr_t kPage = 4096;
    for (uint32_t r = 0; r < rows; ++r) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(state->peaks) + r * rowBytes;
        // The mask rounds down to a page start, which works because kPage is a power of two. For
        // start 4660 and prefix 8192, from is 4096 and the length 12851, enough to hold all three
        // touched pages, 4096 to 16383, whole.
        const uintptr_t from = start & ~(kPage - 1);
        DLPopulateWorkerTable(reinterpret_cast<void*>(from), start + prefix - from + kPage - 1);
    }
}

}  // namespace

// Needs state->run filled in and the run constants set, since they size every table. The old
// pointers are overwritten without being freed, so the state must come in without tables, zeroed
// or after DLBlockTablesFree.
bool DLBlockTablesInit(DLBlockState* state) {
    const uint32_t rows = state->run.blockFrames + DLLookaheadFrames;
    const size_t bins = DLRunBinCount;
    state->tableFrames = rows;
    state->binOrder = Zeroed<uint32_t>(bins);
    // One entry more than there are bins: a segment for each bin plus the first range.
    state->binStackStart = Zeroed<uint32_t>(bins + 1);
    state->binStackEnd = Zeroed<uint32_t>(bins + 1);
    state->peaks = Zeroed<DLSpectralPeak>(static_cast<size_t>(rows) * kMaxFramePeaks);
    state->peakCounts = Zeroed<uint16_t>(rows);
    state->humLevels = Zeroed<float>(rows);
    state->groups = Zeroed<DLHarmonicGroup>(kMaxFrameGroups);
    state->groupCounts = Zeroed<uint16_t>(rows);
    state->tracks = Zeroed<DLPartialTrack>(kMaxBlockTracks);
    // The plain arrays are all requested first and tested together, as one failure leads to the
    // same clean-up as several.
    bool ok = state->binOrder != nullptr && state->binStackStart != nullptr && state->binStackEnd != nullptr &&
              state->peaks != nullptr && state->peakCounts != nullptr && state->humLevels != nullptr &&
              state->groups != nullptr && state->groupCounts != nullptr && state->tracks != nullptr;
    // After a failure the remaining inits are skipped, so DLBlockTablesFree then meets pools and a
    // candidate table as the caller passed them; this too relies on a zeroed state. A long run has
    // room for the overlap and every table row.
    ok = ok && DLPointPoolInit(&state->longPool, kPoolSlots, state->run.overlapFrames + rows);
    ok = ok && DLPointPoolInit(&state->shortPool, kPoolSlots, kShortRunPoints);
    ok = ok && DLCandidateStateInit(&state->candidateTable, state, 1);
    if (!ok) {
        DLBlockTablesFree(state);
        return false;
    }
    PopulatePeakRows(state, rows);
    return true;
}

void DLBlockTablesFree(DLBlockState* state) {
    std::free(state->binOrder);
    std::free(state->binStackStart);
    std::free(state->binStackEnd);
    std::free(state->peaks);
    std::free(state->peakCounts);
    std::free(state->humLevels);
    std::free(state->groups);
    std::free(state->groupCounts);
    std::free(state->tracks);
    state->binOrder = state->binStackStart = state->binStackEnd = nullptr;
    state->peaks = nullptr;
    state->peakCounts = nullptr;
    state->humLevels = nullptr;
    state->groups = nullptr;
    state->groupCounts = nullptr;
    state->tracks = nullptr;
    state->trackCount = 0;
    state->tableFrames = 0;
    // The previous list is borrowed from the hand-over record, so it is forgotten here and not
    // freed.
    state->previousPeaks = nullptr;
    state->previousPeakCount = 0;
    DLPointPoolFree(&state->longPool);
    DLPointPoolFree(&state->shortPool);
    DLCandidateStateFree(&state->candidateTable);
    FreeFrameLists(state);
    std::free(state->frameEntries);
    std::free(state->frameEntryCounts);
    state->frameEntries = nullptr;
    state->frameEntryCounts = nullptr;
    state->entryFrames = 0;
    DLHandoverUnbindWorker(state);
}

// Clears counts, not contents: peak rows, hum levels, groups and track records keep the last
// block's data, so readers must go by the counts. The null tests let it run on a state without
// tables.
void DLBlockTablesReset(DLBlockState* state) {
    if (state->peakCounts != nullptr) std::memset(state->peakCounts, 0, sizeof(uint16_t) * state->tableFrames);
    if (state->groupCounts != nullptr) std::memset(state->groupCounts, 0, sizeof(uint16_t) * state->tableFrames);
    state->previousPeaks = nullptr;
    state->previousPeakCount = 0;
    state->trackCount = 0;
    DLPointPoolClear(&state->longPool);
    DLPointPoolClear(&state->shortPool);
    state->candidateTable.count = 0;
    state->candidateTable.frameCandidateTotal = 0;
    state->passCounter = 0;
    if (state->frameLists != nullptr && state->frameLists->counts != nullptr) {
        std::memset(state->frameLists->counts, 0, sizeof(uint32_t) * state->frameLists->frames);
    }
}

const DLSpectralPeak* DLFramePeaks(const DLBlockState* state, int32_t frame, uint32_t* count) {
    *count = 0;
    // Widened to 64 bits so that subtracting the unsigned firstFrame can go negative. With
    // firstFrame 40 and 30 table rows, frame 39 gives row -1 and the borrowed list, frames 40 to
    // 69 give rows 0 to 29, and frames 38 and 70 give null.
    const int64_t row = static_cast<int64_t>(frame) - state->firstFrame;
    if (row == -1) {
        if (state->previousPeaks != nullptr) *count = state->previousPeakCount;
        return state->previousPeaks;
    }
    if (row < 0 || row >= static_cast<int64_t>(state->tableFrames) || state->peaks == nullptr) return nullptr;
    *count = state->peakCounts[row];
    return state->peaks + static_cast<size_t>(row) * kMaxFramePeaks;
}

// Unlike DLFramePeaks, it refuses row -1, because that list belongs to the previous block and must
// not be written. The count is left alone, so the writer has to set peakCounts as well.
DLSpectralPeak* DLFramePeakRow(DLBlockState* state, int32_t frame) {
    const int64_t row = static_cast<int64_t>(frame) - state->firstFrame;
    if (row < 0 || row >= static_cast<int64_t>(state->tableFrames) || state->peaks == nullptr) return nullptr;
    return state->peaks + static_cast<size_t>(row) * kMaxFramePeaks;
}
