// Marking a track's Fep or FepCut as changed after an edit, or as unchanged after a save, so that the
// title and the FepList show unsaved work. Edits call it instead of invalidating rendering: the mixer
// finds changed notes by their own marks. Relies on document/tracks/track_modified.h (the owner's mark),
// document/change_marking.h and document/document_changes.h (the title's change record).
// Main thread.
#pragma once

#include <cstdint>

// Unless change marking is suppressed (ChangeMarkingSuppressed: while a recording is under way):
// announces DocumentChange::MainWindowTitle (the window shows its title again) when the track (-1 =
// current) is the current track, then marks the Fep or FepCut that owns it as changed (saved 0) or
// unchanged (saved 1; the Fep and all its cuts) with DLTrackSetModified. Nothing for a bad track, a
// track no document owns, or a Fepple cut's track (never saved, so never shown as changed).
void DLTrackMarkChanged(int32_t saved, int32_t track);

// How many times DLTrackMarkChanged has been called since the process started.
extern uint32_t TrackChangeMarks;
