// Ticks of the MIDI export: the ticks a bar of each metre holds, and times placed bar by bar over bar lines
// of changing lengths, from the start of the bar that holds the range start.
#include <gtest/gtest.h>

#include <vector>

#include "document/timing/bar_lines.h"
#include "document/track_fixture.h"
#include "notation/midi_export_ticks.h"

namespace {

class MidiExportTicks : public TrackTableFixture {
protected:
    int32_t TrackWithBars(uint16_t numerator, uint16_t denominator, const std::vector<float>& lines) {
        const int32_t track = AddTrack(FixtureTrack{});
        EXPECT_GE(track, 0);
        if (track < 0) return track;
        DLTracks[track].timeSigNumerator = numerator;
        DLTracks[track].timeSigDenominator = denominator;
        DLTracks[track].startTime = 0.0f;
        for (uint32_t i = 0; i < lines.size(); ++i) EXPECT_EQ(DLSetBarLine(i, track, lines[i]), 1u);
        DLTracks[track].barCount = static_cast<uint32_t>(lines.size());
        return track;
    }
};

}  // namespace

TEST(MidiTicksPerBarTable, ABarHolds256TicksAQuarterNote) {
    const struct {
        uint32_t numerator, denominator, ticks;
    } cases[] = {{4, 4, 1024}, {3, 4, 768}, {6, 8, 768}, {2, 2, 1024}, {7, 8, 896},
                 {12, 8, 1536}, {9, 8, 1152}, {2, 4, 512}, {0, 0, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(MidiTicksPerBar(c.numerator, c.denominator), c.ticks)
            << c.numerator << "/" << c.denominator << " bars hold the wrong ticks";
    }
}

TEST_F(MidiExportTicks, TimesAreCountedBarByBar) {
    // Bars of 2 s, 2 s and 1.5 s in 4/4.
    const int32_t track = TrackWithBars(4, 4, {2.0f, 4.0f, 5.5f});
    ASSERT_GE(track, 0);
    const struct {
        float rangeStart, t;
        uint32_t ticks;
    } cases[] = {
        {0.0f, 0.0f, 0},     {0.0f, 1.0f, 512},  {0.0f, 2.0f, 1024}, {0.0f, 4.75f, 2560},
        {0.0f, 7.0f, 3072},  // past the last bar: its end
        {2.5f, 2.5f, 256},   // tick 0 is the start of the bar that holds the range start
        {2.5f, 4.75f, 1536}, {6.0f, 6.5f, 0},  // no bar line after the range start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsToMidiTicks(track, c.t, c.rangeStart), c.ticks)
            << c.t << " s from a range starting at " << c.rangeStart << " s has the wrong tick";
    }
}

TEST_F(MidiExportTicks, TheMetreSetsTheTicksOfABar) {
    const struct {
        uint16_t numerator, denominator;
        uint32_t halfBar, oneBar;
    } cases[] = {{6, 8, 384, 768}, {7, 8, 448, 896}, {2, 2, 512, 1024}, {3, 4, 384, 768}};
    for (const auto& c : cases) {
        const int32_t track = TrackWithBars(c.numerator, c.denominator, {2.0f, 4.0f});
        ASSERT_GE(track, 0);
        EXPECT_EQ(SecondsToMidiTicks(track, 1.0f, 0.0f), c.halfBar) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(SecondsToMidiTicks(track, 2.0f, 0.0f), c.oneBar) << c.numerator << "/" << c.denominator;
    }
    const int32_t bare = AddTrack(FixtureTrack{});
    EXPECT_EQ(SecondsToMidiTicks(bare, 1.0f, 0.0f), 0u) << "a track without bar lines placed a time past tick 0";
}
