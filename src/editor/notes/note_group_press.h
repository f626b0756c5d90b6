// A press of the editing view on a note group's band: the handle folds or unfolds the group, the rest
// of the band selects it. Relies on document/notes/note_group_display.h (the group click and the fold marks)
// and the editor's hover and edit-mode state. Main thread, inside the press handler's edit lock.
#pragma once

#include <cstdint>

// Handles a press on group id as the hover found it: on the handle (HoverGroupBody) an undo step is
// stored and the group folds or unfolds; on the top band that folds (HoverGroupLabel) nothing happens;
// elsewhere, outside the join and split modes, the group is selected (NoteGroupClick: the selection is
// cleared first unless Command or Shift is held, which add the group or take a selected one out).
// Returns true when the press was handled; false on the top band, for an unknown group, in the join and
// split modes away from the handle, and always in the unpitched mode.
bool NoteGroupPress(uint32_t id);
