// Refreshing the note groups of a track after its notes moved between layers or changed in time, so
// the group extents and highlights are recomputed. Relies on document/note_group_tree.h and the note
// image cache. Main thread, after the edit lock is released.
#pragma once

#include <cstdint>

// Recomputes the note groups of the track (-1 = current); redraw asks the view to draw them again.
// Interim: marks every group of the track changed (NoteGroupsMarkChanged) so its extents are recomputed
// when next used, and with redraw drops the note images; the group display is not built yet.
void NoteGroupsRefresh(int32_t track, bool redraw);
