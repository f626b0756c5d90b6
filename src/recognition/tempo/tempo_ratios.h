// The interval records and ratio arithmetic of the tempo finder, which the note cursor shares: an
// interval cluster or beat hypothesis (TempoInterval), the simple ratios intervals are judged against
// (BeatRatioSet), the distance of a ratio from the nearest simple one, and a ratio set on a grid of
// quarters. Plain computation; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "recognition/tempo/tempo_state.h"

// One interval cluster or beat hypothesis.
struct TempoInterval {
    double length = 0.0;          // seconds
    uint32_t count = 0;           // intervals merged into it
    double score = 0.0;           // summed ratio distances; smaller is better
    uint32_t scoreCount = 0;      // terms summed into score
    double orderWeight = 0.0;     // (k + 1) / n once the clusters are sorted by score
    double candidateScore = 0.0;  // a hypothesis's combined score in history mode
};

// The simple ratios, ascending: 1, 1.5, 2, 4; in compound metre 1, 1.5, 2, 3.
std::vector<double> BeatRatioSet(const TempoTimeSig& timeSig);

// The distance from x to the nearest ratio of the set: the set is walked upwards while its entries come
// closer; when all of it was walked, twice its last entry is tried too (7.0 in the simple set: 1.0).
double NearestRatioDistance(const std::vector<double>& set, double x);

// a.length / b.length (0 when b.length <= 0) on a grid of quarters: halves always, odd quarters only
// within 0.1 of the ratio (else one step towards it); a ratio below 1 is set as the inverse of its
// inverse's (0.6 s to 0.5 s: 1.25; 0.68 s to 0.5 s: 1.5; 0.25 s to 0.5 s: 0.5).
double QuantisedRatio(const TempoInterval& a, const TempoInterval& b);
