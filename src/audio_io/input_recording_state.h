// What the mixer reads of a running input recording: the first note it appended to the recorded track,
// whether it is still recording, and the notes a live recording plays beside the track's own. Written
// by the recording side; read by the mixer on the playback thread under the render-cache lock.
#pragma once

#include <cstdint>

struct DLNote;

// Index of the first note the running live recording appended to its track (the notes from it on are
// the live ones); -1 none.
extern int32_t InputRecordingFirstNote;
// Raised when a live recording into input layers starts, cleared when it ends.
extern bool InputRecordingInProgress;

// The notes a live recording plays beside the track's notes and their count (null and 0 when none):
// the metronome clicks of its count-in. The live notes themselves are the track's appended notes; the
// live-input tick hands their renderings to their bodies. The mixer asks the clicks to be brought up
// to date for [t0, t1] (track seconds) before it collects.
DLNote* InputLiveNotes(uint32_t* count);
void DLRefreshLiveNotes(float t0, float t1);
