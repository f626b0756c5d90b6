// The key overlay while MIDI learn is on: the keys of the editing view's keyboard that place effects or
// sounds on the selected inputs light in the colours of the layers they place them for (white for the
// master entry), the chosen learn key in full with the selection colour added, the others at half, and
// the names of what each key places are drawn beside the pitch axis at the key's pitch.
// The sources are the master entries of the selected inputs when no layer of the current track is
// selected, else the entries of the selected layers on the devices bound to them. Relies on
// audio_io/input_layers/ (devices, learn state), sounds/ (palette names), gui/ (colours, fonts, text)
// and editor/view/pitch_axis_layout.h. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rectangles.h"

struct PitchColourEntry;
struct PitchAxis;

// Adds the overlay's colours to 128 per-key colour sums; nothing while MIDI learn is off.
void DrawKeyAssignmentColours(PitchColourEntry* sums);

// One key's label: the Sound Palette names of the sounds and effects it places, from every source in
// turn, joined by ", " (a name missing from the palette is left out) and cut with "…" past 126 units.
struct KeyAssignmentLabel {
    int32_t key;        // 0..127
    std::u16string text;
    bool learnKey;      // the key being learnt
};
// The labels of the keys that place something, in key order; none while MIDI learn is off.
std::vector<KeyAssignmentLabel> KeyAssignmentLabels();

// Draws the labels in area (points, its left beside the keyboard), each from 6 points above to 9 points
// below its key's row on the axis, in channel colour 0 (channel colour 2 where a key is more than 40
// points high), opaque for the learn key and half transparent for the others; a label that would leave
// the area is not drawn. Nothing while MIDI learn is off. Inside a frame's text phase.
void DrawKeyAssignmentLabels(const PitchAxis& axis, const Rect32& area);
