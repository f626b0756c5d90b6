// What the audio and MIDI input is doing, as the document model and other subsystems read it: the two
// recording-state flags of an audio capture, the track armed for live input into layers, the capture's
// track and the timed stop of a live recording. Written by the capture and the live-input code
// (audio_io/) on the main thread; read on the main thread.
#pragma once

#include <cstdint>

// Two recording-state flags of the audio input: capturing (kCapturingFlag) and record-in-progress
// (kRecordInProgressFlag), both set by DLStartRecording and cleared by DLFinishRecording. Either one set
// means a recording is under way. The capture thread reads them through std::atomic_ref.
extern uint8_t CaptureRecordingFlags[2];
constexpr int kCapturingFlag = 0;
constexpr int kRecordInProgressFlag = 1;

// Whether either recording-state flag is set: an audio recording is under way. Main thread.
bool CaptureRecording();

// The track armed for live input into layers (and so for a capture or an opening into it), -1 none:
// set when a live recording starts, cleared when it ends (audio_io/input_layers/input_layer_commands.h).
extern int32_t InputLayerTrack;

// The track of a running audio capture, -1 none: set by DLStartRecording, cleared by DLFinishRecording.
extern int32_t CaptureTrack;

// Index of the first note the running live recording appended to its track (the notes from it on are
// the live ones); -1 none. The mixer reads it on the playback thread under the render-cache lock.
extern int32_t InputRecordingFirstNote;
// Raised when a live recording into input layers starts, cleared when it ends.
extern bool InputRecordingInProgress;

// Playback time in seconds after which the live recording stops once no live note is held; 0 none.
extern float TimedStop;
