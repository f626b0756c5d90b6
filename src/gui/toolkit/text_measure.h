// Measuring text and shortening it to a width with an ellipsis, over GLDrawText's measure mode
// (gui/toolkit/gl_draw_text.h). Main thread; layout code calls these outside frames too, with the documents
// lock taken when asked.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>

// Measures text (UTF-16, zero-terminated) in font: its width and height in points, single line when
// wrapWidth is 0, else wrapped at wrapWidth points. lock: hold the documents lock (waiting forever)
// while measuring. 0 x 0 while GUI drawing is disabled.
void GLMeasureText(FTFont* font, const char16_t* text, int32_t* width, int32_t* height, int32_t wrapWidth, bool lock);

// Shortens text in place until it fits maxWidth points, ending it with U+2026. Answers -1 when the text
// fitted as it was (unchanged), else the index of the ellipsis (0 when only the ellipsis is left).
int32_t FitTextWithEllipsis(FTFont* font, char16_t* text, int32_t maxWidth);
