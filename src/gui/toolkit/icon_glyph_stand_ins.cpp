// The icon face's stand-in table (see icon_glyph_stand_ins.h). Any thread.
#include "gui/toolkit/icon_glyph_stand_ins.h"

const std::array<IconGlyphStandIn, 32> kIconGlyphStandIns{{
    {0x002B, 0xF067},  // the panels' plus sign: plus
    {0xE115, 0xF026},  // silenced layer: volume off
    {0xE121, 0xF028},  // solo layer: volume up
    {0xE2CA, 0xF0AD},  // repairs panel: wrench
    {0xE4A2, 0xF02E},  // presets panel: bookmark
    {0xE55F, 0xF019},  // sound import: download
    {0xF2F1, 0xF021},  // rotating arrows: refresh
    {0xF30F, 0xF05A},  // interactive help panel: information
    {0xF3F1, 0xF0C1},  // input assignment: link
    {0xF363, 0xF01E},  // loop arrows: repeat
    {0xF53F, 0xF1FC},  // sounds panel: brush
    {0xF569, 0xF001},  // drum with sticks: music
    {0xF5FD, 0xF0C5},  // layer group: copies
    {0xF65E, 0xF07B},  // folder with plus: folder
    {0xF6F9, 0xF001},  // mandolin: music
    {0xF6FD, 0xF1DE},  // level panel: sliders
    {0xF70E, 0xF15C},  // fep scripts panel: text file
    {0xF7A6, 0xF001},  // acoustic guitar: music
    {0xF8A3, 0xF001},  // banjo: music
    {0xF8A5, 0xF01E},  // loop: repeat
    {0xF8AD, 0xF001},  // clarinet: music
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
    {0xF8ED, 0xF001},  // violin: music
}};

uint32_t IconGlyphFor(uint32_t code) {
    for (const IconGlyphStandIn& entry : kIconGlyphStandIns) {
        if (entry.code == code) return entry.standIn;
    }
    return code;
}
