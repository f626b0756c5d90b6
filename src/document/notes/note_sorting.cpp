// Sorting a track's notes by placement start (see note_sorting.h). The sorts work on a permutation;
// the records are moved once at the end, only between the first and last moved positions.
// DLSortNotes holds the edit lock and raises EditsInProgress for its whole run. Main thread.
#include "document/notes/note_sorting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_table.h"

namespace {

// Spans from this many notes on may take the quicksort path.
constexpr uint32_t kQuicksortFromNotes = 1024;
// Sentinels of the span narrowing.
constexpr float kNoLowStart = 999999.0f;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

template <typename T>
MallocPtr<T> MallocArray(size_t n) {
    return MallocPtr<T>(static_cast<T*>(std::malloc(sizeof(T) * (n == 0 ? 1 : n))));
}

// The iterative quicksort of the sorts here over items[0 .. count), keyed by key(item). Each span
// takes its first item as the pivot; the holes are filled from the right by the first item whose key
// is not greater than the pivot's and from the left by the first whose key is not smaller, until the
// scans meet and the pivot drops into the last hole; then both parts are sorted in turn. The stacks
// hold as many spans as there are items. Returns 1, or 0 when a stack would overflow (the items
// are left partly sorted) or memory fails (the items are untouched).
template <typename Item, typename Key>
int32_t QuicksortByKey(Item* items, uint32_t count, Key key) {
    if (count < 2) return 1;
    MallocPtr<uint32_t> lows = MallocArray<uint32_t>(count);
    MallocPtr<uint32_t> highs = MallocArray<uint32_t>(count);
    if (!lows || !highs) return 0;
    uint32_t depth = 0;
    lows.get()[depth] = 0;
    highs.get()[depth] = count - 1;
    ++depth;
    while (depth > 0) {
        --depth;
        const uint32_t low = lows.get()[depth];
        const uint32_t high = highs.get()[depth];
        if (low >= high) continue;
        const Item pivot = items[low];
        const float pivotKey = key(pivot);
        uint32_t i = low;
        uint32_t j = high;
        while (i < j) {
            while (i < j && key(items[j]) > pivotKey) --j;
            if (i < j) items[i++] = items[j];
            while (i < j && key(items[i]) < pivotKey) ++i;
            if (i < j) items[j--] = items[i];
        }
        items[i] = pivot;
        // Both parts are pushed (the left one is taken first); parts of fewer than two items are done.
        const bool rightPart = i + 1 < high;
        const bool leftPart = i > low + 1;
        if (depth + (rightPart ? 1u : 0u) + (leftPart ? 1u : 0u) >= count) return 0;
        if (rightPart) {
            lows.get()[depth] = i + 1;
            highs.get()[depth] = high;
            ++depth;
        }
        if (leftPart) {
            lows.get()[depth] = low;
            highs.get()[depth] = i - 1;
            ++depth;
        }
    }
    return 1;
}

// Bubble sort of perm[0 .. n) by notes[perm[k]].placementStart: adjacent entries swap only when the
// first starts strictly later, so equal starts keep their order; each pass after the first runs only
// over the stretch that the previous pass changed.
void BubbleSortPermByStart(const DLNote* notes, uint32_t* perm, uint32_t n) {
    if (n < 2) return;
    uint32_t low = 0;
    uint32_t high = n - 1;  // pairs (k, k + 1) with low <= k < high
    for (;;) {
        int64_t firstSwap = -1;
        int64_t lastSwap = -1;
        for (uint32_t k = low; k < high; ++k) {
            if (notes[perm[k]].placementStart > notes[perm[k + 1]].placementStart) {
                std::swap(perm[k], perm[k + 1]);
                if (firstSwap < 0) firstSwap = k;
                lastSwap = k;
            }
        }
        if (firstSwap < 0) return;
        // The item moved down to firstSwap may have to go further; everything past lastSwap + 1 is final.
        low = firstSwap > 0 ? static_cast<uint32_t>(firstSwap - 1) : 0;
        high = static_cast<uint32_t>(lastSwap);
    }
}

// Sorts a set's entries ascending by bubble passes (the selection is small and mostly in order).
void BubbleSortSetAscending(NoteSet* set) {
    if (set == nullptr || set->count < 2) return;
    uint32_t high = set->count - 1;
    while (high > 0) {
        uint32_t lastSwap = 0;
        for (uint32_t k = 0; k < high; ++k) {
            if (set->indexes[k] > set->indexes[k + 1]) {
                std::swap(set->indexes[k], set->indexes[k + 1]);
                lastSwap = k;
            }
        }
        high = lastSwap;
    }
}

// Reorders records [first + k0, first + k1] of the list by perm and remaps the stored indexes.
// Returns false when the copy cannot be made (nothing moves then).
bool ApplyPermutation(int32_t track, DLNote* notes, uint32_t first, const uint32_t* perm, uint32_t n) {
    uint32_t k0 = 0;
    while (k0 < n && perm[k0] == k0) ++k0;
    if (k0 == n) return true;
    uint32_t k1 = n - 1;
    while (perm[k1] == k1) --k1;
    const uint32_t moved = k1 - k0 + 1;
    MallocPtr<DLNote> copy = MallocArray<DLNote>(moved);
    if (!copy) return false;
    std::memcpy(static_cast<void*>(copy.get()), notes + first + k0, sizeof(DLNote) * moved);
    for (uint32_t k = k0; k <= k1; ++k) {
        std::memcpy(static_cast<void*>(notes + first + k), copy.get() + (perm[k] - k0), sizeof(DLNote));
    }
    NoteIndexesRemap(track, perm, static_cast<int32_t>(first), static_cast<int32_t>(first + n));
    return true;
}

// True when no note of notes[0 .. n) starts later than its successor.
bool SpanInOrder(const DLNote* notes, uint32_t n) {
    for (uint32_t k = 0; k + 1 < n; ++k) {
        if (notes[k].placementStart > notes[k + 1].placementStart) return false;
    }
    return true;
}

}  // namespace

