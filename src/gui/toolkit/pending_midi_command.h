// The command a MIDI controller pressed: a toolbar or menu button learnt on a controller sets it, and
// the main view's next timer tick runs it (RunDeferredTransportCommand, gui/transport_controls.h).
// Main thread.
#pragma once

#include <cstdint>

// Command id waiting to run; 0 when none.
extern uint32_t PendingMidiCommand;
