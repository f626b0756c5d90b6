// Note sets: the chain, ids, set storage and membership (see note_set.h).
// Records and arrays are calloc/realloc/free allocations, so that a set's array can grow in place and
// a failed growth leaves the old array untouched.
#include "document/notes/note_set.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "document/feps/fep_list_queries.h"
#include "document/notes/note_access.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"

// Keeps sets of note indexes in a singly linked chain whose head is the selection, and lets
// callers find, fill, merge, sort and search them. Sets are created unlinked, and only an append
// puts one behind the head, so clones belong to whoever asked for them. A set holds indexes into
// its target track's note list, not notes, so adding and removing first check the track and the
// index. Removal by mark needs a later compaction. The preview's set stands outside the chain and
// is swapped under SelectionMutex; the chain functions take no lock of their own.
NoteSet* NoteSelectionSet = nullptr;
// Never linked into the chain, so NoteSetFind cannot reach it by id; NoteSetChainIsValid fails if
// it turns up there.
NoteSet* NoteRangeSet = nullptr;
// The id the next creation tries first. It moves on for unlinked sets too, so the range set and
// clones use up ids as well.
uint32_t NoteSetIdCounter = 0;
// Owned here: PlayingNoteSetReplace frees the set it displaces. Read and written under
// SelectionMutex.
NoteSet* PlayingNoteSet = nullptr;
MutexHandle SelectionMutex = nullptr;

namespace {

// How long NoteSelectionLockedTest waits for SelectionMutex before it counts the preview as in use.
constexpr int32_t kLockedTestWaitMs = 10;
// Notes whose starts lie closer than this count as starting together in the membership search.
constexpr float kStartTolerance = 0.001f;

// Resizes an index array to slots entries (at least one, so an empty set still has an array).
// Null when memory fails; the old array is then untouched.
uint32_t* ResizeIndexes(uint32_t* indexes, uint64_t slots) {
    // A realloc to 0 bytes may free the block and return null, which callers would take for a
    // failure with the old array intact.
    const uint64_t entries = slots == 0 ? 1 : slots;
    // Guards the byte count: with a 32-bit size_t, 1073741824 entries of 4 bytes would wrap to 0.
    if (entries > std::numeric_limits<size_t>::max() / sizeof(uint32_t)) return nullptr;
    return static_cast<uint32_t*>(std::realloc(indexes, static_cast<size_t>(entries) * sizeof(uint32_t)));
}

// Resets the time span and the frequency bounds to -1, the state of a set without notes.
void ClearRanges(NoteSet* set) {
    set->start = -1.0f;
    set->end = -1.0f;
    set->lowerFrequency = -1.0f;
    set->upperFrequency = -1.0f;
}

// The notes of list 0 of a track index, or null when it names no track.
const DLNoteList* NoteListOf(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    return record == nullptr ? nullptr : &record->noteLists[0];
}

// The linked set before `set` in the chain (null when set is the head or not linked).
NoteSet* PreviousInChain(const NoteSet* set) {
    for (NoteSet* walk = NoteSelectionSet; walk != nullptr; walk = walk->next) {
        // A null argument would match the tail's null link and give the tail; NoteSetRemove passes
        // only sets it has found.
        if (walk->next == set) return walk;
    }
    return nullptr;
}

// The set of a track argument that operations reading notes accept: below DLNumTracks and the set's
// target track.
bool SetBelongsToTrack(const NoteSet* set, uint32_t track) {
    // The bound is tested before the signed cast, so a track of -1 passed as unsigned, 4294967295,
    // is refused instead of matching a negative target. The null test also lets the ById wrappers
    // pass on a failed lookup.
    return set != nullptr && track < DLNumTracks && DLTargetTrack(set) == static_cast<int32_t>(track);
}

}  // namespace

