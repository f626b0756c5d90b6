// Whole-track edits of the current track without a caller in the menus yet: trimming the track to its
// notes and transposing every note. Relies on document/tracks/track_time_range_edits.h,
// document/tracks/track_modified.h, document/selection/selection.h, the undo store and the editor's transposition
// (editor/notes/note_transpose.h) within its pitch axis (editor/view_ranges.h). Main thread.
#pragma once

#include <cstdint>

// Cuts the time before the first visible note and after the greatest end among the last 32 visible
// notes out of the current track after one undo step, clears the selection and the selected bar lines
// and marks the Fep changed. Without a visible note shows "ER_DLneed1note" and changes nothing.
void DLTrimTrackToNotes();

// Shifts every note of the track (-1 = current) by semitones whose pitch stays inside the editor's
// full pitch range after the shift, re-pitching its body. Nothing for a bad track.
void DLTransposeTrack(int32_t track, float semitones);
