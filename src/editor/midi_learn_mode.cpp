// The editor's MIDI-learn query (see midi_learn_mode.h). Main thread.
#include "editor/midi_learn_mode.h"

#include "audio_io/input_layers/midi_learn.h"

bool IsMidiLearnActive() { return MidiLearnMode != 0; }
