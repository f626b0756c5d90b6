// A press on a note group's band (see note_group_press.h). Main thread.
#include "editor/notes/note_group_press.h"

#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_group_hover.h"
#include "storage/undo_change_set.h"

// Acts on what the last hover test left in the part flags, so that test must run before the press.
bool NoteGroupPress(uint32_t id) {
    if (EditMode == kEditModeUnpitched) return false;
    DLTrack* track = DLTrackRecord(-1);
    NoteGroupNode* node = NoteGroupFind(track, id);
    if (node == nullptr || HoverGroupLabel != 0) return false;
    // Tested ahead of the join and split check, so the handle folds in those modes too.
    if (HoverGroupBody != 0) {
        // Stored before the flip, so the undo step holds the old fold state.
        DLStoreUndoStep(nullptr, 0, -1, 0, 0);
        NoteGroupFlipFold(track, node);
        return true;
    }
    if (EditMode == kEditModeJoin || EditMode == kEditModeSplit) return false;
    return NoteGroupClick(id);
}