bool NoteSortRange(uint32_t* first, uint32_t* end, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    const int64_t f = *first;
    const int64_t e = std::min<int64_t>(*end, record == nullptr ? 0 : record->noteLists[0].count);
    if (record == nullptr || f >= e - 1) {
        *first = 0;
        *end = 0;
        return false;
    }
    const DLNote* notes = record->noteLists[0].notes;
    auto s = [notes](int64_t k) { return notes[k].placementStart; };

    float r = 0.0f;
    float hi = 0.0f;
    for (int64_t k = f; k <= e - 2; ++k) {
        if (s(k + 1) >= std::max(s(k), r)) {
            r = s(k);
        } else {
            hi = std::max(hi, s(k));
        }
    }
    if (!(hi > 0.0f)) {
        *first = 0;
        *end = 0;
        return false;
    }
    int64_t newEnd = f;
    for (int64_t p = e - 1; p >= f; --p) {
        if (s(p) <= hi) {
            newEnd = p + 1;
            break;
        }
    }
    if (newEnd == f) {
        *end = static_cast<uint32_t>(f);
        return false;
    }
    float rBack = kNoLowStart;
    float lo = kNoLowStart;
    for (int64_t k = newEnd - 1; k >= f + 1; --k) {
        if (s(k - 1) <= std::min(s(k), rBack)) {
            rBack = s(k);
        } else {
            lo = std::min(lo, s(k));
        }
    }
    int64_t newFirst = newEnd;
    for (int64_t k = f; k < newEnd; ++k) {
        if (s(k) >= lo) {
            newFirst = k;
            break;
        }
    }
    *first = static_cast<uint32_t>(newFirst);
    *end = static_cast<uint32_t>(newEnd);
    return newEnd - newFirst > 1;
}

int32_t NoteIndexSortByStart(const DLNote* notes, uint32_t* perm, uint32_t count) {
    if (notes == nullptr || perm == nullptr) return count < 2 ? 1 : 0;
    return QuicksortByKey(perm, count, [notes](uint32_t k) { return notes[k].placementStart; });
}

int32_t NoteIndexSortRangeByStart(const DLNote* notes, uint32_t* perm, uint32_t first, uint32_t count) {
    if (perm == nullptr) return count < 2 ? 1 : 0;
    return NoteIndexSortByStart(notes, perm + first, count);
}

namespace {

// Puts each run of equal starts in perm (sorted by start) in an order read from the notes alone: the
// earlier end first, then the lower frequency, then the louder, then the earlier timed start and end.
// Notes stored in whatever order several workers finish then come out of the sort in the same order.
void OrderEqualStarts(const DLNote* notes, uint32_t* perm, uint32_t count) {
    // A NaN orders before every number, so the order stays strict.
    auto key = [](float v) { return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v; };
    auto before = [notes, key](uint32_t a, uint32_t b) {
        const DLNote& x = notes[a];
        const DLNote& y = notes[b];
        if (key(x.placementEnd) != key(y.placementEnd)) return key(x.placementEnd) < key(y.placementEnd);
        if (key(x.part.frequency) != key(y.part.frequency)) return key(x.part.frequency) < key(y.part.frequency);
        if (x.part.volume != y.part.volume) return x.part.volume > y.part.volume;
        if (key(x.start) != key(y.start)) return key(x.start) < key(y.start);
        return key(x.end) < key(y.end);
    };
    uint32_t runStart = 0;
    for (uint32_t k = 1; k <= count; ++k) {
        if (k < count && notes[perm[k]].placementStart == notes[perm[runStart]].placementStart) continue;
        if (k - runStart > 1) std::stable_sort(perm + runStart, perm + k, before);
        runStart = k;
    }
}

}  // namespace

