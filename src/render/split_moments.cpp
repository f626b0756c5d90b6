// Moments of a weighted split (see split_moments.h).
#include "render/split_moments.h"

namespace {

// Weighted mean index of values[from .. to), or kSplitMeanOfNothing.
double WeightedMean(const double* values, int32_t from, int32_t to) {
    double weight = 0.0;
    double moment = 0.0;
    for (int32_t i = from; i < to; ++i) {
        weight += values[i];
        moment += values[i] * i;
    }
    // The test is on the summed weight, so an empty range takes the placeholder too. Weights 1 and
    // 3 at indices 4 and 5 give 19 / 4 = 4.75.
    return weight != 0.0 ? moment / weight : kSplitMeanOfNothing;
}

double WeightedSpread(const double* values, int32_t from, int32_t to, double mean) {
    double spread = 0.0;
    // Each term carries its weight as a factor, so an empty or all-zero range contributes 0 even
    // when mean is kSplitMeanOfNothing.
    for (int32_t i = from; i < to; ++i) spread += values[i] * (i - mean) * (i - mean);
    return spread;
}

}  // namespace

double SplitMoments(const double* values, int32_t a, int32_t b, int32_t c, double* firstMean, double* secondMean) {
    const double first = WeightedMean(values, a, b);
    const double second = WeightedMean(values, b, c);
    if (firstMean != nullptr) *firstMean = first;
    if (secondMean != nullptr) *secondMean = second;
    return WeightedSpread(values, a, b, first) + WeightedSpread(values, b, c, second);
}
