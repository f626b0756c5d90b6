// Keeping stored note indexes valid (see note_index_upkeep.h). The per-set operations come first,
// then the whole-model shift, remap and swap that apply them everywhere an index is kept.
// SelectionMutex is held only around the playing preview copy; the caller holds the edit lock.
#include "document/notes/note_index_upkeep.h"

#include <cstdlib>
#include <memory>

#include "document/feps/fep_list_queries.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_visibility.h"
#include "document/script_index_notices.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "platform/mutex.h"

namespace {

// The remap table comes from std::malloc, so it must go back through std::free; the default
// deleter of unique_ptr would use delete.
struct FreeDeleter {
    void operator()(uint32_t* p) const { std::free(p); }
};

// Whether the set's indexes refer to `track`.
bool SetBelongsTo(const NoteSet* set, uint32_t track, int32_t* target) {
    *target = set == nullptr ? -1 : DLTargetTrack(set);
    // The target is filled in even when the answer is false, because the set operations return it
    // to their callers; a null set gives -1.
    return set != nullptr && *target >= 0 && static_cast<uint32_t>(*target) == track;
}

// The shift of one stored note index of the current track (the current or second note): -1 stays;
// an index at or after from moves by delta; after a removal an index left at or past the new count
// names no note any more and becomes -1.
int32_t ShiftedNoteIndex(int32_t index, uint32_t from, int32_t delta, uint32_t noteCount) {
    if (index < 0) return index;
    // The sum is formed in 64 bits so that it cannot overflow and can be compared with a negative
    // bound.
    int64_t result = index;
    if (result >= static_cast<int64_t>(from)) result += delta;
    // The new count is noteCount + delta. With from 20, delta -3 and 20 notes, index 18 is not
    // moved but reaches the bound 17 and becomes -1. With from 10 instead, index 8 stays 8 and now
    // names the note that was 11.
    if (delta < 0 && result >= static_cast<int64_t>(noteCount) + delta) return -1;
    if (result < 0) return -1;
    return static_cast<int32_t>(result);
}

int32_t SwappedIndex(int32_t index, uint32_t a, uint32_t b) {
    if (index < 0) return index;
    if (static_cast<uint32_t>(index) == a) return static_cast<int32_t>(b);
    if (static_cast<uint32_t>(index) == b) return static_cast<int32_t>(a);
    return index;
}

}  // namespace

int32_t NoteSetShiftIndexes(NoteSet* set, uint32_t track, int32_t position, int32_t delta) {
    int32_t target = -1;
    if (!SetBelongsTo(set, track, &target)) return target;
    const int64_t from = position;
    // An insertion drops nothing, so entries are raised in place: with position 5 and delta 2,
    // entry 4 stays and entry 5 becomes 7.
    if (delta >= 0) {
        for (uint32_t k = 0; k < set->count; ++k) {
            const uint32_t entry = set->indexes[k];
            // The mark stands for no note; shifting it would turn it into an ordinary index.
            if (entry == kNoteSetCompactMark) continue;
            if (static_cast<int64_t>(entry) >= from) set->indexes[k] = entry + static_cast<uint32_t>(delta);
        }
        return target;
    }
    // The removed notes are [removedFirst, from). Survivors are packed to the front in their old
    // order, and the write slot k - removed never passes the read slot k, so no second array is
    // needed. With position 10 and delta -3, entries 5, 8, 12 become 5, 9 and the count drops to
    // 2.
    const int64_t removedFirst = from + delta;
    uint32_t removed = 0;
    for (uint32_t k = 0; k < set->count; ++k) {
        uint32_t entry = set->indexes[k];
        if (entry != kNoteSetCompactMark) {
            const int64_t value = entry;
            if (value >= from) {
                entry = static_cast<uint32_t>(value + delta);
            } else if (value >= removedFirst) {
                ++removed;
                continue;
            }
        }
        set->indexes[k - removed] = entry;
    }
    set->count -= removed;
    return target;
}

int32_t NoteSetSwapIndexes(NoteSet* set, uint32_t track, uint32_t a, uint32_t b) {
    int32_t target = -1;
    if (!SetBelongsTo(set, track, &target)) return target;
    for (uint32_t k = 0; k < set->count; ++k) {
        uint32_t& entry = set->indexes[k];
        if (entry == kNoteSetCompactMark) continue;
        // The else matters: an entry just changed from a to b must not be tested against b and
        // changed back.
        if (entry == a) {
            entry = b;
        } else if (entry == b) {
            entry = a;
        }
    }
    return target;
}

int32_t NoteSetApplyIndexMap(NoteSet* set, uint32_t track, const uint32_t* table, uint32_t tableCount) {
    int32_t target = -1;
    if (!SetBelongsTo(set, track, &target) || table == nullptr) return target;
    for (uint32_t k = 0; k < set->count; ++k) {
        uint32_t& entry = set->indexes[k];
        // Entries at or past tableCount have no slot in the table and are kept. Each entry is
        // looked up once by its old value, so moves such as 1 to 2 and 2 to 3 do not chain.
        if (entry == kNoteSetCompactMark || entry >= tableCount) continue;
        entry = table[entry];
    }
    return target;
}

