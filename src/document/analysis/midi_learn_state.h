// The MIDI-learn state: whether the user is assigning MIDI keys or controllers of an input device to
// effects and sounds, and which device, controller or key is being learnt. Learning itself (choosing,
// connecting, the device files) is audio_io/input_layers/midi_learn.h; the panels, the editor and the
// Sound Palette read the state to change what their rows show. Main thread.
#pragma once

#include <cstdint>

struct InputDevice;

// The learn state: 0 off, 1 on with nothing chosen yet, 2 a controller or key chosen.
extern uint32_t MidiLearnMode;
// The chosen controller and key (negative for none); at most one is set.
extern int8_t MidiLearnController;
extern int8_t MidiLearnPitch;
// The device being learnt, or null.
extern InputDevice* MidiLearnInput;
// Connections made since the controller or key was chosen.
extern uint32_t MidiLearnCount;
// GetTickCount when learn mode was last turned on.
extern uint32_t MidiLearnStartTime;

// True while MidiLearnMode is not 0.
bool IsMidiLearnActive();
