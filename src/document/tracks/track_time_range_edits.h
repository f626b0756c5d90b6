// Edits of the current track along its time axis: converting a time range to analysis frames and
// cutting a stretch of time out (notes, frame count, bar lines and start time close up over the gap);
// lengthening the track is the note clipboard's (DLExtendTrack, storage/note_clipboard.h). Relies on
// document/notes/note_deletion.h, document/tracks/track_table.h, the status and busy hooks and
// document/script_index_notices.h. Main thread; the cut holds the edit lock (EditLock)
// while it moves anything, the paste takes its own.
#pragma once

#include <cstdint>

// On the current track: *startFrame = DLTimeToFrame(t) held at 0 or more, *frameCount =
// DLTimeToFrame(t + l) - DLTimeToFrame(t) (before that hold). Returns 1 with both written when the
// count is 0 or more; 0, outputs untouched, when it is negative or there is no current track.
uint32_t DLTimeRangeToFrames(float t, float l, uint32_t* startFrame, uint32_t* frameCount);

// Cuts [t, t + l) seconds out of the current track: its frame count drops by the range's frames (a
// range from frame 0 over the whole track keeps one frame); notes whose start lies at most 1.5 frames
// before t and whose end at most 1.5 frames after t + l are deleted; the times of the others at or
// after t (0.1 ms slack) move back by l but not before t, and an end never comes closer than two
// frames to its start; bar lines at t stay, those from t + l on move back by l, those inside are
// removed; the start time moves like a note's start. Returns 1, or 0 with nothing changed when the
// range's end frame lies before its start frame or there is no current track.
uint32_t DLDeleteTimeRange(float t, float l);
