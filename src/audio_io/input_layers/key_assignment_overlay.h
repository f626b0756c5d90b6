// The key overlay while MIDI learn is on: the keys of the editing view's keyboard that place effects or
// sounds on the selected inputs light in the colours of the layers they place them for (white for the
// master entry), the chosen learn key in full with the selection colour added, the others at half.
// The sources are the master entries of the selected inputs when no layer of the current track is
// selected, else the entries of the selected layers on the devices bound to them. Relies on
// audio_io/input_layers/ (devices, learn state) and gui/fades_and_colours.h. Main thread.
#pragma once

struct PitchColourEntry;

// Adds the overlay's colours to 128 per-key colour sums; nothing while MIDI learn is off.
// Interim: the names of what each key places are not drawn beside the pitch axis.
void DrawKeyAssignmentColours(PitchColourEntry* sums);
