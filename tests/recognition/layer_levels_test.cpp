// Layer levels turned into gains and loudness factors: silence at -30 dB and below, unity at 0, the
// quarter-decibel table steps with their rounding, and the clamped top of the table.
#include <gtest/gtest.h>

#include <cmath>

#include "document/tracks/layer_levels.h"

TEST(LayerLevels, GainFollowsTheQuarterDecibelTable) {
    struct Row {
        const char* name;
        // In steps of 1/128 dB: -3840 / 128 = -30 dB, and one table step of 0.25 dB is 32.
        int32_t level;
        double gain;
    };
    // The rows at -3840 and -3839 mark the jump from silence to the lowest entry. Level -16 lies
    // halfway between two entries and goes to the upper one.
    const Row kRows[] = {
        {"-30 dB is silence", -3840, 0.0},
        {"below -30 dB is silence", -5000, 0.0},
        {"just above -30 dB takes the -30 dB entry", -3839, std::pow(10.0, -30.0 / 20.0)},
        {"unity", 0, 1.0},
        {"-0.25 dB", -32, std::pow(10.0, -0.25 / 20.0)},
        {"-0.125 dB rounds to the 0 dB entry", -16, 1.0},
        {"+6 dB", 768, std::pow(10.0, 6.0 / 20.0)},
        {"+100 dB is the ceiling", 12800, 100000.0},
        {"+200 dB is clamped to the ceiling", 25600, 100000.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const double gain = LayerLevelToGain(row.level);
        // The tolerance is relative to the expected gain, so it is zero for silence, which must be
        // exact.
        EXPECT_NEAR(gain, row.gain, row.gain * 1e-6) << "the layer gain is off by " << gain - row.gain;
    }
}

// The factor is 2 to the power of dB / 10: 12800 is 100 dB, thus 2^10 = 1024. At -30 dB the
// formula would give 0.125, but silence takes over there.
TEST(LayerLevels, LoudnessDoublesEveryTenDecibels) {
    struct Row {
        const char* name;
        int32_t level;
        double loudness;
    };
    const Row kRows[] = {
        {"-30 dB is silence", -3840, 0.0},
        {"unity", 0, 1.0},
        {"+10 dB doubles", 1280, 2.0},
        {"-10 dB halves", -1280, 0.5},
        {"+100 dB is the ceiling", 12800, 1024.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const double loudness = LayerLevelToLoudness(row.level);
        EXPECT_NEAR(loudness, row.loudness, row.loudness * 1e-6) << "the loudness is off by " << loudness - row.loudness;
    }
}
