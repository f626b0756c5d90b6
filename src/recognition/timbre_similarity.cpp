// The similarity of two timbre descriptions (see timbre_similarity.h).
#include "recognition/timbre_similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/timbre_description.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Reference harmonics tried for the amplitude ratio, and harmonics compared.
constexpr uint32_t kReferenceHarmonics = 6;
constexpr uint32_t kComparedHarmonics = 16;
// A harmonic this far below the stored maximum, and absent from the query, is left out.
constexpr float kSilenceDb = 50.0f;
// The headroom of the score's denominator.
constexpr float kSumHeadroom = 1.2f;

float AmplitudeAt(const TimbreDescription& d, uint32_t k) { return k < d.count ? d.amplitude[k] : 0.0f; }

float HarmonicWeight(uint32_t k) { return k < 8 ? 1.0f : 1.0f / static_cast<float>(k - 6); }

}  // namespace

float PitchDistanceWeight(float d) {
    if (d <= 1.0f) return 1.0f - d / 100.0f;
    if (d <= 3.0f) return 0.99f - (d - 1.0f) / 22.0f;
    if (d <= 4.0f) return 0.9f - (d - 3.0f) / 12.0f;
    return 0.0f;
}

float TimbreSimilarity(const TimbreDescription& query, const TimbreDescription& stored, float querySum) {
    const uint32_t countQ = std::min<uint32_t>(query.count, kTimbreHarmonicLimit);
    const uint32_t countS = std::min<uint32_t>(stored.count, kTimbreHarmonicLimit);
    float largest = 0.0f;
    for (uint32_t k = 0; k < countS; ++k) largest = std::max(largest, stored.amplitude[k]);
    const float floorDb = AmplitudeToDb(largest) - kSilenceDb;
    auto silent = [&](uint32_t k) { return AmplitudeAt(query, k) == 0.0f && AmplitudeToDb(AmplitudeAt(stored, k)) < floorDb; };

    // Amplitude distance: the smallest over the reference harmonics of the weighted differences
    // after scaling the stored description to the query at the reference.
    float distance = -1.0f;
    const uint32_t compared = std::min(kComparedHarmonics, std::max(countQ, countS));
    for (uint32_t j = 0; j < std::min(kReferenceHarmonics, countQ); ++j) {
        if (silent(j) || j >= countS || query.amplitude[j] == 0.0f || stored.amplitude[j] == 0.0f) continue;
        const float ratio = query.amplitude[j] / stored.amplitude[j];
        float sum = 0.0f;
        for (uint32_t k = 0; k < compared; ++k) {
            if (silent(k)) continue;
            float difference = 0.0f;
            if (k >= countS) {
                difference = AmplitudeAt(query, k);
            } else if (k < countQ) {
                difference = std::fabs(query.amplitude[k] - ratio * stored.amplitude[k]);
            } else {
                difference = ratio * stored.amplitude[k];
            }
            sum += HarmonicWeight(k) * difference;
        }
        if (distance < 0.0f || sum < distance) distance = sum;
    }

    // Phase distance: amplitude-weighted mean of the wrapped phase differences, in periods.
    double phaseSum = 0.0;
    double phaseWeights = 0.0;
    for (uint32_t k = 0; k < std::min(countQ, countS); ++k) {
        if (query.amplitude[k] == 0.0f || stored.amplitude[k] == 0.0f) continue;
        const double period = kTwoPi / (k + 1);
        const double weight = std::max(query.amplitude[k], stored.amplitude[k]);
        const double difference = WrapPositive(query.phase[k] - stored.phase[k] + period / 2.0, period) - period / 2.0;
        phaseSum += std::fabs(difference) / period * weight;
        phaseWeights += weight;
    }
    const float phaseDistance = phaseWeights > 0.0 ? static_cast<float>(phaseSum / phaseWeights) : 0.0f;

    const float headroom = kSumHeadroom * querySum;
    const float noteDistance = static_cast<float>(std::abs(int32_t{query.note} - int32_t{stored.note}));
    return (headroom - distance * (phaseDistance + 1.0f)) / headroom * PitchDistanceWeight(noteDistance);
}
