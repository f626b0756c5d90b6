// The names the Sound Palette shows for sounds, and the icon-font glyph of an instrument, layer or
// sound name. The display table renames the FepCuts of the shipped category Feps; every other FepCut
// is shown by its own name. Relies on platform/collation.h and recognition/instrument_definitions.h
// (drum and percussion words). Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>

// Writes the display name of a sound into out (kPaletteNameCapacity units, terminated): the table's
// text when category and sample both equal (ignoring case) one of its rows, else sample itself, cut to
// 127 units. A null sample gives an empty name.
void DLSampleDisplayName(char16_t* out, const char16_t* category, const char16_t* sample);

// The icon-font glyph for a name (case-insensitive substring rules, the first that matches decides):
// a drum word 0xF569; a percussion word 0xF8E2; clarinet, bassoon, oboe 0xF8AD; without guitar,
// lespaul or strat: bass (0xF8ED with double, else 0xF8BE), acoustic 0xF7A6, trumpet or trombone
// 0xF8E3, violin, cello, viola, string 0xF8ED, sax 0xF8DC, piano 0xF8D4, keyboard 0xF8D5, mandolin
// 0xF6F9, kazoo 0xF8C7, flute 0xF8B9, banjo 0xF8A3, voice, vocal, male, sing, vox 0xF8EB, loop
// 0xF8A5, else 0xF8D5; with one of them: el, di, ba, wa, les or strat 0xF8BE, else guitars 0xF8BF,
// else 0xF7A6. Null gives 0xF8D5.
uint16_t DLInstrumentIconGlyph(const char16_t* name);
