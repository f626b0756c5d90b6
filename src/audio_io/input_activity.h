// What the audio and MIDI input is doing, as other subsystems read it: the two recording-state flags
// of an audio capture and the track armed for live input into layers, the
// capture's track and a pending timed stop of live input. Written by the capture and the
// live-input code on the main thread; read on the main thread.
#pragma once

#include <cstdint>

// Two recording-state flags of the audio input, set while a capture starts and runs and cleared when
// it finishes. Either one set means a recording is under way.
// Interim: no recording starts yet (DLStartRecording), so both stay 0 and the input reads as idle.
extern uint8_t CaptureRecordingFlags[2];

// The track armed for live input into layers (and so for a capture or an opening into it), -1 none.
// Interim: arming the input layers is not built yet, so it stays -1 outside tests.
extern int32_t InputLayerTrack;

// The track of a running audio capture, -1 none.
// Interim: a plain value; the capture does not write it yet.
extern int32_t CaptureTrack;

// The time (seconds) of a pending timed stop of live input, 0 none.
// Interim: a plain value; timed stops of live input are not built yet.
extern float InputStopTime;
