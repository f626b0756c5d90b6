// What the mixer reads of a running input recording: the first note it appended to the recorded track,
// whether it is still recording, and the live notes that input-layer recording keeps for the mixer.
// Written by the recording side; read by the mixer on the playback thread under the render-cache lock.
#pragma once

#include <cstdint>

struct DLNote;

// Interim: input recording is not built yet, so no recording runs: no appended notes, no live notes.
extern int32_t InputRecordingFirstNote;  // index of the first note the running recording appended; -1 none
extern bool InputRecordingInProgress;    // the recording flag of input-layer recording

// The live notes of input-layer recording and their count (null and 0 when none). The mixer asks them
// to be brought up to date for [t0, t1] (track seconds) before it collects.
// Interim: there are never live notes; the refresh does nothing.
DLNote* InputLiveNotes(uint32_t* count);
void DLRefreshLiveNotes(float t0, float t1);
