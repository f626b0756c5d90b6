// Bar count and bar length of a track: growing by the last bar's length or by the tempo and metre,
// shrinking, the 3072 limit, the frame count that follows; the last bar's length and the span length
// clamped to the current track's end.
#include <gtest/gtest.h>

#include <vector>

#include "document/timing/bar_count.h"
#include "document/timing/bar_lines.h"
#include "document/tracks/track_tempo.h"
#include "track_fixture.h"

namespace {

// Checks how a track's bar table grows, shrinks and refuses counts, and how bar and span lengths
// are read from it. Each test builds tracks with known bar lines through TrackWithBars, calls the
// function under test and, where the table matters, reads it back with Lines. The global tempo is
// held at 120 BPM during a test, so a beat lasts 0.5 s, and is put back afterwards.
class BarCount : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedTempo_ = DefaultTempo;
        DefaultTempo = 120.0f;
    }
    void TearDown() override {
        DefaultTempo = savedTempo_;
        TrackTableFixture::TearDown();
    }

    // The new track becomes the current one, which the tests that pass a negative track or none
    // rely on. Lines go in by ascending index because setting a line also sets the bar count to
    // index + 1; an empty list sets no line. The checks are EXPECT because a fatal ASSERT needs a
    // function that returns void.
    int32_t TrackWithBars(const std::vector<float>& lines, float startTime = 0.0f, uint16_t numerator = 4) {
        const int32_t t = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(t, 0) << "the fixture track could not be made";
        DLTracks[t].startTime = startTime;
        DLTracks[t].timeSigNumerator = numerator;
        DLTracks[t].timeSigDenominator = 4;
        for (uint32_t i = 0; i < lines.size(); ++i) EXPECT_EQ(DLSetBarLine(i, t, lines[i]), 1u);
        return t;
    }

    static std::vector<float> Lines(int32_t t) {
        std::vector<float> lines;
        for (uint32_t i = 0; i < DLTracks[t].barCount; ++i) lines.push_back(DLBarLineTime(i, t));
        return lines;
    }

private:
    float savedTempo_ = 120.0f;
};

}  // namespace

TEST_F(BarCount, GrowsByTheLastBarsLength) {
    const int32_t t = TrackWithBars({2.0f, 4.5f});
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 4, 3.0f), 1u);
    EXPECT_EQ(Lines(t), (std::vector<float>{2.0f, 4.5f, 7.0f, 9.5f}))
        << "new bars take the last bar's length, whatever length is passed";
    EXPECT_EQ(DLTracks[t].frameCount, 950u) << "the frame count should follow the new end (9.5 s at 0.01 s)";

    const int32_t one = TrackWithBars({3.5f}, 1.0f);
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(one), 3, 0.0f), 1u);
    EXPECT_EQ(Lines(one), (std::vector<float>{3.5f, 6.0f, 8.5f})) << "one bar is measured from the start time";
}

TEST_F(BarCount, TrackWithoutBarsUsesTempoAndMetre) {
    const struct {
        uint16_t numerator;
        // Seconds per bar; 0 leaves the length to the tempo and metre.
        float length;  // argument
        float expected;
    } rows[] = {
        {4, 0.0f, 2.0f},   // 4 beats at 120 BPM
        {6, 0.0f, 1.0f},   // 6/8 counts two dotted beats
        {12, 0.0f, 2.0f},  // 12/8 counts four
        {3, 0.0f, 1.5f},   // 3 stays three beats
        {4, 1.25f, 1.25f}, // a given length wins
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "numerator " << row.numerator << ", length " << row.length);
        // The 0.5 s start shows where the first bar is measured from: with numerator 3 a bar lasts
        // 3 * 0.5 = 1.5 s, so the lines are 2.0 and 3.5, not 1.5 and 3.0.
        const int32_t t = TrackWithBars({}, 0.5f, row.numerator);
        ASSERT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 2, row.length), 1u);
        EXPECT_EQ(Lines(t), (std::vector<float>{0.5f + row.expected, 0.5f + 2 * row.expected}))
            << "the bars have the wrong length";
    }
}

TEST_F(BarCount, ShrinkingKeepsTheEarlierLines) {
    const int32_t t = TrackWithBars({2.0f, 4.0f, 6.0f, 8.0f});
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 1, 0.0f), 1u);
    EXPECT_EQ(Lines(t), (std::vector<float>{2.0f}));
    EXPECT_EQ(DLTracks[t].frameCount, 200u) << "the frame count should follow the shorter end";
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 0, 0.0f), 1u);
    EXPECT_EQ(DLTracks[t].barCount, 0u);
}

TEST_F(BarCount, LimitAndInvalidTrackAreRefused) {
    const int32_t t = TrackWithBars({2.0f});
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 3073, 0.0f), 0u) << "3073 bars exceed the table";
    EXPECT_EQ(Lines(t), (std::vector<float>{2.0f})) << "a refused count changed the bars";
    // The track parameter is unsigned, so -1 arrives as 0xFFFFFFFF. DLBarDuration differs: it
    // takes a negative track as the current one.
    EXPECT_EQ(DLSetBarCount(0xFFFFFFFFu, 2, 0.0f), 0u) << "-1 does not stand for the current track here";
    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(DLNumTracks), 2, 0.0f), 0u);
    EXPECT_EQ(DLTracks[t].barCount, 1u);

    EXPECT_EQ(DLSetBarCount(static_cast<uint32_t>(t), 3072, 0.0f), 1u) << "3072 bars fit the table";
    EXPECT_EQ(DLTracks[t].barCount, 3072u);
    // The single 2 s bar is repeated, so the last line lies at 3072 * 2 = 6144 s.
    EXPECT_EQ(DLBarLineTime(3071, t), 6144.0f);
}

TEST_F(BarCount, LastBarDuration) {
    const int32_t none = TrackWithBars({});
    EXPECT_EQ(DLBarDuration(none), 2.0f) << "a track without bars has 2 s bars";
    const int32_t close = TrackWithBars({2.0f, 2.05f});
    EXPECT_EQ(DLBarDuration(close), 0.1f) << "the length is raised to 0.1 s";
    const int32_t one = TrackWithBars({3.5f}, 1.0f);
    EXPECT_EQ(DLBarDuration(one), 2.5f) << "one bar is measured from the start time";
    // This reads the track made last, so adding another track above would change the answer.
    EXPECT_EQ(DLBarDuration(-5), 2.5f) << "a negative track is the current one";
    EXPECT_EQ(DLBarDuration(static_cast<int32_t>(DLNumTracks)), 0.0f) << "an invalid track gives 0";
}

TEST_F(BarCount, SpanClampedToTheCurrentTrack) {
    TrackWithBars({2.0f, 6.0f});
    // The second argument is an end time, not a length: min(10, 6) - 1 = 5, and in the next check
    // min(4, 6) - 1 = 3.
    EXPECT_EQ(SpanDurationClamped(1.0f, 10.0f), 5.0f) << "the span should end at the track's last bar line";
    EXPECT_EQ(SpanDurationClamped(1.0f, 4.0f), 3.0f) << "a span inside the track keeps its length";
    TrackWithBars({}, 3.0f);
    EXPECT_EQ(SpanDurationClamped(1.0f, 10.0f), 2.0f) << "without bars the track ends at its start time";
}
