// What the mixer reads of a running input recording besides its first note and whether it still records
// (document/analysis/input_activity.h): the notes a live recording plays beside the track's own. Written by the
// recording side; read by the mixer on the playback thread under the render-cache lock.
#pragma once

#include <cstdint>

struct DLNote;

// The notes a live recording plays beside the track's notes and their count (null and 0 when none):
// the metronome clicks of its count-in. The live notes themselves are the track's appended notes; the
// live-input tick hands their renderings to their bodies. The mixer asks the clicks to be brought up
// to date for [t0, t1] (track seconds) before it collects.
DLNote* InputLiveNotes(uint32_t* count);
void DLRefreshLiveNotes(float t0, float t1);