// Running it again does nothing once the head exists. On the first run the selection takes id 0
// and the range set id 1, as the counter starts at 0.
void NoteSetsInit() {
    if (NoteSelectionSet != nullptr) return;
    NoteSelectionSet = NoteSetCreate(kNoteSetFollowsCurrent, kNoteSetGrowth, true);
    if (NoteSelectionSet == nullptr) return;
    NoteRangeSet = NoteSetCreate(kNoteSetFollowsCurrent, 1, true);
    assert(NoteSetChainIsValid());
}

// Gives an unlinked set that the caller must link or release with NoteSetFree. Null means that
// memory failed, and no id has been used up then.
NoteSet* NoteSetCreate(int16_t track, uint32_t capacity, bool keep) {
    NoteSet* set = static_cast<NoteSet*>(std::calloc(1, sizeof(NoteSet)));
    if (set == nullptr) return nullptr;
    // A capacity of 0 asks for the default size, not for an empty array.
    const uint32_t slots = capacity == 0 ? kNoteSetGrowth : capacity;
    set->indexes = ResizeIndexes(nullptr, slots);
    if (set->indexes == nullptr) {
        std::free(set);
        return nullptr;
    }
    set->capacity = slots;
    set->start = -1.0f;
    set->end = -1.0f;
    set->track = track;
    set->fepId = track == kNoteSetFollowsCurrent ? 0 : FepIdOfTrack(track);
    // The failure id is skipped: a set carrying it could never be found or removed again.
    uint32_t id = NoteSetIdCounter;
    while (id == kNoteSetNoId || NoteSetFind(id) != nullptr) ++id;
    set->id = id;
    // The stored value may already be taken after a wrap past the largest id; the search above
    // tests each candidate against the chain.
    NoteSetIdCounter = id + 1;
    // Id 0, which the selection gets, is kept whatever the caller asked for, so
    // NoteSetsSweepTemporary would spare it.
    set->keep = (id == 0 || keep) ? 1 : 0;
    return set;
}

NoteSet* NoteSetAppendNew(int16_t track, uint32_t capacity, bool keep) {
    // Without a head the new set would become the selection; the chain is made first.
    if (NoteSelectionSet == nullptr) NoteSetsInit();
    if (NoteSelectionSet == nullptr) return nullptr;
    assert(NoteSetChainIsValid());
    NoteSet* set = NoteSetCreate(track, capacity, keep);
    if (set == nullptr) return nullptr;
    NoteSet* last = NoteSelectionSet;
    while (last->next != nullptr) last = last->next;
    // The set goes behind the tail, so the head, and with it the selection, stays the same.
    last->next = set;
    assert(NoteSetChainIsValid());
    return set;
}

NoteSet* NoteSetFind(uint32_t id) {
    if (id == kNoteSetNoId) return nullptr;
    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        if (set->id == id) return set;
    }
    return nullptr;
}

uint32_t NoteSetRemove(uint32_t id) {
    assert(NoteSetChainIsValid());
    NoteSet* set = NoteSetFind(id);
    // The head is never removed, because NoteSelectionSet points at it and the other sets are
    // reached through it.
    if (set == nullptr || set == NoteSelectionSet) return 0;
    NoteSet* previous = PreviousInChain(set);
    if (previous == nullptr) return 0;
    previous->next = set->next;
    NoteSetFree(set);
    assert(NoteSetChainIsValid());
    return 1;
}

// Does not unlink: a chained set must be taken out first, as NoteSetRemove does, or its neighbour
// would point at freed memory.
void NoteSetFree(NoteSet* set) {
    if (set == nullptr) return;
    std::free(set->indexes);
    std::free(set);
}

