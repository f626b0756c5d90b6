// Words of a score text that carry a playback meaning: tempo words, dynamics, articulations,
// instrument changes and swing styles (FindPerformanceMarking over PerformanceMarkingTable), and the
// translation of a name written in one of three languages into the first (MatchKnownNameLists over
// name blocks that start empty). Relies on platform/collation.h and chord_symbol_names.h for the
// character helpers. The table is constant; the name blocks are set on the main thread only.
#pragma once

#include <cstdint>

struct PerformanceMarking {
    char16_t text[32];
    uint8_t wholePhrase;  // 1: the text must equal the phrase; 0: an abbreviation the text begins with
    uint8_t kind;         // 1 loudness ... 9 swing style
    int32_t value;
};

constexpr int kPerformanceMarkingCount = 129;
extern const PerformanceMarking PerformanceMarkingTable[kPerformanceMarkingCount];

// The first row matching a phrase of the text (two words, then one, at each word start in turn):
// 1 with its kind and value, or 0 when none matches.
int32_t FindPerformanceMarking(const char16_t* text, uint8_t* kind, uint32_t* value);

// Three blocks of 8-bit names, one per language; entry k of every block names the same thing. Each
// entry: the name, a NUL, bytes up to a byte 1 and one more, then two more when the next byte is 2 or
// 3; a block ends with an entry starting with a NUL. Null blocks count as empty.
extern const uint8_t* KnownNameLists[3];

// Lowers text; when a name of the blocks (the longest found) occurs at a word start of it, replaces
// text with the first block's name of that entry and returns 1 (the text must hold that name); else 0,
// also when the first block has no such entry.
int32_t MatchKnownNameLists(char16_t* text);

// Punctuation.
bool IsPunctChar(char16_t c);
