// Whether live input is being recorded into layers, and whether a timed stop of it is pending: the
// queries that the editor, the transport, the mixer and the layer code ask before they reorder notes or
// choose the metronome's track. Answered from InputLayerTrack, CaptureTrack and TimedStop
// (document/analysis/input_activity.h). Main thread; the playback path reads them without locks.
#pragma once

// False when no track receives live input into layers and (no capture runs or includeCapture is
// false); otherwise true, except that with exceptTimedStop it is false while a timed stop is pending.
bool InputLayerRecordingActive(bool includeCapture, bool exceptTimedStop);

// True when a track receives live input into layers and a timed stop is pending.
bool InputLayerTimedStop();
