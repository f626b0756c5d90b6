// Whether a timed recording into an input layer is under way: an input layer is set and a stop at a
// given time is pending. While it is, the metronome layer is taken from the recording track.
// Relies on audio_io/input_activity.h. Main thread; read without locks by the playback path.
#pragma once

// True when an input layer is set and a timed recording stop is pending.
// Interim: timed recording stops do not exist yet, so this is always false.
bool InputLayerTimedStop();
