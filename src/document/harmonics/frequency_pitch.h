// Conversion of a frequency to a pitch number on the MIDI scale (69 = the reference frequency),
// shared by the analysis, the editing view's pitch axis and the notation. A pure function, safe on
// any thread.
#pragma once

#include <cstdint>

// The pitch number of frequency f (Hz) against the reference ref (Hz, usually 440):
// 12 log2(32 f / ref) + 9, computed in double precision and returned unrounded. 69 when f = ref;
// 21 Hz gives 16.3315, 4434 Hz 108.9964. f <= 0 gives -infinity or NaN, as the logarithm does.
float FreqToPitch(float f, float ref);

// The nearest MIDI note number of frequency f against the reference ref (Hz; 440 gives note 69):
// x = 12 log10(32 f / ref) / log10(2) + 9, then x + 0.5 truncated to an unsigned value (0 for a
// negative value or a frequency without a logarithm) and kept to its low 8 bits.
uint8_t FreqToMidiNote(float f, float ref);

// The frequency (Hz) of MIDI note number note against the reference ref (Hz, the frequency of note 69):
// ref x 0.03125 x 2^((note - 9) / 12).
float MidiNoteToFreq(uint32_t note, float ref);
