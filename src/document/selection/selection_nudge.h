// Moving the selection along the time axis with the arrow keys: the distance to the next grid position
// and the move itself, of the selected notes or of the selected range. Relies on document/notes/note_set.h,
// document/tracks/track_extent.h and the editor's grid, edit brackets, scrolling and video window through
// document/notes/note_command_hooks.h. Main thread.
#pragma once

#include <cstdint>

// The time that stands for "the selection's start" in SnapDelta.
constexpr float kSnapSelectionStart = -99999.0f;

// The snapped time minus time (seconds): time (kSnapSelectionStart = the selection's start) snapped to
// the view's grid in direction (-2, -1, 1, 2).
float SnapDelta(int32_t direction, float time);

// Moves the selection by offset seconds. With selected notes (refused when the selection's start would
// fall below 0): inside the edit brackets each note's start, end, sorted start and sorted end move and
// its time effects are applied again; then the selection's range moves, the view scrolls to it, the
// notes are sorted, the extent is recomputed, the video seeks to the new start and the note images are
// cleared (also when the brackets refused). Without notes, a selected range longer than 0 collapses to
// its end (offset >= 0) or start (offset < 0), and a point moves by offset. Nothing for offset 0.
void NudgeSelection(float offset);
