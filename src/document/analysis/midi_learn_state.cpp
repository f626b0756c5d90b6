// The MIDI-learn state (see midi_learn_state.h). Main thread.
#include "document/analysis/midi_learn_state.h"

uint32_t MidiLearnMode = 0;
int8_t MidiLearnController = -1;
int8_t MidiLearnPitch = -1;
InputDevice* MidiLearnInput = nullptr;
uint32_t MidiLearnCount = 0;
uint32_t MidiLearnStartTime = 0;

bool IsMidiLearnActive() { return MidiLearnMode != 0; }
