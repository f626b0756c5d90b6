// How menus show and measure their texts: the displayed form of a stored shortcut ("Ctrl+Shift+Z"
// becomes the modifier glyphs and the key) and the width of a menu text in the current drawing set's
// fonts. Used by the popup menus and the menu bar. Main thread.
#pragma once

#include <cstdint>

// Units of a displayed shortcut, the terminating zero included.
constexpr int32_t kShortcutTextUnits = 64;

// Writes the displayed form of source into destination (room for kShortcutTextUnits units): the modifier
// glyphs of a leading "Ctrl+Shift+", "Ctrl+Alt+", "Ctrl+", "Shift+" or "Alt+" (compared ignoring case,
// in that order), then the key name, with a leading Left, Up, Right, Down, Del or Enter shown as its
// arrow or key glyph. Empty for an empty source.
void ShortcutText(char16_t* destination, const char16_t* source);

// The width in points of text as menus measure it: in FontBold16 for kind 4 (a text field of the bar),
// else in FontRegular, without taking the documents lock. 0 while GUI drawing is disabled.
int32_t MenuTextWidth(const char16_t* text, int32_t kind);
