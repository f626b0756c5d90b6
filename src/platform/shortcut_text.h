// Shortcut texts ("Ctrl+Shift+F5") as a FepScript header names them, and the whole-word search that
// the shortcut reader and the bind-sequence parser share. A shortcut is a u64: the modifier mask
// (1 Option, 2 Command/Control, 4 Shift) in the low 32 bits, the binding key code in the high 32
// bits. Relies on platform/collation.h and platform/character_classes.h. Any thread.
#pragma once

#include <cstdint>

// Looks for word in text as a whole word (not preceded or followed by a letter or digit; an underscore
// is neither) and removes its first occurrence, moving the rest of the text left. exact: compared
// case-sensitively, otherwise ignoring case. Returns whether it was found.
bool RemoveWholeWord(char16_t* text, const char16_t* word, bool exact);
bool RemoveWholeWordA(char* text, const char* word, bool exact);

// Reads a shortcut text (changed in place: every word found is removed, a lower-case key letter is
// upper-cased): mask | key << 32, or 0 when the text names no key.
uint64_t ParseShortcutText(char16_t* text);

// Writes the shortcut's text into out (room for 32 units): the modifiers as words ("Shift-Option-
// Command-") or symbols, then the key; empty when the key part is 0.
void FormatShortcutText(char16_t* out, uint64_t shortcut, bool words);
