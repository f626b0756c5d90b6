// The Sound Palette panels' row types, the control ids of their entries, the flags, colours and glyphs the
// palette sets on its rows and the scroll key that asks for none: what the panel builder writes into
// the panel records and what the pointer, the drawing and MIDI learn read back from them.
#pragma once

#include <cstdint>

// Row types of the palette panels: an entry or combo step, and a sound group (a category Fep).
constexpr uint32_t kPaletteItemRow = 5;
constexpr uint32_t kPaletteGroupRow = 6;

// Control ids of the palette rows' entries.
constexpr uint32_t kPaletteComboHeaderControl = 37;  // a combo's expand control
constexpr uint32_t kPaletteGroupHeaderControl = 38;  // a sound group's icon
constexpr uint32_t kPaletteGroupButtonControl = 35;  // a sound group's name
constexpr uint32_t kPaletteFirstSliderControl = 62;  // sliders 0, 1, 2 carry 62, 63, 64

// Entry flags the palette sets on slider entries: highlighted (the armed row) and disabled (nothing to
// apply to: drawn without hover frame or knob).
constexpr uint16_t kPaletteRowHighlighted = 0x100;
constexpr uint16_t kPaletteRowDisabled = 0x40;

// The row colours of combo headers, loop group headers and one-shot group headers, and a palette
// panel's colour in MIDI-learn mode (8-bit components).
constexpr uint16_t kComboHeaderColour[3] = {191, 179, 244};
constexpr uint16_t kLoopGroupColour[3] = {226, 130, 121};
constexpr uint16_t kOneShotGroupColour[3] = {234, 194, 181};
constexpr uint16_t kLearnPanelColour[3] = {80, 14, 48};

// The glyphs of a combo's expand control, a loop group and a one-shot group.
constexpr uint16_t kComboExpandGlyph = 58527;
constexpr uint16_t kLoopGroupGlyph = 63653;
constexpr uint16_t kOneShotGroupGlyph = 62783;

// The scroll key that asks for no scrolling.
constexpr int64_t kPaletteNoScroll = INT64_MAX;
