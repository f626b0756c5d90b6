// Refreshing the note groups of a track after its notes changed (moved between layers, in time or in
// pitch), so the boxes of the groups in view are computed again. Relies on document/notes/note_group_tree.h
// and document/notes/note_group_display.h. Main thread, after the edit lock is released.
#pragma once

#include <cstdint>

// Marks every hovered or selected group of the track (-1 = current) changed, together with its
// enclosing groups; with recompute, recomputes the boxes (NoteGroupsRecompute).
void NoteGroupsRefresh(int32_t track, bool recompute);
