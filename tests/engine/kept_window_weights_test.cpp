// Kept window weights: the pass that reads them against the windowed sums worked out one sample at a time
// (one, two and three signals, every length up to a few groups of four and a start off the groups), and
// the kept windows found by their range's shape only, given up for a new window table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/kept_window_weights.h"

namespace {

// The pass over [from, to) one sample after the other, as a pass stepping through the table sums it.
template <uint32_t N>
void SampleBySample(const std::vector<float>* x, std::vector<float>* copy, uint32_t from, uint32_t to,
                    const std::vector<float>& weights, double* energy) {
    for (uint32_t i = from; i < to; ++i) {
        const double w = weights[i - from];
        for (uint32_t k = 0; k < N; ++k) {
            copy[k][i] = static_cast<float>(w * x[k][i]);
            energy[k] += static_cast<double>(x[k][i]) * x[k][i] * w;
        }
    }
}

template <uint32_t N>
void CheckPass(std::mt19937& random) {
    std::uniform_real_distribution<float> sample(-30000.0f, 30000.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    constexpr uint32_t kRoom = 24;
    std::vector<float> x[N];
    for (std::vector<float>& signal : x) {
        signal.resize(kRoom);
        for (float& v : signal) v = sample(random);
        // Values whose squares or products fall far under a float's range, and a zero.
        signal[3] = 1e-30f;
        signal[4] = -3e-41f;
        signal[5] = 0.0f;
    }
    for (uint32_t from = 0; from < 3; ++from) {
        for (uint32_t to = from; to <= from + 13; ++to) {
            SCOPED_TRACE(testing::Message() << N << " signals, samples " << from << " to " << to);
            std::vector<float> weights(to - from);
            for (float& w : weights) w = weight(random);
            if (!weights.empty()) weights[0] = 1e-38f;
            std::vector<float> expected[N];
            std::vector<float> copy[N];
            double expectedEnergy[N];
            double energy[N];
            const float* signals[N];
            float* copies[N];
            for (uint32_t k = 0; k < N; ++k) {
                expected[k].assign(kRoom, -1.0f);
                copy[k].assign(kRoom, -1.0f);
                // A sum already begun, as a pass over the second half of a range finds it.
                expectedEnergy[k] = energy[k] = 1234.5 * (k + 1);
                signals[k] = x[k].data();
                copies[k] = copy[k].data();
            }
            SampleBySample<N>(x, expected, from, to, weights, expectedEnergy);
            DLKeptWeightsPass<N>(signals, copies, from, to, weights.data(), energy);
            for (uint32_t k = 0; k < N; ++k) {
                EXPECT_EQ(energy[k], expectedEnergy[k]) << "signal " << k;
                EXPECT_EQ(std::memcmp(copy[k].data(), expected[k].data(), kRoom * sizeof(float)), 0)
                    << "signal " << k << ": a windowed sample differs, or one outside the range was written";
            }
        }
    }
}

}  // namespace

TEST(KeptWindowWeights, ThePassGivesTheSumsOfOneSampleAfterTheOther) {
    std::mt19937 random(7);
    CheckPass<1>(random);
    CheckPass<2>(random);
    CheckPass<3>(random);
}

TEST(KeptWindowWeights, AWindowIsFoundByItsLengthAndMiddleAndGivenUpForAnotherTable) {
    std::vector<float> table(64, 0.5f);
    std::vector<float> other(64, 0.25f);
    // The run's window table comes back however the test ends.
    struct TableBack {
        float* const table = DLAnalysisWindowTable;
        const uint32_t length = DLAnalysisWindowLength;
        ~TableBack() {
            DLAnalysisWindowTable = table;
            DLAnalysisWindowLength = length;
        }
    } back;
    DLAnalysisWindowTable = table.data();
    DLAnalysisWindowLength = 64;
    DLKeptWindowWeights kept;
    DLKeptWindowWeights::Window& fresh = kept.Fresh(100, 40);
    fresh.sum = 3.0;
    fresh.values.assign(100, 0.5f);
    const DLKeptWindowWeights::Window* found = kept.Find(100, 40);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sum, 3.0);
    EXPECT_EQ(kept.Find(100, 41), nullptr) << "the middle elsewhere in the range";
    EXPECT_EQ(kept.Find(101, 40), nullptr) << "another length";
    // Sixteen more windows, the first read between them: it stays while the others come and go.
    for (uint32_t n = 1; n <= 16; ++n) {
        kept.Fresh(n, 0).sum = n;
        ASSERT_NE(kept.Find(100, 40), nullptr) << "the window read last was given up after " << n << " more";
    }
    EXPECT_EQ(kept.Find(1, 0), nullptr) << "the window used least of all was kept";
    EXPECT_NE(kept.Find(16, 0), nullptr);
    DLAnalysisWindowTable = other.data();
    EXPECT_EQ(kept.Find(100, 40), nullptr) << "a window kept over another table";
}
