// Marking a track's Fep or FepCut as changed (or as saved) after an edit, so that the title and the
// FepList show unsaved work. Edits call it instead of invalidating rendering: the mixer finds changed
// notes by their own marks. Relies on document/track_modified.h. Main thread.
#pragma once

#include <cstdint>

// Marks the Fep or FepCut that owns the track (-1 = current) as changed (saved 0) or unchanged
// (saved 1), and refreshes the main window's title for the current track.
// Interim: marks the owner changed (DLTrackSetModified) and counts the call (TrackChangeMarks); clearing
// the mark after a save and the title refresh are not built yet.
void DLTrackMarkChanged(int32_t saved, int32_t track);

// How many times DLTrackMarkChanged has been called since the process started.
extern uint32_t TrackChangeMarks;