// The clone has its own index array and a fresh id and is not linked, so the caller owns it.
NoteSet* NoteSetClone(const NoteSet* set) {
    if (set == nullptr) return nullptr;
    // A capacity of 0, left by a failed NoteSetClear, becomes 1 because NoteSetCreate would read 0
    // as the default size.
    NoteSet* copy = NoteSetCreate(set->track, set->capacity == 0 ? 1 : set->capacity, false);
    if (copy == nullptr) return nullptr;
    // The copy names the same document as the original, even where the track has changed hands since.
    copy->fepId = set->fepId;
    // Holds the copy below to the new array's size when a set claims more entries than its
    // capacity.
    if (set->count > copy->capacity) {
        NoteSetFree(copy);
        return nullptr;
    }
    if (set->count > 0) std::memcpy(copy->indexes, set->indexes, set->count * sizeof(uint32_t));
    copy->count = set->count;
    copy->start = set->start;
    copy->end = set->end;
    copy->lowerFrequency = set->lowerFrequency;
    copy->upperFrequency = set->upperFrequency;
    // Undoes the keep mark that NoteSetCreate gives to id 0, so a clone is always temporary.
    copy->keep = 0;
    return copy;
}

uint32_t NoteSetGrow(NoteSet* set, uint32_t capacity) {
    // Refuses to shrink: a set with 64 slots asked for 32 returns 0 and is unchanged. An equal
    // capacity passes and returns 1.
    if (set == nullptr || set->capacity > capacity) return 0;
    uint32_t* grown = ResizeIndexes(set->indexes, capacity);
    if (grown == nullptr) return 0;
    set->indexes = grown;
    set->capacity = capacity;
    return 1;
}

// Copies or merges source into the set at *slot, making one when the slot is empty. An existing
// destination keeps its id, track, document and keep mark; only indexes, count, capacity and
// ranges change. On failure *slot and its contents are as before.
uint32_t NoteSetAssign(NoteSet** slot, const NoteSet* source, bool exactFit, bool unionSets) {
    if (slot == nullptr) return 0;
    // Also covers two nulls. A set assigned to itself must stop here, or a resize could free the
    // array it is being copied from.
    if (*slot == source) return 1;
    if (source == nullptr) {
        if (*slot != nullptr) {
            (*slot)->count = 0;
            ClearRanges(*slot);
        }
        return 1;
    }

    // A set made here for an empty slot is only handed over once the copy has succeeded.
    NoteSet* destination = *slot;
    NoteSet* made = nullptr;
    if (destination == nullptr) {
        made = static_cast<NoteSet*>(std::calloc(1, sizeof(NoteSet)));
        if (made == nullptr) return 0;
        made->track = source->track;
        made->fepId = source->fepId;
        destination = made;
    }

    const uint32_t old = destination->count;
    // Summed in 64 bits so that two large counts cannot wrap. For a union this is an upper bound:
    // 3 old and 5 new entries reserve 8 slots, even if some turn out to be duplicates.
    const uint64_t newCount = static_cast<uint64_t>(source->count) + (unionSets ? old : 0);
    const uint64_t needed = newCount == 0 ? 1 : newCount;
    const bool mustGrow = destination->indexes == nullptr || destination->capacity < needed;
    // With exactFit the array is resized even when it is large enough. The old entries of a union
    // survive this, since needed is never below their count.
    if (mustGrow || (exactFit && destination->capacity != needed)) {
        // Capacity is a 32-bit field, so a larger need is treated like failed memory.
        uint32_t* resized = needed > std::numeric_limits<uint32_t>::max()
                                ? nullptr
                                : ResizeIndexes(destination->indexes, needed);
        if (resized != nullptr) {
            destination->indexes = resized;
            destination->capacity = static_cast<uint32_t>(needed);
        } else if (mustGrow) {
            // The set made here has no array yet when growth fails, so freeing the record is
            // enough; for an existing destination made is null and nothing is freed.
            std::free(made);
            return 0;
        }
        // A failed exact-fit shrink keeps the larger array, which still holds the result.
    }

    if (!unionSets) {
        if (source->count > 0) {
            std::memmove(destination->indexes, source->indexes, source->count * sizeof(uint32_t));
        }
        destination->count = source->count;
        destination->start = source->start;
        destination->end = source->end;
        destination->lowerFrequency = source->lowerFrequency;
        destination->upperFrequency = source->upperFrequency;
    } else {
        uint32_t count = old;
        for (uint32_t i = 0; i < source->count; ++i) {
            const uint32_t index = source->indexes[i];
            const uint32_t* earlier = destination->indexes;
            // Compares with the destination's old entries only. Old {2, 5} and source {5, 7} give
            // {2, 5, 7}: 5 is skipped, 7 is appended, and the result is not sorted.
            if (std::find(earlier, earlier + old, index) == earlier + old) {
                destination->indexes[count++] = index;
            }
        }
        destination->count = count;
        destination->start = std::min(destination->start, source->start);
        destination->end = std::max(destination->end, source->end);
        destination->lowerFrequency = std::min(destination->lowerFrequency, source->lowerFrequency);
        destination->upperFrequency = std::max(destination->upperFrequency, source->upperFrequency);
    }
    if (made != nullptr) *slot = made;
    return 1;
}