int32_t DLSortNoteArray(DLNote* notes, uint32_t count, int32_t track) {
    if (count < 2) return 1;
    if (notes == nullptr) return 0;
    // The records carry their origin through the sort in a permutation sorted the same way.
    MallocPtr<uint32_t> perm = MallocArray<uint32_t>(count);
    MallocPtr<DLNote> copy = MallocArray<DLNote>(count);
    if (!perm || !copy) return 0;
    for (uint32_t k = 0; k < count; ++k) perm.get()[k] = k;
    const int32_t done = NoteIndexSortByStart(notes, perm.get(), count);
    if (done == 1) OrderEqualStarts(notes, perm.get(), count);
    std::memcpy(static_cast<void*>(copy.get()), notes, sizeof(DLNote) * count);
    for (uint32_t k = 0; k < count; ++k) {
        std::memcpy(static_cast<void*>(notes + k), copy.get() + perm.get()[k], sizeof(DLNote));
    }
    const DLTrack* record = track >= 0 ? DLTrackRecord(track) : nullptr;
    if (record != nullptr && record->noteLists[0].notes == notes && record->noteLists[0].count == count) {
        NoteIndexesRemap(track, perm.get(), -1, -1);
    }
    return done;
}

int32_t DLSortNotes(uint32_t reserved1, int32_t track, uint32_t reserved2, uint32_t first, uint32_t reserved3,
                    bool allowQuicksort) {
    (void)reserved1;
    (void)reserved2;
    (void)reserved3;
    if (InputLayerRecordingActive(0, 0)) return 0;
    return DLSortNotesDuringLiveInput(track, first, allowQuicksort);
}

int32_t DLSortNotesDuringLiveInput(int32_t track, uint32_t first, bool allowQuicksort) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return 0;
    DLTrack& record = DLTracks[resolved];
    if (record.noteLists[0].count == 0) return 0;

    BulkEditScope bulkEdit;
    EditLock();
    [[maybe_unused]] const uint32_t index = static_cast<uint32_t>(resolved);
    assert(NoteListIsValid(index, kNoteListOrderUnchecked));
    DLNoteList& list = record.noteLists[0];
    uint32_t end = list.count;
    if (first >= end || end - first < 2) {
        EditUnlock();
        return 0;
    }
    // The list is in order from here on once the span is sorted; a failed allocation or an overflowed
    // quicksort stack leaves it partly sorted, and then the order is not checked.
    [[maybe_unused]] uint32_t sortedFrom = first;
    if (NoteSortRange(&first, &end, resolved)) {
        const uint32_t n = end - first;
        DLNote* span = list.notes + first;
        const bool quicksort = n >= kQuicksortFromNotes && allowQuicksort;
        if (quicksort && SpanInOrder(span, n)) {
            BubbleSortSetAscending(NoteSelectionOfTrack(resolved));
        } else {
            MallocPtr<uint32_t> perm = MallocArray<uint32_t>(n);
            if (perm) {
                for (uint32_t k = 0; k < n; ++k) perm.get()[k] = k;
                if (quicksort) {
                    // A stack overflow leaves a valid, partly sorted permutation: it is applied as is.
                    if (NoteIndexSortByStart(span, perm.get(), n) == 0) sortedFrom = kNoteListOrderUnchecked;
                } else {
                    BubbleSortPermByStart(span, perm.get(), n);
                }
                if (ApplyPermutation(resolved, list.notes, first, perm.get(), n)) {
                    BubbleSortSetAscending(NoteSelectionOfTrack(resolved));
                } else {
                    sortedFrom = kNoteListOrderUnchecked;
                }
            } else {
                sortedFrom = kNoteListOrderUnchecked;
            }
        }
    }
    for (uint32_t k = 0; k < list.count; ++k) {
        list.notes[k].sortedStart = list.notes[k].placementStart;
        list.notes[k].sortedEnd = list.notes[k].placementEnd;
    }
    assert(NoteListIsValid(index, sortedFrom));
    EditUnlock();
    return 0;
}
