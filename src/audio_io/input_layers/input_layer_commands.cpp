// The input-layer record and stop commands (see input_layer_commands.h). Main thread.
#include "audio_io/input_layers/input_layer_commands.h"

float TimedStop = 0.0f;

void DLStopInputLayers(int32_t /*playAlong*/, int32_t /*keepSelection*/, int32_t /*finish*/) {}

int32_t DLRecordInputLayers() { return 0; }
