// Shaping of a candidate's harmonic series: the neighbour cap, the masking weights, isolated spikes,
// suppression of whole multiples of a strong harmonic (up to the top of the masked range), the spectrum
// wrapper and the envelope limit.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/harmonic_model_weights.h"
#include "engine/analysis/harmonic_series_shaping.h"

namespace {

constexpr float kUnwritten = -7.0f;

class HarmonicSeriesShaping : public ::testing::Test {
protected:
    DLRunSettings run{};  // no mode flags
};

TEST_F(HarmonicSeriesShaping, NeighbourCapCutsAnIsolatedHarmonicToItsNeighbours) {
    // An odd index is capped by the neighbour each side, an even one by two each side, the first
    // entry never; near the end of the series only the neighbours that exist count.
    const struct {
        const char* what;
        std::vector<float> x;
        std::vector<float> capped;
    } rows[] = {
        {"a lone spike at index 1", {1, 10, 1, 1}, {1, 1, 1, 1}},
        {"two entries", {3, 8}, {3, 3}},
        {"three entries", {5, 9, 7}, {5, 7, 7}},
        {"the last index even, with nothing above it", {4, 6, 9, 2, 8, 3, 50}, {4, 6, 8, 2, 8, 3, 8}},
        {"the last index odd, with nothing above it", {4, 6, 9, 2, 30, 40}, {4, 6, 9, 2, 30, 30}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t n = static_cast<int32_t>(row.x.size());
        std::vector<float> out(row.x.size() + 1, kUnwritten);
        DLCapIsolatedHarmonics(row.x.data(), out.data(), n);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(out[i], row.capped[i]) << "harmonic index " << i;
        EXPECT_EQ(out[n], kUnwritten) << "an entry past the series was written";
    }
}

TEST_F(HarmonicSeriesShaping, MaskingWeightRowsStartAboveTheirLowEdge) {
    struct Row { int32_t n; uint32_t flags; float f; float weight; };
    const Row rows[] = {
        {4, 0, 100.0f, 0.36602542f}, {4, 0, 120.0f, 0.29f}, {4, 0, 300.0f, 0.25f}, {5, 0, 320.0f, 0.29f},
        {7, 0, 200.0f, 0.25f},       {7, 0, 249.0f, 0.29f}, {8, 0, 70.0f, 0.36602542f}, {9, 0, 100.0f, 0.2f},
        {10, 0, 99.0f, 0.2f},        {12, 0, 99.0f, 0.18301271f}, {4, 1, 120.0f, 0.33333334f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "index " << r.n << " flags " << r.flags << " at " << r.f << " Hz");
        EXPECT_FLOAT_EQ(DLHarmonicModelWeight(r.n, 2, r.flags, r.f), r.weight) << "masking slope per step";
    }
}

TEST_F(HarmonicSeriesShaping, ThresholdWeightIsLowerOnlyBetween250And500HzOutsideTheModes) {
    EXPECT_FLOAT_EQ(DLFrequencyWeight(run, 250.0f), 1.0f) << "250 Hz itself is outside the halved range";
    EXPECT_FLOAT_EQ(DLFrequencyWeight(run, 300.0f), 0.5f) << "between 250 and 450 Hz the threshold is halved";
    EXPECT_FLOAT_EQ(DLFrequencyWeight(run, 450.0f), 0.7f) << "from 450 to 500 Hz the weight is 0.7";
    run.modeLow = 1;
    EXPECT_FLOAT_EQ(DLFrequencyWeight(run, 300.0f), 1.0f) << "in low mode the weight is always 1";
}

TEST_F(HarmonicSeriesShaping, EdgeCasesOfTheShaping) {
    // A single entry: only y[0] is written.
    {
        const float x[2] = {5.0f, 9.0f};
        float y[2] = {kUnwritten, kUnwritten};
        DLPickPeaks(run, x, y, 1, 0, 200.0f);
        EXPECT_FLOAT_EQ(y[0], 5.0f) << "the first entry is always copied";
        EXPECT_FLOAT_EQ(y[1], kUnwritten) << "nothing beyond the one entry is written";
    }
    // An all-zero series: the spectrum wrapper clears the output.
    {
        const float x[6] = {};
        float y[6] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten};
        DLSpectrumPickPeaks(run, x, y, 6, 200.0f);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(y[i], 0.0f) << "an all-zero series gives zeros, index " << i;
    }
    // The wrapper zeroes everything after the last positive entry.
    {
        const float x[6] = {100.0f, 60.0f, 30.0f, 0.0f, 0.0f, 0.0f};
        float y[6] = {kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten, kUnwritten};
        DLSpectrumPickPeaks(run, x, y, 6, 200.0f);
        EXPECT_FLOAT_EQ(y[0], 100.0f) << "the fundamental is kept";
        for (int i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(y[i], 0.0f) << "silent tail stays silent, index " << i;
    }
    // A lone spike with silent neighbours gets no support.
    for (uint32_t wide = 0; wide < 2; ++wide) {
        std::vector<float> x(8, 0.0f);
        x[0] = 0.0f;
        x[3] = 1000.0f;
        std::vector<float> y(8, kUnwritten);
        DLPickPeaks(run, x.data(), y.data(), 8, wide, 200.0f);
        EXPECT_FLOAT_EQ(y[3], 0.0f) << "an isolated spike is cut to 0 (wide " << wide << ")";
    }
    // The envelope limit with a silent fundamental silences the rest.
    {
        const float x[5] = {0.0f, 5.0f, 7.0f, 3.0f, 9.0f};
        float y[5] = {};
        DLHarmonicEnvelopeLimit(x, y, 5);
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(y[i], 0.0f) << "silent fundamental, index " << i;
    }
}

// Harmonic 3 (index 2) strong; harmonic 6 (index 5) is a local maximum with some support of its own.
std::vector<float> SeriesWithMultiple(float third) {
    return {100.0f, 0.0f, third, 0.0f, 10.0f, 40.0f, 10.0f, 0.0f};
}

TEST_F(HarmonicSeriesShaping, AWholeMultipleOfAStrongHarmonicIsSuppressedInNarrowMode) {
    std::vector<float> y(8, 0.0f);
    const std::vector<float> alone = SeriesWithMultiple(0.0f);
    DLPickPeaks(run, alone.data(), y.data(), 8, 0, 200.0f);
    EXPECT_NEAR(y[5], 20.0f, 1e-3f) << "without a strong third harmonic the sixth keeps its neighbours' support";

    const std::vector<float> withThird = SeriesWithMultiple(50.0f);
    DLPickPeaks(run, withThird.data(), y.data(), 8, 0, 200.0f);
    EXPECT_LE(y[5], 10.0f) << "the sixth harmonic, a multiple of a strong third, falls back to its neighbour cap";

    DLPickPeaks(run, alone.data(), y.data(), 8, 1, 200.0f);
    EXPECT_LE(y[5], 10.0f) << "wide masking supports only indexes 2 and 3";
}

// The last harmonic the narrow masking reaches (index 23, harmonic 24) is the double of harmonic 12: a
// supported twelfth (index 11, held up by its neighbours) suppresses it as well.
TEST_F(HarmonicSeriesShaping, TheDoubleOfAStrongHarmonicAtTheTopOfTheMaskedRangeIsSuppressed) {
    std::vector<float> x(28, 0.0f);
    x[0] = 100.0f;
    x[22] = 10.0f;
    x[23] = 40.0f;
    x[24] = 10.0f;
    for (const int i : {9, 10, 12, 13}) x[i] = 30.0f;
    std::vector<float> y(28, 0.0f);
    DLPickPeaks(run, x.data(), y.data(), 28, 0, 100.0f);
    EXPECT_GT(y[23], 12.0f) << "without a strong twelfth harmonic the 24th keeps its neighbours' support";

    x[11] = 50.0f;
    DLPickPeaks(run, x.data(), y.data(), 28, 0, 100.0f);
    EXPECT_GT(y[11], 30.0f) << "the twelfth harmonic lost its neighbours' support";
    EXPECT_LE(y[23], 10.0f) << "the 24th harmonic, the double of a strong twelfth, kept its support";
}

TEST_F(HarmonicSeriesShaping, EnvelopeLimitHoldsEvenUnderTheFundamentalAndOddUnderFourTimesIt) {
    const float x[4] = {10.0f, 100.0f, 100.0f, 100.0f};
    float y[4] = {};
    DLHarmonicEnvelopeLimit(x, y, 4);
    EXPECT_FLOAT_EQ(y[0], 10.0f) << "the fundamental is kept";
    EXPECT_FLOAT_EQ(y[1], 25.0f) << "odd index: mean of min(10, 40) and min(100, 40)";
    EXPECT_FLOAT_EQ(y[2], 10.0f) << "even index: never above the fundamental";
    EXPECT_FLOAT_EQ(y[3], 40.0f) << "last odd index: never above four times the fundamental";
}

}  // namespace
