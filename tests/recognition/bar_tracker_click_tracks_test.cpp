// The bar tracker on click tracks listed in start order (accented downbeats with a few off-beat notes):
// a fresh start seeds the default bar at the track's start, and going on bar by bar gives bar lengths
// near the played ones while the histories fill; with too few onsets the estimate falls back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/timing/bar_count.h"
#include "recognition/tempo/bar_tracker.h"
#include "tempo_fixture.h"

namespace {

using BarTracking = TempoFixture;

// Clicks on every part of every beat (clicksPerBeat a beat) for bars of beatsPerBar beats, with an
// off-beat note in every other bar.
std::vector<float> ClickTrack(double beat, int beatsPerBar, int clicksPerBeat, int bars) {
    std::vector<float> starts;
    const double click = beat / clicksPerBeat;
    for (int b = 0; b < bars; ++b) {
        for (int k = 0; k < beatsPerBar * clicksPerBeat; ++k) {
            const double t = (b * beatsPerBar * clicksPerBeat + k) * click;
            starts.push_back(static_cast<float>(t));
            if (b % 2 == 1 && k == 1) starts.push_back(static_cast<float>(t + click / 2.0));
        }
    }
    return starts;
}

TEST_F(BarTracking, AFreshStartSeedsTheDefaultBarAndFallsBackWithoutOnsets) {
    ListNotesAt({});
    DLTracks[DLCurrentTrack].startTime = 0.0f;
    FreshState();
    BarTracker tracker(DLTempoStateInstance().timeSig);
    uint32_t bar = 3;
    tracker.Start(bar, true);
    const DLTempoState& state = DLTempoStateInstance();
    EXPECT_EQ(bar, 0u) << "a fresh start did not go back to bar 0";
    EXPECT_NEAR(tracker.beat, 0.6667, 1e-4);
    EXPECT_NEAR(state.periods.beatMin, 0.5, 1e-9);
    EXPECT_NEAR(state.periods.beatMax, 1.0, 1e-9);
    EXPECT_NEAR(state.periods.barMin, 2.0, 1e-9);
    EXPECT_NEAR(state.periods.barMax, 4.0, 1e-9);
    EXPECT_NEAR(tracker.span.length, 2.6667, 1e-4) << "without onsets the bar is not the default one";
    EXPECT_EQ(state.direct, 1u);
    EXPECT_EQ(DLTracks[DLCurrentTrack].barCount, 1u) << "the track does not keep one bar";
}

TEST_F(BarTracking, ClickTracksGiveTheirBarLengthsBarByBar) {
    const struct {
        const char* name;
        uint32_t numerator, denominator;
        double beat;
        int beatsPerBar;
        int clicksPerBeat;
    } rows[] = {
        {"4/4 at 100 beats per minute, quarters", 4, 4, 0.6, 4, 1},
        {"6/8 at 80 dotted quarters per minute, eighths", 6, 8, 0.75, 2, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        ListNotesAt(ClickTrack(row.beat, row.beatsPerBar, row.clicksPerBeat, 16));
        DLTracks[DLCurrentTrack].startTime = 0.0f;
        DLTracks[DLCurrentTrack].timeSigNumerator = static_cast<uint16_t>(row.numerator);
        DLTracks[DLCurrentTrack].timeSigDenominator = static_cast<uint16_t>(row.denominator);
        UseTimeSig(row.numerator, row.denominator);
        FreshState();
        const double played = row.beat * row.beatsPerBar;
        BarTracker tracker(DLTempoStateInstance().timeSig);
        uint32_t bar = 0;
        tracker.Start(bar, true);
        EXPECT_NEAR(tracker.span.length, played, played * 0.1) << "the first bar is far from the played one";
        EXPECT_EQ(DLTempoStateInstance().estimated, 1u) << "the finder's estimate was not taken";
        EXPECT_EQ(DLTempoStateInstance().direct, 0u) << "an accepted estimate left direct mode on";
        for (uint32_t next = 1; next <= 4; ++next) {
            tracker.Continue(tracker.span, next);
            EXPECT_NEAR(tracker.span.length, played, played * 0.1) << "bar " << next << " is far from the played one";
        }
        EXPECT_EQ(DLTempoStateInstance().periods.barHistory.size(), 5u) << "the history did not grow bar by bar";
        EXPECT_NEAR(DLTempoStateInstance().periods.MeanBar(), played, played * 0.1);
    }
}

}  // namespace
