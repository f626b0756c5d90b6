// One block of synthetic audio through the peak extraction and the fundamental selection: a harmonic
// tone, a two-note chord, a panned stereo tone and a tone over a steady 50 Hz hum each give, in every
// frame of the block and its look-ahead, accepted groups at exactly the notes' fundamentals and none
// at the hum; a hum that only sounds early in the block is not taken for steady hum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "synthetic_block_fixture.h"

namespace {

// A note of harmonics 1..count with amplitudes top / n on the given channel group.
void AddNote(std::vector<TestSine>& sines, uint32_t channel, float top, double f0, int count) {
    for (int n = 1; n <= count; ++n) sines.push_back({channel, top / static_cast<float>(n), f0 * n});
}

std::string Describe(const std::vector<DLHarmonicGroup>& groups) {
    std::string text;
    for (const DLHarmonicGroup& g : groups) text += std::to_string(g.frequency) + " Hz; ";
    return text.empty() ? "no group" : text;
}

struct SceneRow {
    const char* name;
    uint32_t channelSlots;
    std::vector<TestSine> sines;
    std::vector<double> fundamentals;  // the notes, ascending
};

std::vector<SceneRow> Scenes() {
    std::vector<SceneRow> rows;
    {
        SceneRow r{"harmonic tone", 1, {}, {220.0}};
        AddNote(r.sines, 0, 6000.0f, 220.0, 6);
        rows.push_back(r);
    }
    {
        SceneRow r{"two-note chord", 1, {}, {196.0, 293.66}};
        AddNote(r.sines, 0, 5000.0f, 196.0, 5);
        AddNote(r.sines, 0, 5000.0f, 293.66, 5);
        rows.push_back(r);
    }
    {
        SceneRow r{"stereo tone panned left", 3, {}, {330.0}};
        AddNote(r.sines, 1, 6000.0f, 330.0, 5);
        AddNote(r.sines, 2, 1500.0f, 330.0, 5);
        rows.push_back(r);
    }
    {
        SceneRow r{"tone over steady 50 Hz hum", 1, {}, {261.63}};
        AddNote(r.sines, 0, 5000.0f, 261.63, 5);
        r.sines.push_back({0, 35.0f, 50.0});
        rows.push_back(r);
    }
    return rows;
}

TEST(SyntheticBlockSelection, EveryFrameAcceptsExactlyTheNotesPlayed) {
    for (const SceneRow& row : Scenes()) {
        SCOPED_TRACE(row.name);
        SyntheticBlock block(4, row.channelSlots);
        block.Fill(row.sines);
        block.FindPeaks();
        block.SelectAll();
        for (int32_t f = block.First(); f < block.End(); ++f) {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            std::vector<DLHarmonicGroup> groups = block.Groups(f);
            std::sort(groups.begin(), groups.end(),
                      [](const DLHarmonicGroup& a, const DLHarmonicGroup& b) { return a.frequency < b.frequency; });
            ASSERT_EQ(groups.size(), row.fundamentals.size())
                << "the frame's notes were not found one group each: " << Describe(groups);
            for (size_t i = 0; i < groups.size(); ++i) {
                const double cents = 1200.0 * std::log2(groups[i].frequency / row.fundamentals[i]);
                EXPECT_LT(std::fabs(cents), 10.0) << "a note's fundamental is off by " << cents << " cents";
                EXPECT_EQ(groups[i].kind, 1) << "an accepted note is not a harmonic group";
                EXPECT_EQ(groups[i].origin, 2) << "a note of its own was not taken as new";
            }
        }
    }
}

// The frames' peaks within 5 Hz of 50 Hz, after the peak extraction.
int32_t HumPeaks(SyntheticBlock& block, int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t f = from; f < to; ++f) {
        for (const DLSpectralPeak& p : block.Peaks(f)) n += std::fabs(p.frequency - 50.0f) < 5.0f ? 1 : 0;
    }
    return n;
}

TEST(SyntheticBlockSelection, SteadyHumIsRemovedButHumEarlyInTheBlockIsKept) {
    {
        SyntheticBlock block(4, 1);
        std::vector<TestSine> sines;
        AddNote(sines, 0, 5000.0f, 261.63, 5);
        sines.push_back({0, 35.0f, 50.0});
        block.Fill(sines);
        block.FindPeaks();
        EXPECT_EQ(HumPeaks(block, block.First(), block.End()), 0) << "a steady 50 Hz hum was left in the peaks";
    }
    {
        SyntheticBlock block(4, 1);
        std::vector<TestSine> sines;
        AddNote(sines, 0, 5000.0f, 261.63, 5);
        block.Fill(sines);
        // The hum sounds over the first 12 frames only: its level centre lies in the block's first third.
        float* input = block.state()->bandSignals[0].slots[0];
        const uint32_t frameSize = block.run().frameSize();
        const uint32_t until = (block.state()->firstFrame + 12) * frameSize;
        for (uint32_t n = 0; n < until; ++n) {
            input[n] += 35.0f * static_cast<float>(std::sin(2.0 * M_PI * 50.0 * n / 44100.0));
        }
        DLSplitIntoBands(block.state());
        block.FindPeaks();
        EXPECT_GT(HumPeaks(block, block.First(), block.First() + 6), 0)
            << "hum heard only early in the block was removed as steady hum";
    }
}

}  // namespace
