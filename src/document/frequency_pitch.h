// Conversion of a frequency to a pitch number on the MIDI scale (69 = the reference frequency),
// shared by the analysis, the editing view's pitch axis and the notation. A pure function, safe on
// any thread.
#pragma once

// The pitch number of frequency f (Hz) against the reference ref (Hz, usually 440):
// 12 log2(32 f / ref) + 9, computed in double precision and returned unrounded. 69 when f = ref;
// 21 Hz gives 16.3315, 4434 Hz 108.9964. f <= 0 gives -infinity or NaN, as the logarithm does.
float FreqToPitch(float f, float ref);
