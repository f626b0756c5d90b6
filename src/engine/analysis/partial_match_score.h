// How well two measurements of a partial fit together, from their difference in position (pitch) and
// their frequency change. Reads the low-mode setting of the run record it is given only. Any thread.
#pragma once

#include <algorithm>
#include <cmath>

struct DLRunSettings;

// a, b: the two positions (pitches); fa, fb: their frequencies, Hz. Below the split frequency (147.1958
// Hz, 173.17154 in the run's low mode) x = min(d / 8.5 (10 in low mode), |a - b|), else x = max(d / 310,
// |a - b|), with d = fa - fb when a >= b, else fb - fa. Returns 1 - min(1, x): above 1 when x < 0 (a
// change against the direction). Single precision throughout.
float DLPartialMatchScore(const DLRunSettings& run, float a, float b, float fa, float fb);

// DLPartialMatchScore with the run's low-mode setting given as low: for loops that score many pairs.
inline float DLPartialMatchScoreIn(bool low, float a, float b, float fa, float fb) {
    const float split = low ? 173.17154f : 147.1958f;
    const float lowDivisor = low ? 10.0f : 8.5f;
    const float e = std::fabs(a - b);
    const float d = a >= b ? fa - fb : fb - fa;
    const float x = split > fa ? std::min(d / lowDivisor, e) : std::max(d / 310.0f, e);
    return 1.0f - std::min(1.0f, x);
}

// The same score with the position difference divided by scale (a positive factor), in the argument
// order position a, frequency a, position b, frequency b: DLHarmonicMatchScore(run, a, b, fa, fb, scale).
float DLPartialMatchScoreScaled(const DLRunSettings& run, float a, float fa, float b, float fb, float scale);
