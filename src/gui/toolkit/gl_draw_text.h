// The one text routine of the interface: draws or measures a UTF-16 string in a rectangle, as one line cut
// to the longest prefix that fits, or wrapped with the shared simple layout and ended with an ellipsis when it
// does not fit. Main thread, with the GL context of the view being drawn current.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>

#include "platform/rectangles.h"

// GLDrawText's flags.
constexpr uint32_t kTextCentreHorizontally = 0x001;
constexpr uint32_t kTextAlignRight = 0x002;
constexpr uint32_t kTextCentreVertically = 0x004;
constexpr uint32_t kTextAlignBottom = 0x008;
constexpr uint32_t kTextWrap = 0x010;
constexpr uint32_t kTextMeasureOnly = 0x400;

// Draws text (zero-terminated UTF-16) with font in rect (points) in colour (ARGB), or with
// kTextMeasureOnly writes the text's extent into rect's right and bottom. Nothing at all without a font.
void GLDrawText(FTFont* font, const char16_t* text, Rect32* rect, uint32_t flags, uint32_t colour);
