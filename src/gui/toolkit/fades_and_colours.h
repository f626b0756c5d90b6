// Small values the frame draws with: the time-based fade between two values, the blend of two colours
// and the per-pitch colour sums the keyboard strip reads (PitchHighlightTable, gui/toolkit/frame_state.h).
// Main thread, inside a frame.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLNote;

// One pitch's colour sums: the 8-bit components of every colour added, and how many were added.
struct PitchColourEntry {
    float redSum;
    float greenSum;
    float blueSum;
    float count;
};

// a + (b - a) x f, with f 0 when not enabled, 0.5 when hold is set, else by the milliseconds e since
// startMs (GetTickCount): 0.5 up to 500, falling to 0 at 750, 0 beyond 749.
float FadeValue(uint32_t startMs, bool hold, bool enabled, float a, float b);
// FadeValue at a given clock value.
float FadeValueAt(uint32_t nowMs, uint32_t startMs, bool hold, bool enabled, float a, float b);

// b for t >= 1, a for t <= 0, otherwise each 8-bit component (1 - t) x a + t x b rounded half away
// from zero.
RGBColor ColourLerp(RGBColor a, RGBColor b, float t);
// The entry's average colour: each sum over the count, truncated.
RGBColor ColourFromSums(const PitchColourEntry& entry);
// Adds the colour's 8-bit components to the sums and 1 to the count.
void AddColourToPitch(PitchColourEntry* entry, RGBColor colour);
// Adds the colour of the layer of the note's body; a note without a body adds nothing.
void AddNoteColourToPitch(PitchColourEntry* entry, const DLNote* note);
