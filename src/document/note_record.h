// Note records and note access: the numeric operations that the note and note-body code share
// (phase wrapping, phase-pair packing, model harmonic frequencies).
// No state; every function here is safe on any thread.
#pragma once

#include <cstdint>

// 2 pi in double precision, the turn of the phase code.
constexpr double kTwoPi = 6.283185307179586;

// The angle brought into [0, 2 pi): above 2 pi it loses whole turns (x - trunc(x / 2 pi) 2 pi); below 0
// it gains trunc(x / -2 pi) + 1 turns. Exactly 2 pi stays 2 pi.
double WrapPhase(double angle);

// Packs two phases (radians, any range) into *out: each wrapped, x 10000, + 0.5001 and truncated;
// a in the low 16 bits, b in the high 16 bits.
void DLPackPhasePair(uint32_t* out, double a, double b);

// Unpacks a phase pair: *a = low 16 bits / 10000, *b = high 16 bits / 10000 (radians).
void DLUnpackPhasePair(uint32_t packed, double* a, double* b);

// Partial kind of a harmonic of a pitched note, the kind the note-body code always asks for.
constexpr uint32_t kPartialHarmonic = 1;

// The frequency of a partial. Kind 1: n f0 (1 + B (n^2 - 1)) when B > 0, else n f0 (single
// precision). A kind above 191 (the analysis engine's unpitched kinds): f0 itself. Any other kind: 0.
float DLHarmonicFrequency(uint32_t kind, float n, float inharmonicity, float f0);
