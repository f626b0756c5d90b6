// Undo change sets (see undo_change_set.h). Relies on storage/fep_list_lookup.h for Fep ids and on
// storage/undo_step_store.h for storing a step.
#include "storage/undo_change_set.h"

#include <algorithm>

#include "document/tracks/track_table.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_step_store.h"

namespace {

uint32_t NoteCountOf(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    return record == nullptr ? 0 : record->noteLists[0].count;
}

}  // namespace

void UndoChangeSetInit(UndoChangeSet* set, int32_t track, uint32_t capacity) {
    if (set == nullptr) return;
    set->track = DLResolveTrack(track);
    set->entries.clear();
    // The marker value must be swapped for a real count before reserve, which would otherwise be
    // asked for 4294967295 entries. The count uses the resolved track, so -1 gives the current
    // track's notes.
    if (capacity == kUndoChangeSetTrackSize) capacity = NoteCountOf(set->track);
    set->entries.reserve(capacity);
}

void UndoChangeSetInitOne(UndoChangeSet* set, int32_t track, uint32_t noteIndex) {
    UndoChangeSetInit(set, track, 1);
    if (set == nullptr || set->track < 0) return;
    // The set was emptied just above, so there is nothing to search and checkUpTo is 0.
    UndoChangeSetAdd(set, set->track, noteIndex, kUndoFepOfTrack, 0);
}

void UndoChangeSetInitAll(UndoChangeSet* set, int32_t track) {
    UndoChangeSetInit(set, track, kUndoChangeSetTrackSize);
    if (set == nullptr || set->track < 0) return;
    UndoChangeSetAddAllNotes(set, set->track);
}

uint32_t UndoChangeSetAdd(UndoChangeSet* set, int32_t track, uint32_t noteIndex, uint32_t fepId,
                          int32_t checkUpTo) {
    if (set == nullptr) return 0;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return 0;
    // A track that no Fep owns has no undo history, so there is nothing to name the note by.
    if ((fepId & kUndoFepOfTrack) == kUndoFepOfTrack) fepId = FepIdOfTrack(resolved);
    if (fepId == kNoFepId) return 0;
    // A set without a track takes that of the first note added. Later notes of other tracks leave
    // it alone, since each entry carries its own Fep id.
    if (set->track < 0) set->track = resolved;
    const size_t size = set->entries.size();
    // With 5 entries, checkUpTo 3 compares the first 3, 9 is limited to 5, and -1 compares all 5.
    const size_t checked = checkUpTo < 0 ? size : std::min(size, static_cast<size_t>(checkUpTo));
    for (size_t k = 0; k < checked; ++k) {
        const UndoChangeEntry& entry = set->entries[k];
        if (entry.fepId == fepId && entry.noteIndex == noteIndex) return 0;
    }
    set->entries.push_back(UndoChangeEntry{fepId, noteIndex});
    return 1;
}

void UndoChangeSetAddRange(UndoChangeSet* set, int32_t track, uint32_t first, uint32_t last) {
    if (set == nullptr) return;
    const uint32_t count = NoteCountOf(track);
    if (count == 0 || first >= count) return;
    // The count is not 0 here, so count - 1 cannot wrap. With 10 notes, first 7 and last 50, last
    // becomes 9 and notes 7, 8 and 9 are added; a last below first adds nothing.
    last = std::min(last, count - 1);
    // Taken before the loop because the set grows inside it. The indexes of one range all differ,
    // so comparing them with each other would only cost time.
    const int32_t checkUpTo = static_cast<int32_t>(set->entries.size());
    for (uint32_t i = first; i <= last; ++i) UndoChangeSetAdd(set, track, i, kUndoFepOfTrack, checkUpTo);
}

void UndoChangeSetAddAllNotes(UndoChangeSet* set, int32_t track) {
    const uint32_t count = NoteCountOf(track);
    if (count == 0) return;
    UndoChangeSetAddRange(set, track, 0, count - 1);
}

void UndoChangeSetFree(UndoChangeSet* set) {
    if (set == nullptr) return;
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<UndoChangeEntry>().swap(set->entries);
    set->track = -1;
}

uint32_t DLStoreUndoStep(UndoChangeSet* set, uint32_t isRedo, int32_t track, uint32_t logLater, uint32_t flags) {
    return UndoStoreStep(set, isRedo != 0, track, logLater != 0, flags);
}