// Returns 0 without changing the set's entries for a wrong track, a bad index, a hidden or locked
// note, a duplicate or failed memory. The frequency bounds are not touched.
uint32_t NoteSetAddNote(NoteSet* set, uint32_t track, uint32_t note, bool sort, const NoteSet* clip) {
    if (!SetBelongsToTrack(set, track)) return 0;
    const int32_t trackIndex = static_cast<int32_t>(track);
    const DLNoteList* list = NoteListOf(trackIndex);
    if (note >= list->count) return 0;
    const DLNote* record = &list->notes[note];
    if (!DLNoteIsVisible(record, trackIndex, false, false)) return 0;
    if (NoteIsOnLockedLayer(record, trackIndex, 0)) return 0;
    // With no search position this is a plain scan, and the filter of -1 skips the track test,
    // already made above.
    if (NoteSetContains(set, note, -1, nullptr, 0)) return 0;
    // Growth goes in steps of kNoteSetGrowth, so adding many notes does not reallocate for each
    // one.
    if (set->count >= set->capacity) {
        const uint64_t grown = static_cast<uint64_t>(set->count) + kNoteSetGrowth;
        if (grown > std::numeric_limits<uint32_t>::max()) return 0;
        if (!NoteSetGrow(set, static_cast<uint32_t>(grown))) return 0;
    }
    set->indexes[set->count++] = note;
    float spanStart = record->placementStart;
    float spanEnd = record->placementEnd;
    // The clip narrows only what the note adds to the set's time span: a note from 1.0 to 4.0 with
    // a clip from 2.0 to 3.0 contributes 2.0 to 3.0. The note is added either way.
    if (clip != nullptr) {
        spanStart = std::max(spanStart, clip->start);
        spanEnd = std::min(spanEnd, clip->end);
    }
    // The first note replaces the span outright; taking the minimum with the empty value -1 would
    // leave the start at -1.
    if (set->count == 1) {
        set->start = spanStart;
        set->end = spanEnd;
    } else {
        set->start = std::min(set->start, spanStart);
        set->end = std::max(set->end, spanEnd);
    }
    // Orders by note index, not by start time; NoteSetStartOrder gives the time order.
    if (sort) std::sort(set->indexes, set->indexes + set->count);
    return 1;
}

uint32_t NoteSetAddNoteById(uint32_t id, uint32_t track, uint32_t note, bool sort, const NoteSet* clip) {
    return NoteSetAddNote(NoteSetFind(id), track, note, sort, clip);
}

