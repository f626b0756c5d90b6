// The icon face's stand-ins: the interface names icons by code points of a newer icon face than the one
// installed (FontAwesome.otf); each code point the installed face lacks is sent to a near glyph it has.
// Constant tables: any thread.
#pragma once

#include <array>
#include <cstdint>

struct IconGlyphStandIn {
    uint32_t code;       // the code point the interface draws
    uint32_t standIn;    // the installed face's near glyph
};

extern const std::array<IconGlyphStandIn, 32> kIconGlyphStandIns;

// The code point to draw with the icon face for code: its stand-in, or code itself.
uint32_t IconGlyphFor(uint32_t code);
