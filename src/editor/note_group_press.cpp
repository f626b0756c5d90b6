// A press on a note group's band (see note_group_press.h). Main thread.
#include "editor/note_group_press.h"

#include "document/note_group_display.h"
#include "document/note_group_tree.h"
#include "document/note_command_hooks.h"
#include "document/track_table.h"
#include "editor/edit_modes.h"
#include "editor/note_group_hover.h"
#include "platform/clocks.h"
#include "storage/undo_change_set.h"

namespace {

// Folds or unfolds the group after an undo step; the click time starts the fold animation.
void ToggleFold(DLTrack* track, NoteGroupNode* node) {
    DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    node->flags ^= kGroupFolded;
    if ((node->flags & kGroupFolded) != 0) {
        NoteGroupFoldMode = true;
    } else {
        NoteGroupFoldMode = false;
        NoteCommandClearNoteImages();
    }
    const auto now = static_cast<int32_t>(GetTime100ths());
    node->clickTime = now;
    NoteGroupLastClickTime = now;
    NoteGroupLastClicked = node->id;
    NoteGroupMarkChangedUp(track, node);
}

}  // namespace

bool NoteGroupPress(uint32_t id) {
    if (EditMode == kEditModeUnpitched) return false;
    DLTrack* track = DLTrackRecord(-1);
    NoteGroupNode* node = NoteGroupFind(track, id);
    if (node == nullptr || HoverGroupLabel != 0) return false;
    if (HoverGroupBody != 0) {
        ToggleFold(track, node);
        return true;
    }
    if (EditMode == kEditModeJoin || EditMode == kEditModeSplit) return false;
    return NoteGroupClick(id);
}