uint32_t NoteSetRemoveNote(NoteSet* set, uint32_t track, uint32_t note, bool markOnly) {
    if (!SetBelongsToTrack(set, track)) return 0;
    const DLNoteList* list = NoteListOf(static_cast<int32_t>(track));
    if (note >= list->count) return 0;
    // Searches from the end and stops at the first match, so one call removes at most one entry.
    for (uint32_t i = set->count; i-- > 0;) {
        if (set->indexes[i] != note) continue;
        if (markOnly) {
            // Count and the positions of the other entries stay the same, so a caller can mark
            // while walking the set. NoteSetCompact must follow to drop the marks.
            set->indexes[i] = kNoteSetCompactMark;
            return 1;
        }
        // Closes the gap and keeps the order: with 5 entries and a match at position 1, 3 entries
        // move down.
        std::memmove(set->indexes + i, set->indexes + i + 1, (set->count - i - 1) * sizeof(uint32_t));
        --set->count;
        // The time span is reset only when the last note goes; otherwise it keeps its former
        // width.
        if (set->count == 0) ClearRanges(set);
        return 1;
    }
    return 0;
}

uint32_t NoteSetRemoveNoteById(uint32_t id, uint32_t track, uint32_t note, bool markOnly) {
    return NoteSetRemoveNote(NoteSetFind(id), track, note, markOnly);
}

void NoteSetCompact(NoteSet* set) {
    if (set == nullptr) return;
    // Moves the unmarked entries forward in their order; the array keeps its capacity.
    uint32_t* kept = std::remove(set->indexes, set->indexes + set->count, kNoteSetCompactMark);
    set->count = static_cast<uint32_t>(kept - set->indexes);
    if (set->count == 0) ClearRanges(set);
}

uint32_t NoteSetClear(uint32_t id) {
    NoteSet* set = NoteSetFind(id);
    if (set == nullptr) return 0;
    set->count = 0;
    uint32_t* shrunk = ResizeIndexes(set->indexes, 1);
    // Even when the resize fails the set is left consistent: no array, count and capacity 0.
    // NoteSetGrow and NoteSetAssign can give it an array again.
    if (shrunk == nullptr) {
        std::free(set->indexes);
        set->indexes = nullptr;
        set->capacity = 0;
        return 0;
    }
    set->indexes = shrunk;
    set->capacity = 1;
    return 1;
}

// Returns positions within the set's index array, not note indexes, and leaves the set unsorted.
// Indexes {7, 3, 9} with starts 2.0, 1.0 and 2.0 give {1, 0, 2}. The caller must release the array
// with free; null means an empty set, no track or failed memory.
uint32_t* NoteSetStartOrder(const NoteSet* set) {
    if (set == nullptr || set->count == 0) return nullptr;
    const DLNoteList* list = NoteListOf(DLTargetTrack(set));
    if (list == nullptr) return nullptr;
    uint32_t* order = static_cast<uint32_t*>(std::malloc(set->count * sizeof(uint32_t)));
    if (order == nullptr) return nullptr;
    std::vector<float> starts(set->count);
    for (uint32_t i = 0; i < set->count; ++i) {
        order[i] = i;
        const uint32_t note = set->indexes[i];
        // An entry past the end of the note list gets an infinite start and so sorts last, without
        // a read outside the list.
        starts[i] = note < list->count ? list->notes[note].placementStart
                                       : std::numeric_limits<float>::infinity();
    }
    // Stable, so notes with equal starts keep the order they have in the set.
    std::stable_sort(order, order + set->count,
                     [&starts](uint32_t a, uint32_t b) { return starts[a] < starts[b]; });
    return order;
}

