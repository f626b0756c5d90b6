// The undo store's history blocks (see undo_store.h): owner lookup, clearing a history and its
// folder. Relies on storage/fep_list.h, storage/fep_list_lookup.h, storage/undo_step_files.h and
// platform/shell_operations.h. Main thread.
#include "storage/undo_store.h"

#include <cstdlib>

#include "document/tracks/track_table.h"
#include "platform/folders.h"
#include "platform/shell_operations.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_step_files.h"

bool NotesChanging = false;

bool UndoOwnerOfFep(uint32_t fepId, UndoOwner* owner) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    FepListEntry* record = FepListEntryAt(entry);
    if (entry < 0 || record == nullptr || owner == nullptr) return false;
    owner->entry = entry;
    owner->cut = cut;
    if (cut < 0) {
        owner->history = record->undo;
        owner->noteFiles = record->undoFiles;
        return true;
    }
    FepCutEntry& cutRecord = record->cuts[cut];
    owner->history = cutRecord.undo;
    owner->noteFiles = cutRecord.undoFiles;
    return true;
}

void UndoClearHistory(FepUndoHistory* history) {
    if (history == nullptr) return;
    for (FepUndoSlot& slot : history->slots) {
        std::free(slot.selection);
        slot.selection = nullptr;
        slot.selectionCount = 0;
    }
    history->count = 0;
    history->oldest = 0;
    history->position = 0;
    history->UndoChangedFlag = 0;
}

void UndoClearFep(int32_t track) {
    char16_t folder[kUndoPathUnits];
    if (track == -1) {
        GetSharedFolderPath(folder, kUndoFolderName);
        DeleteFolderContents(folder);
        return;
    }
    if (DLResolveTrack(track) < 0) return;
    const uint32_t fepId = FepIdOfTrack(track);
    UndoOwner owner{};
    if (!UndoOwnerOfFep(fepId, &owner)) return;
    // Files of a step still being logged go first: their records would otherwise land in files
    // that no longer have a name.
    UndoCloseNoteFiles(fepId);
    UndoClearHistory(owner.history);
    UndoFepFolderPath(fepId, folder);
    DeleteFolderContents(folder);
}
