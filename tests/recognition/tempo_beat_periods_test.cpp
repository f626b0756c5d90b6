// The tempo tracker's shared state: beat and bar lengths by metre, the period ranges in direct and
// history mode, the seeding from the default tempo (a default below 30 beats per minute included), and
// the prediction of the next bar length as the history fills.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tempo_fixture.h"

namespace {

using TempoPeriods = TempoFixture;

// The tempo counts quarter notes, while the beat of a compound metre is a dotted quarter. At 90 a
// quarter lasts 0.667 s, so the beat in 6/8 lasts 1.5 times that, 1.0 s, and the two beats of the
// bar make 2.0 s.
TEST_F(TempoPeriods, BeatAndBarLengthsFollowTheMetre) {
    const struct {
        const char* name;
        uint32_t numerator, denominator;
        double beat, bar;
    } rows[] = {
        {"4/4 at 90", 4, 4, 60.0 / 90.0, 4 * 60.0 / 90.0},
        {"6/8 at 90", 6, 8, 1.0, 2.0},
        {"9/8 at 90", 9, 8, 1.0, 3.0},
        {"12/8 at 90", 12, 8, 1.0, 4.0},
        {"3/4 at 90", 3, 4, 60.0 / 90.0, 3 * 60.0 / 90.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TempoTimeSig timeSig = TempoTimeSigOf(row.numerator, row.denominator);
        const double beat = BeatLengthAtTempo(timeSig, 90.0);
        EXPECT_NEAR(beat, row.beat, 1e-9) << "wrong beat length";
        EXPECT_NEAR(BarLengthFromBeat(beat, timeSig), row.bar, 1e-9) << "wrong bar length";
    }
}

TEST_F(TempoPeriods, DirectModeStoresValuesAndAcceptsEveryBar) {
    DLTempoState& state = FreshState();
    // The bar of 99 s deliberately contradicts the beat: the range comes from 0.5 x 4 = 2.0 s,
    // which gives 1.7 to 2.3 s, and ignores the stored bar.
    state.periods.Set(0.5, 99.0, 4.0);
    EXPECT_EQ(state.periods.bar, 99.0) << "the bar length was not stored";
    EXPECT_NEAR(state.periods.barMin, 0.5 * 4.0 * 0.85, 1e-12) << "the bar range does not follow the beat";
    EXPECT_NEAR(state.periods.barMax, 0.5 * 4.0 * 1.15, 1e-12);
    EXPECT_TRUE(state.periods.beatHistory.empty()) << "direct mode wrote a history";
    EXPECT_TRUE(state.periods.BarInRange(TimeSpanFromTimes(0.0, 50.0))) << "direct mode refused a bar";
    EXPECT_EQ(state.periods.MeanBeat(), 0.5) << "an empty history does not give the stored beat";

    // Only the mode changes here. The ranges stay at 1.7 to 2.3 s, so the 50 s bar accepted above
    // is now refused.
    state.direct = 0;
    EXPECT_FALSE(state.periods.BarInRange(TimeSpanFromTimes(0.0, 50.0))) << "a bar far outside the range passed";
    // A bar exactly as long as the lower bound is refused, so the bounds themselves lie outside
    // the range.
    EXPECT_FALSE(state.periods.BarInRange(TimeSpanFromTimes(0.0, state.periods.barMin))) << "the range is not open";
    EXPECT_TRUE(state.periods.BarInRange(TimeSpanFromTimes(0.0, 2.0)));
    // In history mode Set adds to the histories and leaves the stored beat alone. Bars of 2.4 and
    // 1.6 s average 2.0 s, and the range is rebuilt around that mean.
    state.periods.Set(0.6, 2.4, 4.0);
    state.periods.Set(0.4, 1.6, 4.0);
    EXPECT_EQ(state.periods.beat, 0.5) << "history mode changed the stored beat";
    EXPECT_NEAR(state.periods.MeanBar(), 2.0, 1e-12) << "the bar range is not centred on the history";
    EXPECT_NEAR(state.periods.barMin, 2.0 * 0.85, 1e-12);
    // The near-centre band uses the beat tolerance: 10 % either side of 2.0.
    EXPECT_TRUE(state.periods.BarNearCentre(TimeSpanFromTimes(1.0, 3.15)));
    // This bar lasts 2.25 s: outside the 1.8 to 2.2 s of the beat tolerance but inside the 1.7 to
    // 2.3 s of the bar tolerance, so it tells the two apart.
    EXPECT_FALSE(state.periods.BarNearCentre(TimeSpanFromTimes(1.0, 3.25))) << "the band is the bar tolerance's";
}

TEST_F(TempoPeriods, TheDefaultTempoSeedsBeatsBarsAndRangesOf30BeatsPerMinute) {
    DefaultTempo = 90.5f;  // truncated to 90
    DLTempoState& state = FreshState();
    TempoSetup setup;
    TempoSetupInit(setup);
    EXPECT_EQ(setup.tempo, 90);
    EXPECT_NEAR(setup.beatLength, 0.6667, 1e-4);
    EXPECT_NEAR(setup.barLength, 2.6667, 1e-4);
    // The bounds lie 30 beats per minute either side of 90: 60 / 120 gives 0.5 s and 60 / 60 gives
    // 1.0 s. Four of the slow beats make the longest bar, 4.0 s.
    EXPECT_NEAR(state.periods.beatMin, 0.5, 1e-6) << "the fast bound is not 120 beats per minute";
    EXPECT_NEAR(state.periods.beatMax, 1.0, 1e-6) << "the slow bound is not 60 beats per minute";
    EXPECT_NEAR(state.periods.barMax, 4.0, 1e-6) << "the bar range is not the beat range times 4";

    // Below 30 beats per minute the slow side stays open instead of turning negative.
    DefaultTempo = 20.0f;
    // Resets the shared state in place, so the reference taken above still refers to it. The new
    // default has to be set before TempoSetupInit reads it.
    FreshState();
    TempoSetupInit(setup);
    // Direct mode accepts every bar, so the range check below would prove nothing without this. At
    // 20 beats per minute a beat lasts 3 s and a bar 12 s.
    state.direct = 0;
    EXPECT_TRUE(std::isinf(state.periods.beatMax)) << "a slow default tempo closed the slow side";
    EXPECT_TRUE(state.periods.BarInRange(TimeSpanFromTimes(0.0, 12.0))) << "a slow default tempo refused its own bar";
}

TEST_F(TempoPeriods, PredictionsWeighTheOldestThreeHistoryEntries) {
    const struct {
        const char* name;
        std::vector<double> beats;  // the history; bars are four beats
        double predicted;           // for expected 2.0 and beat 0.5, 4 beats a bar
    } rows[] = {
        {"no history", {}, (2.0 + 0.5 * 4) / 2},
        {"one entry", {0.8}, ((2 * 2.0 + 3.2) / 3 + (2 * 0.5 + 0.8) / 3 * 4) / 2},
        {"two entries", {0.8, 0.6}, ((2.8 * 2 + 2.0) / 3 + (0.7 * 2 + 0.5) / 3 * 4) / 2},
        {"three entries", {0.8, 0.6, 0.4}, ((2.4 * 3 + 2.0) / 4 + (0.6 * 3 + 0.5) / 4 * 4) / 2},
        {"five entries: the last two left out", {0.8, 0.6, 0.4, 9.0, 9.0}, ((2.4 * 3 + 2.0) / 4 + (0.6 * 3 + 0.5) / 4 * 4) / 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, or the histories would pile up from one row to the next.
        DLTempoState& state = FreshState();
        state.direct = 0;
        state.periods.beatsPerBar = 4.0;
        for (double beat : row.beats) {
            state.periods.beatHistory.push_back(beat);
            state.periods.barHistory.push_back(beat * 4.0);
        }
        PredictBarLength(state, 2.0, 0.5);
        EXPECT_NEAR(state.predicted, row.predicted, 1e-12) << "wrong prediction";
    }
    // A fresh state is direct again, so no history weighs in: three beats of 0.5 s and the
    // expected 2.0 s average 1.75 s.
    DLTempoState& state = FreshState();
    state.periods.beatsPerBar = 3.0;
    PredictBarLength(state, 2.0, 0.5);
    EXPECT_NEAR(state.predicted, (3.0 * 0.5 + 2.0) / 2.0, 1e-12) << "direct mode did not average beats and expected";
    TimeSpan span = TimeSpanFromTimes(1.0, 2.5);
    // The span lasts 1.5 s against the predicted 1.75 s. The deviation is stored in the span's key
    // as a positive 0.25 although the bar is too short.
    SetSpanDeviation(state, span);
    EXPECT_NEAR(span.key, 0.25, 1e-12) << "the span's deviation from the prediction is wrong";
    uint32_t n = 0;
    // With n at 0 the mean is 0.0 and not a division by zero.
    EXPECT_EQ(MeanOfFirst({1.0, 2.0}, n), 0.0);
    EXPECT_EQ(n, 0u) << "asking for no entries used some";
}

}  // namespace
