// The editor's MIDI-learn mode: whether the user is assigning MIDI keys or controllers to palette
// effects and sounds, which changes what the palette's slider rows show (the range a learnt key
// covers instead of the slider's value). No dependencies of its own. Main thread.
#pragma once

// True while MIDI learn runs.
// Interim: MIDI learn is not built yet, so the mode is never on.
bool IsMidiLearnActive();