// An in-place quicksort into ascending index order with its own stack instead of recursion.
// Returns 0 when the stacks cannot be allocated, with the indexes unchanged.
uint32_t NoteSetSortIndexes(NoteSet* set) {
    if (set == nullptr) return 0;
    const uint32_t n = set->count;
    if (n < 2) return 1;
    // Spans [begin, end] still to sort. The larger part of each partition is stacked and the smaller one
    // sorted next, so the stacks stay about log2(n) deep.
    int64_t* begins = static_cast<int64_t*>(std::malloc(n * sizeof(int64_t)));
    // Signed, because a span can end at -1: when the pivot of a span starting at 0 settles at
    // position 0, its left side is 0 to -1, which ends the inner loop.
    int64_t* ends = static_cast<int64_t*>(std::malloc(n * sizeof(int64_t)));
    if (begins == nullptr || ends == nullptr) {
        std::free(begins);
        std::free(ends);
        return 0;
    }
    uint32_t* a = set->indexes;
    uint32_t depth = 0;
    begins[depth] = 0;
    ends[depth] = static_cast<int64_t>(n) - 1;
    ++depth;
    uint32_t result = 1;
    while (depth > 0) {
        --depth;
        int64_t low = begins[depth];
        int64_t high = ends[depth];
        while (low < high) {
            // Taking the pivot out leaves a hole at low. The two scans fill it from alternate ends
            // until they meet, so no swaps are needed.
            const uint32_t pivot = a[low];
            int64_t left = low;
            int64_t right = high;
            while (left < right) {
                while (left < right && a[right] >= pivot) --right;
                a[left] = a[right];
                while (left < right && a[left] <= pivot) ++left;
                a[right] = a[left];
            }
            // The scans have met at the hole, with nothing larger to its left and nothing smaller
            // to its right. {5, 2, 8} becomes {2, 5, 8} with the pivot at position 1.
            a[left] = pivot;
            // Stack the larger side, go on with the smaller.
            int64_t stackLow = low;
            int64_t stackHigh = left - 1;
            if (left - low < high - left) {
                stackLow = left + 1;
                stackHigh = high;
                high = left - 1;
            } else {
                low = left + 1;
            }
            if (stackLow < stackHigh) {
                // Bounds the writes into the stacks. Stacked spans are disjoint and hold at least
                // two entries each, so depth stays below n.
                if (depth >= n) {
                    result = 0;
                    break;
                }
                begins[depth] = stackLow;
                ends[depth] = stackHigh;
                ++depth;
            }
        }
        if (result == 0) break;
    }
    std::free(begins);
    std::free(ends);
    return result;
}

bool NoteSetsSweepTemporary() {
    if (NoteSelectionSet == nullptr) return false;
    assert(NoteSetChainIsValid());
    bool removed = false;
    // The walk starts from the head and looks only at what follows it, so the selection is never
    // swept, whatever its keep mark.
    NoteSet* previous = NoteSelectionSet;
    while (previous->next != nullptr) {
        NoteSet* set = previous->next;
        if (set->keep != 0) {
            previous = set;
            continue;
        }
        // The previous set stays where it is after a removal, so that several temporary sets in a
        // row are all unlinked.
        previous->next = set->next;
        NoteSetFree(set);
        removed = true;
    }
    assert(NoteSetChainIsValid());
    return removed;
}

