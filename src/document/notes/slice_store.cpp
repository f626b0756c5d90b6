// The slice store (see slice_store.h).
#include "document/notes/slice_store.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "document/analysis/analysis_frames.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"

DLSlice* DLSliceStore = nullptr;
uint32_t DLSliceStoreLength = 0;
// The track frame that slice 0 of the store stands for; slice s is frame SliceStoreFirstFrame + s.
// The end frame is exclusive.
int32_t SliceStoreFirstFrame = 0;
int32_t SliceStoreEndFrame = 0;
MutexHandle SliceStoreMutex = nullptr;

namespace {

uint32_t feedSequence = 0;

// Takes no lock itself; both callers hold the store mutex. The length and frames are cleared with
// the pointer so that WindowSlices gives 0 once the store is gone.
void ReleaseStore() {
    std::free(DLSliceStore);
    DLSliceStore = nullptr;
    DLSliceStoreLength = 0;
    SliceStoreFirstFrame = 0;
    SliceStoreEndFrame = 0;
}

// Slices of the window the note builder may read.
uint32_t WindowSlices() {
    const int32_t span = SliceStoreEndFrame - SliceStoreFirstFrame;
    if (span <= 0) return 0;
    // Frames 100 to 164 with a store of 50 slices give 50, so a window wider than the store never
    // leads past the array.
    return std::min(static_cast<uint32_t>(span), DLSliceStoreLength);
}

}  // namespace

uint32_t AnalysisSliceStoreAlloc() {
    MutexGuard guard(&SliceStoreMutex);
    ReleaseStore();
    feedSequence = 0;
    // With blocks of 64 frames an overlap of 16 gives 128 slices, and one of 100 gives 164. The
    // cleared memory makes each slice start with a group count of 0.
    const uint32_t length = std::max(2 * DLBlockFrames, DLBlockFrames + DLOverlapFrames);
    if (length == 0) return 0;
    DLSliceStore = static_cast<DLSlice*>(std::calloc(length, sizeof(DLSlice)));
    if (DLSliceStore == nullptr) return 0;
    DLSliceStoreLength = length;
    return 1;
}

void AnalysisSliceStoreFree() {
    MutexGuard guard(&SliceStoreMutex);
    ReleaseStore();
}

// Hands out the value before counting up, so the first number after AnalysisSliceStoreAlloc is 0.
uint32_t SliceStoreNextFeedSequence() { return feedSequence++; }

void SliceGroupsClearFlags(uint16_t mask, uint32_t firstSlice, uint32_t endSlice) {
    assert(MutexHeldByThisThread(&SliceStoreMutex));
    if (DLSliceStore == nullptr) return;
    // An end of 0 stands for the whole window, and firstSlice is then ignored. An explicit range
    // is limited by the store's length instead of the window.
    if (endSlice == 0) {
        firstSlice = 0;
        endSlice = WindowSlices();
    }
    endSlice = std::min(endSlice, DLSliceStoreLength);
    for (uint32_t s = firstSlice; s < endSlice; ++s) {
        DLSlice& slice = DLSliceStore[s];
        const uint32_t groups = std::min<uint32_t>(slice.groupCount, kMaxHarmonicGroupsPerSlice);
        for (uint32_t g = 0; g < groups; ++g) slice.groups[g].flags &= static_cast<uint16_t>(~mask);
    }
}

// Finds the first free linked group from *slice on and follows its link through the slices after
// it. *slice is left on the chain's first slice, so the next call can pick up other groups there;
// the taken flag keeps it from returning the same ones.
uint32_t CollectSliceChain(DLSliceGroup** chain, uint32_t* count, uint32_t capacity, uint32_t* slice) {
    assert(MutexHeldByThisThread(&SliceStoreMutex));
    *count = 0;
    const uint32_t window = WindowSlices();
    uint32_t start = *slice;
    const DLTrack* record = DLTrackRecord(-1);
    if (record != nullptr && record->timeStep > 0.0) {
        // Turns the playback start into a store slice: 2.0 s at a step of 0.01 s with first frame
        // 150 is slice 50. Slices before it are skipped, and the cap at window comes before the
        // cast so that a far position still fits.
        const double playbackSlice = DLPlaybackStartTime(true) / record->timeStep - SliceStoreFirstFrame;
        if (playbackSlice > start) start = static_cast<uint32_t>(std::min<double>(playbackSlice, window));
    }
    if (DLSliceStore == nullptr || start >= window || capacity == 0) {
        *slice = std::min(start, window);
        return kNoSliceChain;
    }
    for (uint32_t s = start; s < window; ++s) {
        DLSlice& here = DLSliceStore[s];
        const uint32_t groups = std::min<uint32_t>(here.groupCount, kMaxHarmonicGroupsPerSlice);
        for (uint32_t g = 0; g < groups; ++g) {
            DLSliceGroup* head = &here.groups[g];
            if ((head->flags & kSliceGroupTaken) != 0 || head->linkId == kSliceLinkNone) continue;
            head->flags |= kSliceGroupTaken;
            chain[(*count)++] = head;
            const uint16_t percussion = head->flags & kSliceGroupPercussion;
            // Stops at capacity with the rest of the sound still untaken, so with room for 4 a
            // sound of 6 slices yields 4 and a later call the other 2.
            for (uint32_t next = s + 1; next < window && *count < capacity; ++next) {
                DLSlice& following = DLSliceStore[next];
                const uint32_t nextGroups = std::min<uint32_t>(following.groupCount, kMaxHarmonicGroupsPerSlice);
                DLSliceGroup* match = nullptr;
                for (uint32_t h = 0; h < nextGroups && match == nullptr; ++h) {
                    DLSliceGroup* candidate = &following.groups[h];
                    if ((candidate->flags & kSliceGroupTaken) == 0 && candidate->linkId == head->linkId &&
                        (candidate->flags & kSliceGroupPercussion) == percussion) {
                        match = candidate;
                    }
                }
                // A chain has no holes: the first slice without a match ends it, even if the link
                // turns up again later.
                if (match == nullptr) break;
                match->flags |= kSliceGroupTaken;
                chain[(*count)++] = match;
            }
            *slice = s;
            return s;
        }
    }
    *slice = window;
    return kNoSliceChain;
}

uint32_t LongestNonEmptyRun(DLSliceGroup* const* chain, uint32_t n) {
    uint32_t longest = 0;
    uint32_t run = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // A null entry resets the run: two entries, a null and three more give 3.
        run = chain[i] != nullptr ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}
