// What the mixer reads of a running input recording: the first note it appended to the recorded track,
// whether it is still recording, and the live notes that input-layer recording keeps for the mixer.
// Written by the recording side; read by the mixer on the playback thread under the render-cache lock.
#pragma once

#include <cstdint>

struct DLNote;

// Interim: the first note a recording appended is not kept (-1).
extern int32_t InputRecordingFirstNote;  // index of the first note the running recording appended; -1 none
// Raised when a live recording into input layers starts, cleared when it ends.
extern bool InputRecordingInProgress;

// The notes a live recording plays beside the track's notes and their count (null and 0 when none):
// the metronome clicks of its count-in. The mixer asks them to be brought up to date for [t0, t1]
// (track seconds) before it collects.
// Interim: the live notes' rendered blocks are not handed over here.
DLNote* InputLiveNotes(uint32_t* count);
void DLRefreshLiveNotes(float t0, float t1);
