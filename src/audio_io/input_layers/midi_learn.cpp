// MIDI learn (see midi_learn.h).
#include "audio_io/input_layers/midi_learn.h"

uint32_t MidiLearnMode = 0;

void DLLearnKey(InputDevice* /*device*/, uint32_t /*key*/) {}

void DLLearnController(InputDevice* /*device*/, uint32_t /*controller*/, bool /*forced*/) {}
