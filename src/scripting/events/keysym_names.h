// The X11 keysym names of bind sequences and key events: the constant table KeysymNameTable (written by
// scripts/make_keysym_name_table.py into keysym_name_table.cpp) and the lookup of a keysym's name.
// Bind sequences search the table in its order; key events report the name of their keysym.
// Constant data; any thread.
#pragma once

#include <cstdint>

// One keysym and its X11 name (at most 31 characters).
struct KeysymName {
    uint32_t keysym;
    const char* name;
};

// Entries of KeysymNameTable.
constexpr uint32_t kKeysymNameCount = 889;
// Keysyms of the keys key events name most often.
constexpr uint32_t kKeysymBackSpace = 65288;
constexpr uint32_t kKeysymTab = 65289;
constexpr uint32_t kKeysymReturn = 65293;
constexpr uint32_t kKeysymEscape = 65307;

// Strictly ascending keysyms, no name twice: Latin-1, twelve older character sets, the keyboard set.
// F11 and F12 are named "L1" and "L2".
extern const KeysymName KeysymNameTable[kKeysymNameCount];

// The name of the table entry with exactly that keysym; "" when there is none (keysym 0 included).
const char* KeysymNameOf(uint32_t keysym);
