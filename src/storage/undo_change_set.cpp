// Undo change sets (see undo_change_set.h). Relies on storage/fep_list_lookup.h for Fep ids.
#include "storage/undo_change_set.h"

#include "document/track_table.h"
#include "storage/fep_list_lookup.h"

namespace {

constexpr uint32_t kFepIdNone = 0x7FFFFFFF;

}  // namespace

void UndoChangeSetInit(UndoChangeSet* set, int32_t track, uint32_t capacity) {
    if (set == nullptr) return;
    set->track = DLResolveTrack(track);
    set->entries.clear();
    set->entries.reserve(capacity);
}

void UndoChangeSetInitOne(UndoChangeSet* set, int32_t track, uint32_t noteIndex) {
    UndoChangeSetInit(set, track, 1);
    if (set == nullptr || set->track < 0) return;
    UndoChangeSetAdd(set, set->track, noteIndex, kFepIdNone, -1);
}

uint32_t UndoChangeSetAdd(UndoChangeSet* set, int32_t track, uint32_t noteIndex, uint32_t fepId,
                          int32_t searchStart) {
    if (set == nullptr) return 0;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return 0;
    if (set->track < 0) set->track = resolved;
    if (fepId == kFepIdNone) fepId = FepIdOfTrack(resolved);
    // The search position only speeds up the look-up; every entry is compared either way.
    (void)searchStart;
    for (const UndoChangeEntry& entry : set->entries) {
        if (entry.fepId == fepId && entry.noteIndex == noteIndex) return 0;
    }
    set->entries.push_back(UndoChangeEntry{fepId, noteIndex});
    return 1;
}

void DLStoreUndoStep(UndoChangeSet* set, uint32_t flag, int32_t track, uint32_t flagA, uint32_t flagB) {
    // Interim: no undo step is written until the undo store exists.
    (void)set;
    (void)flag;
    (void)track;
    (void)flagA;
    (void)flagB;
}
