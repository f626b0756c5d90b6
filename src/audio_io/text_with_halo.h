// Text drawn with a faint halo so that it stays readable over notes and images: the live-input hints,
// the status readout and the progress text use it. Main thread, inside a frame's overlay phase, with the
// view's GL context current.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>

#include "platform/rectangles.h"

// The halo colour used when none is given: black at low alpha.
constexpr uint32_t kDefaultHaloColour = 0x30000000;

// Draws text (UTF-16) with font in rect (points) with GLDrawText's flags: four times one point off
// diagonally in haloArgb (0: kDefaultHaloColour), then once in argb.
void DrawTextWithHalo(FTFont* font, const char16_t* text, const Rect32* rect, uint32_t flags, uint32_t argb,
                      uint32_t haloArgb);
