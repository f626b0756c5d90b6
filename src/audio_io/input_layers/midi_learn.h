// MIDI learn: choosing a key or controller of an input device and connecting it to effects, sounds and
// buttons. Main thread.
#pragma once

#include <cstdint>

struct InputDevice;

// Non-zero while MIDI-learn mode is on.
// Interim: a plain 0; the learn state is not kept yet.
extern uint32_t MidiLearnMode;

// Interim: MIDI learn is never on (editor/midi_learn_mode.h), so nothing is chosen for learning.
void DLLearnKey(InputDevice* device, uint32_t key);
// Interim: as DLLearnKey.
void DLLearnController(InputDevice* device, uint32_t controller, bool forced);
