// The recording and live-input state that the note builder reads while audio is fepped or recorded:
// whether fepping or live input runs, the live input device and its layer policy, the first note of
// the current pass, the target layer, the latency offset and the capture loop. Owned by recording and
// playback; read by the document model under the slice store's mutex. Main thread and analysis side.
#pragma once

#include <cstdint>

// Interim: plain values until recording and live input exist; they read as "idle" outside tests.
extern bool LiveInputActive;             // live input into layers is running
extern int32_t LiveInputDevice;          // -1 = no input device assigned
extern int32_t LivePassFirstNote;        // first note index of the current recording pass, -1 = none
extern uint16_t RecordingTargetLayer;    // 65535 = none
extern float LiveLatencySeconds;         // latency of the live input, seconds
extern float CaptureLoopStart;           // loop range set when a loop capture started, seconds
extern float CaptureLoopEnd;             // -1 = none
extern uint16_t LiveInputLayer;          // the layer id assigned to the live input

// The layer id assigned to the live input `input`: the layer of the audio input being recorded
// (DLRecordingInputLayer on the armed track, else the current one), else LiveInputLayer.
// Interim: the input index is not looked at; MIDI inputs all take LiveInputLayer.
uint16_t DLInputAssignedLayer(int32_t input);

// Whether notes recorded into the layer may keep a drum instrument type that the analysis found.
// Interim: always true.
bool DLInputLayerKeepsDrums(uint16_t layerId);
