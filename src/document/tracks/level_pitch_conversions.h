// Level and pitch conversions of the analysis and segmentation: whole decibels to a gain, the
// perceptual (compressed) amplitude curve of stored note data and band records, and fractions of full
// scale on the expanded curve. Pure functions with the mixed precision the stored data were made with
// (powers in double, results as float); safe on any thread (the curves keep recent results per thread).
// Pitch numbers convert to frequencies with DLPitchToFrequency (document/notes/note_body_measurements.h),
// the one conversion every subsystem shares.
#pragma once

#include <cstdint>

// 10^(db / 20) computed in double precision and returned as float, so that a table of the usual steps
// (-40 .. +20 dB by 5, -2, -1, +3, ...) and this formula agree bit for bit.
float DLDecibelsToGainF(int32_t db);

// 32767 (a / 32767)^0.6020599913 (log10 4), the power taken in double precision; 0 for a <= 0.
// The inverse of the expansion curve that raises to 1.6609640475208238. Recent results are kept per
// thread and given again for the same argument.
float DLCompressAmplitude(float a);

// DLExpandAmplitude (document/notes/note_record.h) with recent results kept per thread the same way: for
// loops that expand the same amplitudes again and again.
float DLExpandAmplitudeRecalled(float a);

// A fraction of full scale as an expanded amplitude: 32767 x^1.6609640475208238 (the power in double
// precision, converted to float before the single-precision product); 0 for x <= 0.
// 0.2 gives 2261.896, 0.075 gives 443.5615.
float DLExpandLevelFraction(float x);

// The pitch number of a frequency against A 440 as float: bit for bit
// static_cast<float>(DLFrequencyToPitch(frequency, 440.0)). A table and a short series give the
// pitch within about 1e-13; when that leaves the float rounding in doubt (or for a frequency that is
// not positive and finite) the shared conversion decides. For loops that convert many frequencies.
float DLFrequencyToPitchF(float frequency);
