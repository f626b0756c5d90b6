// The values of a live input or recording pass that the note builder reads while recorded audio is
// fepped: whether live input runs, the recorded input's device index, the first note of the current
// pass, the target layer, the latency offset, the capture loop and the live input's layer. The capture
// side sets and clears them (audio_io/live_input_state.h). Written on the main thread; read by the
// document model on the analysis side under the slice store's mutex and the edit lock.
#pragma once

#include <cstdint>

extern bool LiveInputActive;             // live input into layers is running
extern int32_t LiveInputDevice;          // index of the recorded input in the device table, -1 = none
extern int32_t LivePassFirstNote;        // first note index of the current recording pass, -1 = none
extern uint16_t RecordingTargetLayer;    // 65535 = none
extern float LiveLatencySeconds;         // latency of the live input, seconds
extern float CaptureLoopStart;           // loop range set when a loop capture started, seconds
extern float CaptureLoopEnd;             // -1 = none
extern uint16_t LiveInputLayer;          // the layer id assigned to the live input