// Works in two ways. Without a search position it tells whether the set holds the note. With one
// it resumes where the last call stopped, so a caller stepping through notes in order need not
// rescan the set; a negative direction walks down, otherwise up.
bool NoteSetContains(const NoteSet* set, uint32_t note, int32_t trackFilter, uint32_t* searchPosition,
                     int32_t direction) {
    if (set == nullptr) return false;
    if (searchPosition == nullptr) {
        // A negative filter accepts a set of any track. Only this plain search compares the filter
        // with the set's track; the resumed search uses it to choose the note list.
        if (trackFilter >= 0 && static_cast<int16_t>(DLTargetTrack(set)) != static_cast<int16_t>(trackFilter)) {
            return false;
        }
        for (uint32_t i = set->count; i-- > 0;) {
            if (set->indexes[i] == note) return true;
        }
        return false;
    }

    // The timing tests need the searched note; without it only equal entries are looked for.
    const DLNoteList* list = NoteListOf(trackFilter >= 0 ? trackFilter : -1);
    const bool timed = list != nullptr && note < list->count;
    const float noteStart = timed ? list->notes[note].placementStart : 0.0f;
    const auto startOf = [list](uint32_t entry, float* start) {
        if (list == nullptr || entry >= list->count) return false;
        *start = list->notes[entry].placementStart;
        return true;
    };

    // Read as signed so that the end of a downward search is recognised: a hit at entry 0 stores 0
    // - 1, which comes back as -1 and makes the next call return false.
    const int32_t position = static_cast<int32_t>(*searchPosition);
    if (direction < 0) {
        if (position < 0 || set->count == 0) return false;
        // A position past the end starts at the last entry.
        int64_t i = std::min<int64_t>(position, static_cast<int64_t>(set->count) - 1);
        for (; i >= 0; --i) {
            const uint32_t entry = set->indexes[i];
            if (entry == note) {
                *searchPosition = static_cast<uint32_t>(i - 1);
                return true;
            }
            float entryStart = 0.0f;
            // Entries with a higher index and a clearly later start are left behind for the next
            // call, which is expected to seek an earlier note. For a note at 2.0, an entry at 2.01
            // moves the position, but one at 2.0005 does not, as it counts as simultaneous.
            if (timed && entry > note && startOf(entry, &entryStart) && entryStart > noteStart + kStartTolerance) {
                *searchPosition = static_cast<uint32_t>(i);
            }
        }
        return false;
    }

    // After a hit on the last entry the position equals count, so the next upward call ends here.
    if (position < 0 || static_cast<uint32_t>(position) >= set->count) return false;
    for (uint32_t i = static_cast<uint32_t>(position); i < set->count; ++i) {
        const uint32_t entry = set->indexes[i];
        if (entry == note) {
            *searchPosition = i + 1;
            return true;
        }
        float entryStart = 0.0f;
        // The mirror of the downward case: entries with a lower index that start clearly earlier
        // are passed over by the next call. The position can move even when the note is not found.
        if (timed && entry < note && startOf(entry, &entryStart) && entryStart < noteStart - kStartTolerance) {
            *searchPosition = i;
        }
    }
    return false;
}

// Takes ownership of copy, so the caller must not free it; null leaves no playing set.
void PlayingNoteSetReplace(NoteSet* copy) {
    NoteSet* old = nullptr;
    {
        MutexGuard guard(&SelectionMutex);
        old = PlayingNoteSet;
        PlayingNoteSet = copy;
    }
    // The old set is freed after the lock is released, when PlayingNoteSet no longer points at it.
    // Passing the set already in place must not free it.
    if (old != copy) NoteSetFree(old);
}

bool NoteSelectionLockedTest(const NoteSet* set) {
    if (set == nullptr) return false;
    MutexGuard guard(&SelectionMutex, kLockedTestWaitMs);
    if (!guard.IsHeld()) return true;
    // Compares addresses only, so a clone with the same notes is not the playing set.
    return set == PlayingNoteSet;
}

// Checks the chain's rules for the asserts; an empty chain is valid. The loop test must come
// first, since the second walk would never end on a chain that loops.
bool NoteSetChainIsValid() {
    // Floyd's walk: a chain that loops back meets its faster walker.
    const NoteSet* slow = NoteSelectionSet;
    for (const NoteSet* fast = NoteSelectionSet; fast != nullptr && fast->next != nullptr;) {
        fast = fast->next->next;
        slow = slow->next;
        if (fast != nullptr && fast == slow) return false;
    }
    std::vector<uint32_t> ids;
    for (const NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        // Rejects a linked range set, the reserved failure id and track values below
        // kNoteSetFepUnloaded.
        if (set == NoteRangeSet || set->id == kNoteSetNoId || set->track < kNoteSetFepUnloaded) return false;
        if (set->count > set->capacity || (set->count > 0 && set->indexes == nullptr)) return false;
        ids.push_back(set->id);
    }
    std::sort(ids.begin(), ids.end());
    // Once sorted, equal ids are neighbours, so one pass finds a duplicate. NoteSetFind returns
    // the first match and would never reach the second set.
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
