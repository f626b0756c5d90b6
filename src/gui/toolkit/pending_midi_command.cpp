// The command a MIDI controller pressed (see pending_midi_command.h).
#include "gui/toolkit/pending_midi_command.h"

uint32_t PendingMidiCommand = 0;

