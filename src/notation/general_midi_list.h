// The General MIDI instrument list: "GeneralMIDI.txt" in the Resources folder ties program numbers (1 to
// 128) and percussion entries (1000 and more) to names, aliases and notation attributes. The lookup by
// name reads the file once and keeps its bytes for the life of the process; the name of a program is read
// from the file on every call into one shared buffer. Main thread only: neither the cache nor the name
// buffer is guarded. Relies on platform/folders.h, platform/collation.h and platform/message_box.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Staff positions 1 to 31 (from the bottom) of a percussion entry, each the MIDI key it plays; entry n is
// keys[n - 1]. Defaults to the white keys from A2 to C7.
struct PercussionMap {
    uint8_t keys[31];
};

// Up to four clefs of an alias: clef codes, octave codes, and how many slots are taken.
struct GMClefRecord {
    uint8_t clefs[4];
    uint8_t octaves[4];
    uint8_t count;
};

// The map with every entry at its default key.
void ResetPercussionMap(PercussionMap* map);

// The program number of the alias that best matches name: the longest alias found at a word start of the
// name (an alias may end inside a word), the first in the file among equally long ones; an alias equal to
// the whole name further down decides at once. 1 when nothing matches or the file cannot be read (the next
// call tries again). The optional outputs are reset, then filled from the winning alias's attributes.
int32_t LookupGMInstrument(const char16_t* name, int8_t* transposition, PercussionMap* percussion,
                           GMClefRecord* clefs, uint32_t* polyphony);

// The first name of a program 1 to 128, read from the file now; "Unknown" for other numbers, a missing file
// or a program the file lacks. The buffer is shared and overwritten by the next call.
const char16_t* GMInstrumentName(int32_t program);

// Fills the outputs from the attributes that follow the alias whose closing quote is at *position of the
// line (an entry's line numbered number); *position is left after the attributes read.
void ParseGMAttributes(int32_t number, const char* line, size_t* position, int8_t* transposition,
                       PercussionMap* percussion, GMClefRecord* clefs, uint32_t* polyphony);

// The next line of text (length bytes) from *position into line (4096 bytes, terminated, without its end).
// A line of more than 4095 bytes shows "getLine() - Could not fit whole line into buffer." and ends
// there; the byte at the cut is lost. False at the end of the text.
bool GMReadLine(const char* text, size_t length, size_t* position, char* line);

// A letter or a digit.
bool IsWordChar(char16_t c);
