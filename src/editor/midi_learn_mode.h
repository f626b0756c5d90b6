// The editor's MIDI-learn query: whether the user is assigning MIDI keys or controllers to effects and
// sounds, which changes what the panels' slider rows show. Reads MidiLearnMode
// (audio_io/input_layers/midi_learn.h). Main thread.
#pragma once

// True while MidiLearnMode is not 0.
bool IsMidiLearnActive();
