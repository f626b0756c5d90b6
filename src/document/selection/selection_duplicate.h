// The Duplicate command: the selected notes, or the notes of the selected range, copied once right
// after themselves on the beat grid of the view, keeping their phase within a grid step. Relies on
// document/selection/range_copy.h, document/selection/range_stretch.h, document/selection/range_delete.h, document/notes/note_splitting.h,
// document/timing/bar_positions.h, document/tracks/track_beats.h and the editor's scrolling through
// document/notes/note_command_hooks.h; the view hands in its beat grid. Main thread; takes the edit lock and then the note image
// cache's mutex for its whole run.
#pragma once

#include <cstdint>

struct BeatGridEntry;

// Duplicates the selection on the current track. Nothing unless the selection's range ends at or after
// 0 and more than 0.001 s after its start, or when the source covers no grid step. Bars missing at the
// destination are appended at the last bar's length; without selected notes the copy replaces the notes
// already at the destination and the range is cut to the copy. The selection (or its range) becomes the
// copy; one undo step is stored. beatGrid is the view's beat grid of one bar of the current track
// (BuildBeatSubdivisions' table): `subdivisions` points inside the bar, then the bar's end; more than
// kMaxBeatSubdivisions points count as none, a whole bar a step.
void DuplicateSelection(const BeatGridEntry* beatGrid, uint32_t subdivisions);
