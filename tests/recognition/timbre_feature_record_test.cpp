// Timbre feature records: the weights table, the capped weighted distance, the per-component
// distances (the per-harmonic sum among them), which values count as present, and the diagnostic
// colour's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "recognition/timbre_feature_record.h"

TEST(TimbreFeatureRecords, WeightsFollowTheirTable) {
    // Position in this table is the component index: entry 1 is 400, entry 9 is 8, entry 28 is 20.
    // The 31 entries cover indices 0 to 30, so inserting one shifts each weight after it.
    const float kWeights[] = {0.5f, 400.0f, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f, 2.0f, 1.0f, 8.0f, 1.0f, 1.0f, 1.0f,
                              0.2f, 0.2f,   0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f,
                              0.1f, 1.0f,   20.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < std::size(kWeights); ++i) {
        EXPECT_FLOAT_EQ(TimbreFeatureWeight(i), kWeights[i]) << "feature " << i << " has the wrong weight";
    }
}

TEST(TimbreFeatureRecords, DistancesCapEachFeatureAndSumTheHarmonics) {
    TimbreFeatureRecord a = {};
    TimbreFeatureRecord b = {};
    EXPECT_FLOAT_EQ(TimbreFeatureDistance(a, b), 0.0f) << "equal records are apart";
    a.features[1][0] = 3.0f;   // weight 400, difference capped at 1
    a.features[9][0] = 0.5f;   // weight 8
    a.features[9][1] = 50.0f;  // second values are never compared
    a.harmonics[0][0] = 2.0f;
    a.harmonics[0][47] = -1.5f;
    a.harmonics[1][3] = 9.0f;  // nor is the second per-harmonic array
    // Component 1 gives 400 * min(3, 1) = 400 and component 9 gives 8 * 0.5 = 4. The sum is
    // divided by 28, the number of feature pairs, not by the sum of the weights. The per-harmonic
    // differences set above add nothing here.
    EXPECT_FLOAT_EQ(TimbreFeatureDistance(a, b), (400.0f + 4.0f) / 28.0f) << "the weighted, capped distance";
    struct Case {
        uint32_t component;
        float distance;
    };
    // Component distances are neither weighted nor capped, so component 1 gives the full 3.
    // Component 29 sums absolute differences over the first per-harmonic array, |2| + |-1.5| =
    // 3.5; without the absolute values it would be 0.5.
    const Case kCases[] = {{1, 3.0f}, {9, 0.5f}, {10, 0.0f}, {28, 0.0f}, {29, 3.5f}, {30, 0.0f}};
    for (const Case& c : kCases) {
        EXPECT_FLOAT_EQ(TimbreFeatureComponentDistance(a, b, c.component), c.distance)
            << "component " << c.component << " distance";
    }
}

TEST(TimbreFeatureRecords, PresenceLooksAtTheFirstRecordsHarmonicsAndTheSecondsLeadingValues) {
    TimbreFeatureRecord empty = {};
    EXPECT_FALSE(TimbreFeaturesPresent(empty, empty)) << "empty records hold features";
    TimbreFeatureRecord a = {};
    a.harmonics[1][47] = 1.0f;
    EXPECT_TRUE(TimbreFeaturesPresent(a, empty)) << "the first record's last per-harmonic value was missed";
    // Clearing the record first matters: the harmonic set above would make it count as present
    // whatever its features hold.
    a = {};
    a.features[0][0] = 1.0f;
    EXPECT_FALSE(TimbreFeaturesPresent(a, empty)) << "the first record's features must not count";
    TimbreFeatureRecord b = {};
    b.features[27][1] = 1.0f;
    EXPECT_TRUE(TimbreFeaturesPresent(empty, b)) << "the second record's last feature pair was missed";
    b = {};
    b.harmonics[0][1] = 1.0f;
    EXPECT_TRUE(TimbreFeaturesPresent(empty, b)) << "the second record's second per-harmonic value was missed";
    b = {};
    // The 28 feature pairs are 56 values, so the first 58 end with harmonics[0][1], and this is
    // the 59th.
    b.harmonics[0][2] = 1.0f;
    EXPECT_FALSE(TimbreFeaturesPresent(empty, b)) << "a value past the second record's first 58 counted";
}

TEST(TimbreFeatureRecords, TheColourStaysBetween48And255) {
    TimbreFeatureRecord r = {};
    // Each channel reads a feature of its own, so one record can show a value in range, one above
    // 255 and one below 48.
    r.features[9][0] = 0.5f;     // red (0.35 * 500 = 175)
    r.features[10][0] = -10.0f;  // green (500, limited)
    r.features[2][0] = 1.0f;     // blue (4, raised)
    const RGBColor colour = TimbreFeatureColour(r);
    EXPECT_EQ(RGBColorRed8(colour), 175) << "red";
    EXPECT_EQ(RGBColorGreen8(colour), 255) << "green above the top";
    EXPECT_EQ(RGBColorBlue8(colour), 48) << "blue below the bottom";
}
