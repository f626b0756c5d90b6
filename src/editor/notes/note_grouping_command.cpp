// The editor's group command (see note_grouping_command.h). Main thread.
#include "editor/notes/note_grouping_command.h"

#include "document/tracks/layer_record.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/edit_brackets.h"
#include "editor/notes/note_image_cache.h"

namespace {

// Turns the selection into a boxed group along one of two paths. Selected notes win and use the
// general edit bracket; otherwise the time selection is used, with its own bracket. Both drop the
// note images afterwards.
bool AnyLayerSelected() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr) return false;
    for (uint16_t k = 0; k < record->layerCount; ++k) {
        if ((record->tables->layers[k].flags & kLayerSelected) != 0) return true;
    }
    return false;
}

}  // namespace

void GroupSelectedNotes(bool storeUndo) {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || DLTrackRecord(-1) == nullptr) return;
    if (selection->count > 0) {
        // A result of 0 means no bracket was opened, so the function leaves without the matching
        // end call.
        if (BeginApplyingEdits(nullptr, false, true, storeUndo, nullptr) == 0) return;
        NoteGroupCreate(selection, kGroupBoxed, 0, nullptr);
        EndApplyingEdits(true, nullptr, false);
        NoteImageCacheClear(-1, false);
        return;
    }
    // An empty range still goes on when a layer is selected, since the layer then supplies the
    // selection.
    if (!(selection->end > selection->start) && !AnyLayerSelected()) return;
    if (BeginTimeSelectionEdit(storeUndo) == 0) return;
    NoteGroupCreate(selection, kGroupBoxed, 0, nullptr);
    EndTimeSelectionEdit(true);
    NoteGroupsRefresh(-1, false);
    NoteImageCacheClear(-1, false);
}