void NoteIndexesShift(int32_t track, uint32_t from, int32_t delta) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const uint32_t t = static_cast<uint32_t>(resolved);
    DLTrack& record = DLTracks[t];

    if (resolved == DLCurrentTrack) {
        // This must still be the count before a removal, since ShiftedNoteIndex adds the negative
        // delta itself.
        const uint32_t count = record.noteLists[0].count;
        CurrentNoteIndex = ShiftedNoteIndex(CurrentNoteIndex, from, delta, count);
        SecondNoteIndex = ShiftedNoteIndex(SecondNoteIndex, from, delta, count);
    }
    // This can delete groups left empty, so node pointers a caller kept may be invalid afterwards.
    NoteGroupsShiftIndexes(t, from, delta);
    if (!FeppingInProgress) {
        // A removal of -delta notes ends before from: the first removed note is from + delta.
        const int64_t first = delta < 0 ? static_cast<int64_t>(from) + delta : static_cast<int64_t>(from);
        if (first >= 0) ScriptFepNotesShifted(FepIdOfTrack(resolved), static_cast<uint32_t>(first), delta);
    }
    const int32_t position = static_cast<int32_t>(from);
    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        NoteSetShiftIndexes(set, t, position, delta);
    }
    SelectionChanged = true;

    // The null test and the shift share one hold, so code that takes this mutex cannot replace the
    // set between them.
    MutexGuard hold(&SelectionMutex);
    if (PlayingNoteSet != nullptr) NoteSetShiftIndexes(PlayingNoteSet, t, position, delta);
}

void NoteIndexesRemap(int32_t track, const uint32_t* perm, int32_t first, int32_t end) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0 || perm == nullptr) return;
    const uint32_t t = static_cast<uint32_t>(resolved);
    DLTrack& record = DLTracks[t];
    const uint32_t count = record.noteLists[0].count;

    uint32_t spanFirst = 0;
    uint32_t spanEnd = count;
    // Both -1 means the whole list. A single -1 is refused: a first of -1 fails the sign test, and
    // an end of -1 lies below any first that passes it.
    if (first != -1 || end != -1) {
        if (first < 0 || end < first || static_cast<uint32_t>(end) > count) return;
        spanFirst = static_cast<uint32_t>(first);
        spanEnd = static_cast<uint32_t>(end);
    }
    // The spare element keeps the request above zero bytes for an empty list, where malloc may
    // return null. If the allocation fails, no index has been changed yet.
    std::unique_ptr<uint32_t, FreeDeleter> table(static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (count + 1))));
    if (!table) return;
    uint32_t* oldToNew = table.get();
    for (uint32_t k = 0; k < count; ++k) oldToNew[k] = k;
    // For each new place perm gives the old one, both counted from spanFirst; the table is the
    // inverse in whole-list indexes. With first 4, end 7 and perm 2, 0, 1, old 6 goes to 4, old 4
    // to 5 and old 5 to 6. Indexes outside the span map to themselves.
    for (uint32_t k = spanFirst; k < spanEnd; ++k) {
        const uint32_t old = perm[k - spanFirst] + spanFirst;
        if (old < count) oldToNew[old] = k;
    }

    if (resolved == DLCurrentTrack) {
        if (CurrentNoteIndex >= 0 && static_cast<uint32_t>(CurrentNoteIndex) < count) {
            CurrentNoteIndex = static_cast<int32_t>(oldToNew[CurrentNoteIndex]);
        }
        if (SecondNoteIndex >= 0 && static_cast<uint32_t>(SecondNoteIndex) < count) {
            SecondNoteIndex = static_cast<int32_t>(oldToNew[SecondNoteIndex]);
        }
    }
    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        NoteSetApplyIndexMap(set, t, oldToNew, count);
    }
    {
        // The inner scope releases the mutex before the groups and the script are updated.
        MutexGuard hold(&SelectionMutex);
        if (PlayingNoteSet != nullptr) NoteSetApplyIndexMap(PlayingNoteSet, t, oldToNew, count);
    }
    NoteGroupsRemapIndexes(t, oldToNew, count);
    if (!FeppingInProgress) ScriptFepNotesReordered(FepIdOfTrack(resolved), oldToNew, count);
}

void NoteSwapIndexes(int32_t track, uint32_t a, uint32_t b) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    const uint32_t t = static_cast<uint32_t>(resolved);

    if (resolved == DLCurrentTrack) {
        // With a 3 and b 7, a current index of 3 becomes 7 and so keeps naming the same note.
        CurrentNoteIndex = SwappedIndex(CurrentNoteIndex, a, b);
        SecondNoteIndex = SwappedIndex(SecondNoteIndex, a, b);
    }
    NoteGroupsSwapIndexes(t, a, b);
    for (NoteSet* set = NoteSelectionSet; set != nullptr; set = set->next) {
        NoteSetSwapIndexes(set, t, a, b);
    }
    {
        MutexGuard hold(&SelectionMutex);
        if (PlayingNoteSet != nullptr) NoteSetSwapIndexes(PlayingNoteSet, t, a, b);
    }
    if (!FeppingInProgress) ScriptFepNotesSwapped(FepIdOfTrack(resolved), a, b);
}
