// The editor's MIDI-learn mode (see midi_learn_mode.h). Main thread.
#include "editor/midi_learn_mode.h"

bool IsMidiLearnActive() { return false; }
