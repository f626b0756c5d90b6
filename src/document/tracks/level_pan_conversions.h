// Level, pitch and pan conversions shared by the script types, the editor view and the effect engine:
// decibels to a linear gain (exact at the whole multiples of 5 dB, so a level step lands on the same gain
// on every platform), a shift by semitones, and a pan value to a panning angle in degrees and back.
// Relies on nothing. No state; any thread.
#pragma once

#include <cstdint>

// The linear gain 10^(dB / 20) as f32: exactly 1.0 for 0 dB, 0.0 for exactly -200 dB (silence), the
// correctly rounded table values for the whole multiples of 5 from -30 to +20, otherwise the power
// computed in double precision and rounded to f32. No failure: infinities and NaN pass through.
float DecibelsToGain(float dB);

// value x 10^(dB / 20) (DecibelsToGain); the value unchanged when either is 0.
float DLGainFromDb(float value, float dB);

// value x 2^(semitones / 12), the power in single precision (semitones / 12 in f32, then the base-2
// exponential of that f32). No failure: infinities and NaN pass through.
float ShiftBySemitones(float value, float semitones);

// The panning angle in degrees (-45 left .. 45 right) of a pan value (-32767 .. 32767):
// asin(pan / 32767) x 90 / pi in double precision. Pans beyond the range are held to it.
double PanToAngle(int32_t pan);

// The pan value of an angle in degrees: sin(2 x angle x pi / 180) x 32767, computed in double precision,
// converted to f32 and rounded half away from zero (-45 gives -32767, 0 gives 0).
int32_t AngleToPan(double angle);
