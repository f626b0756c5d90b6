// The fundamental search's fitting functions: a harmonic-weighted fundamental that counts the strong
// harmonics, and a least-squares inharmonicity fit that recovers a stiff string's B, refuses series
// with too few strong harmonics and, when constrained, implausible values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "document/harmonics/fundamental_fit.h"

namespace {

// Harmonics 1..8 of a stiff string: f(n) = n f0 (1 + B (n^2 - 1)), all at one amplitude.
void StiffString(float f0, float b, float amplitude, float* frequencies, float* amplitudes) {
    // At n = 1 the B term is zero, so the first harmonic is exactly f0, and the stretch grows with
    // n squared. With f0 = 200 and B = 1e-4, n = 8 gives 1600 * (1 + 0.0063) = 1610.08.
    for (int n = 1; n <= 8; ++n) {
        frequencies[n - 1] = n * f0 * (1.0f + b * (n * n - 1.0f));
        amplitudes[n - 1] = amplitude;
    }
}

}  // namespace

TEST(HarmonicWeightedFundamental, CountsTheStrongHarmonics) {
    // The five entries left out are zero in both arrays and carry no weight. The others divide by
    // their harmonic number to the same 200 Hz: 200 / 1, 400 / 2, 600 / 3.
    const float frequencies[8] = {200, 400, 600};
    const float strong[8] = {20000, 20000, 20000};
    int32_t count = -1;
    EXPECT_FLOAT_EQ(HarmonicWeightedFundamental(frequencies, strong, &count), 200.0f);
    EXPECT_EQ(count, 3) << "three strong harmonics were not counted";

    const float weak[8] = {2, 4, 0};
    // Harmonic 2 stands for 402 / 2 = 201, so the amplitude-weighted mean is (400 + 804) / 6,
    // about 200.67. The 999 at harmonic 3 has amplitude 0 and must not pull the result.
    const float spread[8] = {200, 402, 999};
    EXPECT_FLOAT_EQ(HarmonicWeightedFundamental(spread, weak, &count), (2 * 200.0f + 4 * 201.0f) / 6.0f)
        << "weak harmonics should still give their weighted mean";
    EXPECT_EQ(count, 0) << "weak harmonics were counted as strong";

    // Here the weights sum to zero, and the result has to be 0 rather than a division by that sum.
    // The null pointer shows that the count is optional.
    const float silent[8] = {};
    EXPECT_EQ(HarmonicWeightedFundamental(frequencies, silent, nullptr), 0.0f) << "silence has a fundamental";
}

TEST(InharmonicityFit, RecoversAStiffStringWithAndWithoutAGivenFundamental) {
    struct Row { const char* name; float given; };
    const Row kRows[] = {{"fundamental fitted", 0.0f}, {"fundamental given", 200.0f}};
    float frequencies[8];
    float amplitudes[8];
    StiffString(200.0f, 1e-4f, 20000.0f, frequencies, amplitudes);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // One pointer carries the fundamental in and out: 0 asks the fit to find it, while 200 is
        // taken as given. It is set again for each row because a call can write to it.
        float fundamental = row.given;
        const float b = InharmonicityFit(&fundamental, frequencies, amplitudes, true);
        EXPECT_NEAR(b, 1e-4f, 1e-6f) << "B was not recovered";
        EXPECT_NEAR(fundamental, 200.0f, 0.01f) << "the fundamental is wrong";
    }
}

TEST(InharmonicityFit, RefusesTooFewHarmonicsAndImplausibleValues) {
    float frequencies[8];
    float amplitudes[8];
    StiffString(200.0f, 1e-4f, 20000.0f, frequencies, amplitudes);
    // Three strong harmonics are left, too few at 200 Hz; a row of the last test names three as
    // enough above 650 Hz.
    for (int n = 4; n <= 8; ++n) amplitudes[n - 1] = 0.0f;
    float fundamental = 0.0f;
    EXPECT_EQ(InharmonicityFit(&fundamental, frequencies, amplitudes, true), 0.0f)
        << "three harmonics at 200 Hz fitted";
    // The stretched harmonics 2 and 3 divide down to 200.06 and 200.16, so the value handed back
    // lies a little above 200 and replaces the 0 passed in.
    EXPECT_NEAR(fundamental, HarmonicWeightedFundamental(frequencies, amplitudes, nullptr), 1e-3f)
        << "a failed fit should hand back the weighted fundamental";

    StiffString(100.0f, 1e-3f, 20000.0f, frequencies, amplitudes);  // ceiling at 100 Hz is 4e-4
    fundamental = 100.0f;
    EXPECT_EQ(InharmonicityFit(&fundamental, frequencies, amplitudes, true), 0.0f) << "B above the ceiling was kept";
    EXPECT_EQ(fundamental, 100.0f) << "a given fundamental was changed";
    EXPECT_NEAR(InharmonicityFit(&fundamental, frequencies, amplitudes, false), 1e-3f, 1e-5f)
        << "without the constraint the fit should stand";

    StiffString(300.0f, 0.0f, 20000.0f, frequencies, amplitudes);
    fundamental = 0.0f;
    EXPECT_EQ(InharmonicityFit(&fundamental, frequencies, amplitudes, true), 0.0f) << "a harmonic series has B";
    EXPECT_NEAR(fundamental, 300.0f, 0.01f);
}

TEST(InharmonicityFit, FromAWeightedFundamentalWorkedOutBeforeGivesTheSameFit) {
    // The candidate search works the weighted fundamental out once per seed set and fits from it; each
    // row's fit must be InharmonicityFit's bit for bit, the failed ones' handed-back fundamental too.
    struct Row {
        const char* name;
        float f0, b, amplitude;
        int harmonics;  // the rest silent
        float given;
    };
    const Row kRows[] = {
        {"a stiff string fitted", 200.0f, 1e-4f, 20000.0f, 8, 0.0f},
        {"a stiff string at a given fundamental", 200.0f, 1e-4f, 20000.0f, 8, 199.5f},
        {"too few strong harmonics", 200.0f, 1e-4f, 20000.0f, 3, 0.0f},
        {"only weak harmonics (none counted)", 180.0f, 1e-4f, 2.0f, 8, 0.0f},
        {"high and few: three suffice above 650 Hz", 700.0f, 2e-5f, 20000.0f, 3, 0.0f},
        {"a harmonic series", 300.0f, 0.0f, 20000.0f, 8, 0.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        float frequencies[8];
        float amplitudes[8];
        StiffString(row.f0, row.b, row.amplitude, frequencies, amplitudes);
        for (int n = row.harmonics + 1; n <= 8; ++n) amplitudes[n - 1] = 0.0f;
        int32_t used = -1;
        const float weighted = HarmonicWeightedFundamental(frequencies, amplitudes, &used);
        // Both calls can write the fundamental back, so each gets its own copy; otherwise the
        // second would start from the first one's result.
        float once = row.given;
        float fromWeighted = row.given;
        const float b = InharmonicityFit(&once, frequencies, amplitudes, true);
        const float bFromWeighted = InharmonicityFitWeighted(weighted, used, &fromWeighted, frequencies, amplitudes, true);
        // Bit patterns are a stricter test than float equality: 0.0 and -0.0 are equal as floats
        // but differ here.
        EXPECT_EQ(std::bit_cast<uint32_t>(bFromWeighted), std::bit_cast<uint32_t>(b)) << "B differs";
        EXPECT_EQ(std::bit_cast<uint32_t>(fromWeighted), std::bit_cast<uint32_t>(once)) << "the fundamental differs";
    }
}
