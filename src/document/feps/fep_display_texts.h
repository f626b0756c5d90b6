// The texts the FepList panel shows of a document without loading it: tempo, time and duration texts,
// key names and key set texts, and the test of a name the user types for characters a document name
// may not hold. Each formatter answers in a buffer of its own that its next call overwrites. Relies on
// document/timing/time_text.h and platform/wide_format.h. Main thread.
#pragma once

#include <cstdint>

// "" when bpm <= 0, else "%d BPM" of bpm rounded (bpm + 0.5 truncated).
const char16_t* FormatTempoText(float bpm);

// "" when seconds <= 0, else the compact time text of FormatTimeText ("%dm %ds", or "%ds" below a
// minute).
const char16_t* FormatTimeTextStatic(float seconds);

// "" when seconds <= 0; "< 1 min" below a minute; else "%d mins" of max(2, trunc(seconds / 60 + 0.75)).
const char16_t* FormatDurationMinutes(float seconds);

// The tonic of the key with fifths sharps (positive) or flats (negative), -6..6: major "Gb" .. "F#",
// minor "Eb" .. "D#"; "" outside that range.
const char16_t* KeyNameForFifths(int32_t fifths, bool minor);

// The keys of a key set (bit i: the major key of i - 6 fifths; bit 16 + i: the minor one), i = 0..11 in
// order, each major then minor ("m" after a minor tonic), joined with "/"; "?" for none.
const char16_t* KeySetText(uint32_t keys);

// "%s-%s" of the key set texts of the start and end keys.
const char16_t* KeyRangeText(uint32_t startKeys, uint32_t endKeys);

// True when the name holds a character below 32 or one of " * / : < > ? \ | # [ ]; false for an empty
// or null name.
bool NameHasInvalidChars(const char16_t* name);
