// The command a MIDI controller pressed (see pending_midi_command.h).
#include "gui/pending_midi_command.h"

#include "app/shell/menu_commands.h"

uint32_t PendingMidiCommand = 0;

void RunPendingMidiCommand() {
    const uint32_t command = PendingMidiCommand;
    PendingMidiCommand = 0;
    if (command >= 255 && command <= 262) TransportCommand(static_cast<int32_t>(command));
}
