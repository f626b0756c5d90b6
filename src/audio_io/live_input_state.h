// The recording and live-input state that the note builder reads while audio is fepped or recorded:
// whether fepping or live input runs, the live input device and its layer policy, the first note of
// the current pass, the target layer, the latency offset and the capture loop (the values themselves
// are document/live_input_values.h's). A capture into the input layers of the current track sets it
// when it starts (DLLiveInputBegin); the live-input tick moves the pass on as it sorts the recorded
// notes and puts everything back (DLLiveInputEnd) once the recorded audio has been fepped to its end. Written on the main thread; read by the document model on
// the analysis side under the slice store's mutex and the edit lock.
#pragma once

#include <cstdint>

#include "document/live_input_values.h"


// Starts the live-input state of a capture from the recorded input (CurrentInputSource) into its
// input layer (CurrentInputLayer, else the first selected layer) of the current track: live input
// active, the device's index, the pass from the track's present note count, no latency offset, and
// the capture loop: the Fep's range while the playback loops, else none. Main thread, before the
// fepping task of the capture starts.
void DLLiveInputBegin();

// Puts the state back to idle (no live input, no device, no pass, no loop). Main thread, once no
// fepping task builds notes from the recorded audio any more.
void DLLiveInputEnd();

// The layer id assigned to the live input `input` (an index of the device table): for the recorded
// input, the layer DLRecordingInputLayer gives on the current track (the first selected layer bound
// to it, else the input's own layer); for another audio input the same with the live input's layer
// as its own; LiveInputLayer for any other input or when no layer is found.
uint16_t DLInputAssignedLayer(int32_t input);

// Whether notes recorded into the layer may keep a drum instrument type that the analysis found:
// true for the drums layer of the current track (id 32, or a layer named "Drums"), whose separated
// drums go to the Kick and Percussion layers; false for every other layer.
bool DLInputLayerKeepsDrums(uint16_t layerId);
