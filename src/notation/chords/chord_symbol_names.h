// Chord symbols as they are written above a score (C, F#m7, Bb/D, Ebmaj7#11 ...): the spelled note
// names and chord suffixes with their codes, parsers for a root, a suffix and a slash bass, the name
// built from codes, and a cleaner that repairs misread glyphs in a chord-symbol text and decides
// whether it is one at all; with the small character helpers they use. Texts are 16-bit strings.
// BuildChordName writes one static buffer: main thread; the rest keeps no state.
#pragma once

#include <cstdint>

constexpr int kChordRootNameCount = 17;
constexpr int kChordSuffixNameCount = 50;
// Units the output of CleanChordSymbol must hold at least.
constexpr int kCleanChordSymbolCapacity = 16;

// "C", "C#", "Db", "D" ... "Bb", "B" by index 0..16; the empty text above 16.
const char16_t* ChordRootName(int32_t index);
// The suffix of code 0..49 (0, the major chord, is empty); the empty text above 49.
const char16_t* ChordSuffixName(int32_t code);
// Root text + suffix text, then "/" and the bass text when bass differs from root. The result lives
// in one static buffer that the next call overwrites.
const char16_t* BuildChordName(int32_t root, int32_t suffix, int32_t bass);

// The root name at the start of text: its index, with *used the characters taken (1 or 2); -1 when
// none. Two-character names are tried first; C#, F#, C and F are compared ignoring case.
int32_t ParseChordRoot(const char16_t* text, int32_t* used);
// The suffix at the start of text (compared ignoring case, longest first): its code 1..49, with *used
// the characters taken; -1 when none.
int32_t ParseChordSuffix(const char16_t* text, int32_t* used);
// A slash (or a glyph misread for one: 1 I l | t) and a root name: the root's index, with *used the
// characters taken (2 or 3, the slash included); -1 when none.
int32_t ParseChordBass(const char16_t* text, int32_t* used);

// Cleans a chord-symbol text into output (at least kCleanChordSymbolCapacity units): the number of
// corrections made, or -1 when the text is not taken as a chord symbol.
int32_t CleanChordSymbol(const char16_t* input, char16_t* output);

// Lowers every upper-case character of text in place.
void ToLowerInPlace(char16_t* text);
// Copies input to output without its control characters, ending it with a NUL.
void StripControlChars(const char16_t* input, char16_t* output);
// White space.
bool IsSpaceChar(char16_t c);
// Below 32, or 127 to 159.
bool IsControlChar(char16_t c);
