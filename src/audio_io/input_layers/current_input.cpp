// The audio input being recorded from (see current_input.h).
#include "audio_io/input_layers/current_input.h"

InputSource CurrentInputSource;
uint16_t CurrentInputLayer = 0;
