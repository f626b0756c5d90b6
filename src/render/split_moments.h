// Moments of a weighted split: how well one cut at b divides a run of weights [a, c) into two compact
// groups, each measured about its own weighted mean position. Pure arithmetic; any thread.
#pragma once

#include <cstdint>

// The mean position of a range whose weights add up to nothing.
constexpr double kSplitMeanOfNothing = 65536.0;

// For weights values[a .. c) split at b: *firstMean and *secondMean (may be null) receive the weighted
// mean index of [a, b) and of [b, c) (kSplitMeanOfNothing for a range of zero weight); returns the sum
// over both ranges of each weight times its squared distance from its range's mean.
double SplitMoments(const double* values, int32_t a, int32_t b, int32_t c, double* firstMean, double* secondMean);
