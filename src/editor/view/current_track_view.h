// Which loaded track the stacked editing view shows and edits: switching it makes the track current,
// keeps the time at each x of the view, drops the selection of the track left and carries a time
// selection over as the saved range. Relies on document/tracks/track_table.h, document/selection/selection.h, the
// transport's state (audio_io/playback/transport.h) and document/selection/bar_selection.h. Main thread.
#pragma once

#include <cstdint>

// The time selection kept across a track switch (seconds; -1, -1 none).
extern float SavedTrackSwitchRange[2];

// Makes the loaded track (0..DLNumTracks-1) current in the view; fromPointer has no effect on the result.
// Refused (false, nothing changes) while a track is armed for live input, while a normal playback or a
// capture runs, or for a track that is not loaded. Stops a preview; under the edit lock and the note
// image cache mutex the selection and the selected bar lines are cleared and the note images dropped; the
// former time selection becomes the saved range, restored (as a time-range-only selection) when it starts
// before the new track's end; ViewScrollX keeps its value within the new scroll range; a changed track
// brings its row into view with the smooth scroll's 8 steps. The captured frame ranges of the old and
// the new track are forgotten, and the audio input's capture counters cleared (audio_io/capture_offset.h).
bool SetCurrentTrackView(int32_t track, int32_t fromPointer);
