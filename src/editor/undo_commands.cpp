// The Undo and Redo commands (see undo_commands.h). Main thread.
#include "editor/undo_commands.h"

#include <unordered_set>
#include <vector>

#include "document/document_changes.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "platform/mouse_tracking.h"
#include "platform/status_hooks.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_change_set.h"
#include "editor/undo_restore.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"

namespace {

// The current track's history, or null when the track is not valid or keeps none.
FepUndoHistory* CurrentHistory() {
    if (DLResolveTrack(-1) < 0) return nullptr;
    return UndoStateOf(-1);
}

}  // namespace

bool UndoAllowedNow() {
    return DragAction == 0 && !MouseTracking.isDragging && !MouseTracking.isPressed && !ScriptNoteEditOpen();
}

bool CanUndo() {
    const FepUndoHistory* history = CurrentHistory();
    if (history == nullptr || history->count == 0 || history->position == history->oldest) return false;
    return UndoAllowedNow();
}

bool CanRedo() {
    const FepUndoHistory* history = CurrentHistory();
    if (history == nullptr || history->count == 0) return false;
    if (UndoRingDistance(history->oldest, history->position) + 1 >= history->count) return false;
    if (UndoRingNext(history->position) == history->oldest) return false;
    return UndoAllowedNow();
}

uint32_t UndoCollectChangedNotes(UndoChangeSet* set) {
    const FepUndoHistory* history = CurrentHistory();
    const int32_t track = DLResolveTrack(-1);
    if (history == nullptr || set == nullptr || track < 0) return 0;
    char16_t path[kUndoPathUnits];
    UndoStepPath(FepIdOfTrack(track), UndoRingPrevious(history->position), true, u"ID", path);
    uint32_t maxId = 0;
    std::vector<uint32_t> ids;
    if (!UndoReadIdFile(path, &maxId, &ids)) return 0;
    const std::unordered_set<uint32_t> logged(ids.begin(), ids.end());
    const DLNoteList& list = DLTracks[track].noteLists[0];
    const int32_t checkUpTo = static_cast<int32_t>(set->entries.size());
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        const DLNoteData* body = note.partCount > 0 ? note.part.body : nullptr;
        if (body == nullptr) continue;
        if (body->id > maxId || logged.count(body->id) != 0) {
            UndoChangeSetAdd(set, track, i, kUndoFepOfTrack, checkUpTo);
        }
    }
    return 1;
}

void UndoCommand(uint32_t keepView) {
    if (!CanUndo()) {
        SysBeep(1);
        return;
    }
    FepUndoHistory* history = CurrentHistory();
    UndoChangeSet set;
    UndoChangeSetInit(&set, -1, 0);
    // The redo step keeps the present state at the position; the store's advance is taken back so
    // that the position again names the step being undone.
    if (UndoCollectChangedNotes(&set) == 1 && DLStoreUndoStep(&set, 1, -1, 0, 0) == 1) {
        history->position = UndoRingPrevious(history->position);
    }
    UndoChangeSetFree(&set);
    history->position = UndoRingPrevious(history->position);
    if (!DLRestoreUndoStep(true, keepView != 0)) {
        // Nothing was replaced: the position goes back to the state the model still shows.
        history->position = UndoRingNext(history->position);
        return;
    }
    // A running script bound to this Fep keeps its own view of the history: the position stays.
    if (FepIsBoundToScript(-1)) history->position = UndoRingNext(history->position);
    AnnounceDocumentChange({DocumentChange::UndoCarriedOut});
}

void RedoCommand() {
    if (!CanRedo()) {
        SysBeep(1);
        return;
    }
    FepUndoHistory* history = CurrentHistory();
    history->position = UndoRingNext(history->position);
    if (!DLRestoreUndoStep(false, false)) {
        history->position = UndoRingPrevious(history->position);
        return;
    }
    AnnounceDocumentChange({DocumentChange::UndoCarriedOut});
}
