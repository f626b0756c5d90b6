// Timbre feature records and the routines that weigh, compare and colour them: 28 features, each a
// pair of values of which the first is compared, and two per-harmonic arrays of 48 values of which
// the first is compared. Nothing in the application builds such records yet. Relies on
// platform/rgb_color.h. No state; any thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

constexpr uint32_t kTimbreFeatureCount = 28;
constexpr uint32_t kTimbreFeatureHarmonics = 48;

struct TimbreFeatureRecord {
    float features[kTimbreFeatureCount][2];       // feature i is features[i][0]
    float harmonics[2][kTimbreFeatureHarmonics];  // the compared values are harmonics[0]
};

// The weight of feature i (0..28; 1 for any larger i).
float TimbreFeatureWeight(uint32_t i);

// The weighted mean of the feature differences, each capped at 1.
float TimbreFeatureDistance(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b);

// One component's distance: |a_i - b_i| (uncapped) for a feature, 0 for i = 28, the summed
// per-harmonic differences for i = 29, 0 for any larger i.
float TimbreFeatureComponentDistance(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b, uint32_t i);

// Whether a holds any non-zero per-harmonic value, or b any non-zero value among its first 58 (the 28
// feature pairs and its first two per-harmonic values).
bool TimbreFeaturesPresent(const TimbreFeatureRecord& a, const TimbreFeatureRecord& b);

// A diagnostic colour of a record: red from feature 9, green from feature 10, blue from feature 2,
// each limited to 48..255.
RGBColor TimbreFeatureColour(const TimbreFeatureRecord& r);
