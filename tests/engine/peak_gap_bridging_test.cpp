// Gap bridging: a partial present two frames apart but missing in the frame between gets a peak there
// at the level-weighted pitch of the two (and the louder level once both passes ran); a peak already
// there is only raised; a full frame gives up its weakest peak only to a louder one; a wider gap, or
// peaks on opposite sides of a stereo source, are not bridged; the previous block's frame is read.
#include <gtest/gtest.h>

#include <cmath>

#include "document/notes/note_body_measurements.h"
#include "engine/analysis/peak_gap_bridging.h"
#include "peak_rows_fixture.h"

namespace {

TEST(PeakGapBridging, AOneFrameGapGetsTheLevelWeightedPitch) {
    PeakRows rows;
    const DLSpectralPeak a = rows.Add(12, 440.0f, 1000.0f);
    const DLSpectralPeak b = rows.Add(14, 446.0f, 3000.0f);
    DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
    const std::vector<DLSpectralPeak> middle = rows.Peaks(13);
    ASSERT_EQ(middle.size(), 1u) << "the gap was not bridged by exactly one peak";
    const float pitch = (a.pitch * a.level + b.pitch * b.level) / (a.level + b.level);
    EXPECT_NEAR(middle[0].pitch, pitch, 1e-4f) << "the bridging pitch is not the level-weighted mean";
    EXPECT_NEAR(middle[0].frequency, static_cast<float>(DLPitchToFrequency(pitch, 440.0)), 1e-3f)
        << "the bridging frequency is not that of its pitch";
    EXPECT_FLOAT_EQ(middle[0].level, 3000.0f) << "the bridge did not take the louder side's level";
    EXPECT_EQ(middle[0].score, 0.0f) << "a bridging peak claims a bin";
    EXPECT_EQ(rows.Count(11) + rows.Count(15), 0) << "frames outside the gap were bridged";
}

TEST(PeakGapBridging, APeakAlreadyInTheGapIsOnlyRaised) {
    PeakRows rows;
    rows.Add(12, 440.0f, 1000.0f);
    rows.Add(13, 441.0f, 200.0f);
    rows.Add(14, 442.0f, 1500.0f);
    DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
    const std::vector<DLSpectralPeak> middle = rows.Peaks(13);
    ASSERT_EQ(middle.size(), 1u) << "a second peak was added beside the continuing one";
    EXPECT_FLOAT_EQ(middle[0].level, 1500.0f) << "the continuing peak was not raised to its neighbour's level";
    EXPECT_FLOAT_EQ(middle[0].frequency, 441.0f) << "the continuing peak was moved";
}

TEST(PeakGapBridging, AFullFrameGivesUpItsWeakestPeakOnlyToALouderOne) {
    const struct {
        const char* name;
        float weakest;
        bool replaced;
    } cases[] = {{"weaker than the partial", 50.0f, true}, {"as loud as the partial", 1000.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeakRows rows;
        rows.Add(12, 440.0f, 1000.0f);
        rows.Add(14, 440.0f, 1000.0f);
        for (uint32_t i = 0; i < kMaxFramePeaks; ++i) {
            rows.Add(13, 2000.0f + 20.0f * static_cast<float>(i), i == 300 ? c.weakest : 5000.0f);
        }
        DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
        ASSERT_EQ(rows.Count(13), kMaxFramePeaks) << "a full frame grew past 512 peaks";
        const DLSpectralPeak slot = rows.Peaks(13)[300];
        EXPECT_EQ(std::fabs(slot.frequency - 440.0f) < 0.01f, c.replaced) << "the weakest peak was handled wrongly";
    }
}

TEST(PeakGapBridging, WiderGapsAndOppositeSidesAreNotBridged) {
    {
        PeakRows rows;
        rows.Add(12, 440.0f, 1000.0f);
        rows.Add(15, 440.0f, 1000.0f);
        DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
        EXPECT_EQ(rows.Count(13) + rows.Count(14), 0) << "a two-frame gap was bridged";
    }
    {
        PeakRows rows(3);
        rows.Add(12, 440.0f, 1000.0f, -30000);
        rows.Add(14, 440.0f, 1000.0f, 30000);
        DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
        EXPECT_EQ(rows.Count(13), 0) << "peaks on opposite sides of the stereo image were bridged";
    }
}

TEST(PeakGapBridging, ThePreviousBlocksLastFrameBridgesIntoTheFirst) {
    PeakRows rows;
    rows.Add(PeakRows::kFirst - 1, 300.0f, 800.0f);
    rows.Add(PeakRows::kFirst + 1, 300.0f, 800.0f);
    DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
    EXPECT_EQ(rows.Count(PeakRows::kFirst), 1) << "the gap after the previous block's frame was not bridged";
    EXPECT_EQ(rows.state()->previousPeakCount, 1u) << "the previous block's list was written to";
}

}  // namespace

// A bridge added to the middle frame is the continuation the frame's next peaks find there: two peaks
// of one partial bridge the gap once, among unrelated peaks of the middle frame.
TEST(PeakGapBridging, ABridgeJustAddedIsFoundByTheNextPeaksOfItsFrame) {
    PeakRows rows;
    rows.Add(12, 440.0f, 1000.0f);
    rows.Add(12, 441.0f, 900.0f);
    rows.Add(14, 440.5f, 1000.0f);
    for (uint32_t i = 0; i < 20; ++i) rows.Add(13, 2000.0f + 150.0f * static_cast<float>(i), 800.0f);
    DLBridgePeakGaps(rows.state(), PeakRows::kFirst, rows.End());
    const std::vector<DLSpectralPeak> middle = rows.Peaks(13);
    uint32_t bridges = 0;
    for (const DLSpectralPeak& peak : middle) bridges += peak.frequency < 1000.0f ? 1 : 0;
    EXPECT_EQ(bridges, 1u) << "the partial's second peak did not find the bridge its first one added";
    EXPECT_EQ(rows.Count(13), 21u) << "the unrelated peaks of the middle frame changed in number";
}
