// Colours: the 48-bit RGBColor record (three 16-bit channels), its packed 64-bit form, the 8-bit
// read-back used when colours are handed to OpenGL, and the grey-ramp colour table.
// The colour constants of the whole application are built from MakeRGBColor during static
// initialisation, so the record functions are constexpr and need nothing set up first.
// The grey-ramp base colour is a plain global, written and read on the main thread only.
#pragma once

#include <cstdint>
#include <type_traits>

// A colour of three 16-bit channels, 0 to 65535 each. Passed by value it travels in one 64-bit
// register; its packed form (RGBColorToPacked) has red in bits 0-15, green in 16-31, blue in 32-47
// and bits 48-63 zero.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
static_assert(sizeof(RGBColor) == 6 && std::is_trivially_copyable_v<RGBColor>,
              "RGBColor must stay a plain 6-byte record so it is passed packed in one register");

// One entry of a 256-entry colour table: the entry's index value and its colour.
struct ColorTableEntry {
    uint16_t value;
    RGBColor rgb;
};

// Number of entries MakeGreyRampColorTable fills.
constexpr int kColorTableEntryCount = 256;

// Builds a colour from 8-bit components (0 to 255 each): every channel becomes component x 65535 / 255
// in integer arithmetic, which is exactly component x 257, so 255 gives 65535. Components above 255
// are not expected; their product is cut to 16 bits.
constexpr RGBColor MakeRGBColor(uint32_t red, uint32_t green, uint32_t blue) {
    return RGBColor{static_cast<uint16_t>(red * 65535u / 255u), static_cast<uint16_t>(green * 65535u / 255u),
                    static_cast<uint16_t>(blue * 65535u / 255u)};
}

// The 8-bit components of a colour: the 16-bit channel divided by 257, rounding down, so a channel made
// by MakeRGBColor reads back as the component it was made from.
constexpr uint32_t RGBColorRed8(RGBColor color) { return color.red / 257u; }
constexpr uint32_t RGBColorGreen8(RGBColor color) { return color.green / 257u; }
constexpr uint32_t RGBColorBlue8(RGBColor color) { return color.blue / 257u; }

// The colour held in the low 48 bits of a packed value (bits 48-63 are ignored).
constexpr RGBColor PackedColorToRGB(uint64_t packed) {
    return RGBColor{static_cast<uint16_t>(packed & 0xFFFFu), static_cast<uint16_t>((packed >> 16) & 0xFFFFu),
                    static_cast<uint16_t>((packed >> 32) & 0xFFFFu)};
}

// The packed form of a colour: red in bits 0-15, green in 16-31, blue in 32-47, bits 48-63 zero.
constexpr uint64_t RGBColorToPacked(RGBColor color) {
    return static_cast<uint64_t>(color.red) | (static_cast<uint64_t>(color.green) << 16) |
           (static_cast<uint64_t>(color.blue) << 32);
}

// The colour the grey ramp of MakeGreyRampColorTable fades from; white until someone sets it.
// Main thread only.
extern RGBColor gGreyRampBaseColor;

// Fills a table of kColorTableEntryCount entries: every entry's value becomes its index; entry 31 becomes
// light grey (0xC0C0 per channel); entries 32 to 239 fade from the full base colour (at 32) to 48/255 of
// it (at 239), each channel x (287 - index) / 255 rounded down. The colours of entries 0-30 and 240-255
// are left as they were. table must hold kColorTableEntryCount entries; null is ignored. Main thread only.
void MakeGreyRampColorTable(ColorTableEntry* table);
