// Damping of flat runs in a harmonic level series: a stretch of harmonics whose levels stay as high
// as an earlier one is an implausible spectrum (a noise floor or a smeared partial), so its levels are
// capped by a falling envelope from the run's start. Pure function of the array it is given; any
// thread. Not part of the fepping road's per-frame passes.
#pragma once

#include <cstdint>

// Levels at most this far apart (compressed scale), or at most this ratio apart, count as close.
constexpr float kFlatRunLevelSpan = 32.767f;
constexpr float kFlatRunLevelRatio = 1.01f;
// The cap falls by this factor per harmonic from the run's start (its square per step of two).
constexpr float kFlatRunDecay = 0.55f;

// levels: n compressed levels, harmonic k + 1 at index k; changed in place. Nothing when n < 10.
// For each start k from 3 to n - 7, with step s = 1 and, for even k, then s = 2: the run follows
// levels[k + s], levels[k + 2s], ... while they are close to levels[k] (with s = 1 one outlier between
// close values is passed over, once a run). When the run's last close position lies more than 5
// beyond k, the positions k + s, k + 2s, ... up to it (up to n - 1 when it is 13 or more) are capped to
// levels[k] x 0.55^m (0.3025^m for s = 2), m the position's step count from k, and the next k follows.
void DLDampFlatHarmonicRuns(float* levels, uint32_t n);
