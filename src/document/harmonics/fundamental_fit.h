// Fitting functions of the analysis engine's fundamental search: a fundamental from the first eight
// harmonics weighted by their amplitudes, and a least-squares fit of the stiff-string inharmonicity
// f(n) = n f0 (1 + B (n^2 - 1)). Relies on document/tracks/level_pitch_conversions.h. No state; safe
// on any thread.
#pragma once

#include <cstdint>

// Harmonics the fits look at (numbers 1 .. 8).
constexpr uint32_t kFitHarmonics = 8;

// The amplitude-weighted mean of f(n) / n over the harmonics n = 1 .. 8 whose amplitude exceeds
// half of the compressed amplitude 16; *usedCount (when given) receives how many. When none exceeds it,
// the same over every non-zero amplitude with *usedCount set to 0. frequencies and amplitudes hold
// 8 entries (harmonic n at index n - 1). Hz; 0 when every amplitude is 0.
float HarmonicWeightedFundamental(const float* frequencies, const float* amplitudes, int32_t* usedCount);

// Fits B of f(n) ~ n f0 (1 + B (n^2 - 1)) to the harmonics 1 .. 8, weighted by amplitude^2.
// *fundamental: a given fundamental (Hz) is kept and used; 0 asks for it to be fitted too, and then
// receives the fitted fundamental when B != 0, else the weighted fundamental. Too few strong harmonics
// (4; 3 above 650 Hz; 2 above 1000 Hz with a strong first harmonic and strong second plus third) give
// B = 0. constrain: a B below 1 / (4433.1914 x 575) counts as failed, and one above
// 4e-6 (f0 - 90)^2 (0 below 90 Hz) becomes 0. Returns B.
float InharmonicityFit(float* fundamental, const float* frequencies, const float* amplitudes, bool constrain);

// InharmonicityFit with the weighted fundamental and its used count already worked out by
// HarmonicWeightedFundamental over the same frequencies and amplitudes (a caller fitting one set
// several ways works them out once).
float InharmonicityFitWeighted(float weightedFundamental, int32_t used, float* fundamental, const float* frequencies,
                               const float* amplitudes, bool constrain);
