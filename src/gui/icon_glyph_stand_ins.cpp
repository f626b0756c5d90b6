// The icon face's stand-in table (see icon_glyph_stand_ins.h). Any thread.
#include "gui/icon_glyph_stand_ins.h"

const std::array<IconGlyphStandIn, 21> kIconGlyphStandIns{{
    {0xE115, 0xF026},  // silenced layer: volume off
    {0xE121, 0xF028},  // solo layer: volume up
    {0xE55F, 0xF019},  // sound import: download
    {0xF2F1, 0xF021},  // rotating arrows: refresh
    {0xF363, 0xF01E},  // loop arrows: repeat
    {0xF5FD, 0xF0C5},  // layer group: copies
    {0xF65E, 0xF07B},  // folder with plus: folder
    {0xF6F9, 0xF001},  // mandolin: music
    {0xF7A6, 0xF001},  // acoustic guitar: music
    {0xF8A3, 0xF001},  // banjo: music
    {0xF8A5, 0xF01E},  // loop: repeat
    {0xF8B9, 0xF001},  // flute: music
    {0xF8BE, 0xF001},  // electric guitar: music
    {0xF8BF, 0xF001},  // guitars: music
    {0xF8C7, 0xF001},  // kazoo: music
    {0xF8D4, 0xF001},  // piano: music
    {0xF8D5, 0xF11C},  // keyboard: keyboard
    {0xF8DC, 0xF001},  // saxophone: music
    {0xF8E2, 0xF001},  // drum: music
    {0xF8E3, 0xF001},  // trumpet: music
    {0xF8EB, 0xF130},  // voice: microphone
}};

uint32_t IconGlyphFor(uint32_t code) {
    for (const IconGlyphStandIn& entry : kIconGlyphStandIns) {
        if (entry.code == code) return entry.standIn;
    }
    return code;
}
