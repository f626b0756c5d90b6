// The tempo finder over listed notes: too few onsets (7) against enough (8), intervals clustered within
// 15 %, the beat hypotheses of direct mode (up to four) and history mode (one), a walk that runs out of
// notes before a bar's worth of beats, and the fallback when a note sounds across the expected bar end.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/tempo/tempo_finder.h"
#include "tempo_fixture.h"

namespace {

class TempoFinderBars : public TempoFixture {
protected:
    // A fresh direct state with half-second beats, four to the bar (ranges 10 % and 15 % about them).
    static DLTempoState& HalfSecondBeats() {
        DLTempoState& state = FreshState();
        state.periods.Set(0.5, 2.0, 4.0);
        return state;
    }
};

std::vector<float> EvenOnsets(int count, float step) {
    std::vector<float> starts;
    for (int i = 0; i <= count; ++i) starts.push_back(i * step);  // the first lies on the start itself
    return starts;
}

TEST_F(TempoFinderBars, SevenOnsetsAreTooFewAndEightAreAnalysed) {
    const struct {
        int onsets;
        bool tooFew;
    } rows[] = {{7, true}, {8, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.onsets);
        ResetTable();
        ListNotesAt(EvenOnsets(row.onsets, 0.5f));
        HalfSecondBeats();
        const TempoFinder finder(0.0, 10.0);
        EXPECT_EQ(finder.TooFew(), row.tooFew) << "the onset count was judged wrongly";
        if (!row.tooFew) {
            ASSERT_FALSE(finder.clusters.chosen.empty());
            EXPECT_NEAR(finder.clusters.chosen[0].length, 0.5, 1e-9) << "the half-second beat was not found";
        }
    }
}

TEST_F(TempoFinderBars, IntervalsWithin15PercentOfAClusterJoinIt) {
    IntervalClusters clusters;
    for (double length : {0.50, 0.52, 0.56, 1.0}) {
        TempoInterval interval;
        interval.length = length;
        interval.count = 1;
        clusters.Add(interval);
    }
    ASSERT_EQ(clusters.clusters.size(), 2u) << "0.50, 0.52 and 0.56 s did not make one cluster apart from 1.0 s";
    EXPECT_EQ(clusters.clusters[0].count, 3u);
    EXPECT_NEAR(clusters.clusters[0].length, (0.50 + 0.52 + 0.56) / 3, 1e-12) << "the cluster is not the mean";
    EXPECT_EQ(clusters.clusters[1].length, 1.0);
}

TEST_F(TempoFinderBars, DirectModeKeepsUpToFourHypothesesAndHistoryModeOne) {
    // Uneven beats of 0.5, 0.6 and 0.7 s: several clusters inside a wide beat range.
    ListNotesAt({0.0f, 0.5f, 1.1f, 1.8f, 2.4f, 3.0f, 3.5f, 4.1f, 4.8f, 5.4f});
    DLTempoState& state = HalfSecondBeats();
    state.periods.SetRanges(0.4, 0.8, 1.6, 3.2, 4.0);
    const TempoFinder direct(0.0, 8.0);
    ASSERT_FALSE(direct.TooFew());
    EXPECT_GT(direct.clusters.chosen.size(), 1u) << "direct mode kept a single hypothesis";
    EXPECT_LE(direct.clusters.chosen.size(), 4u) << "direct mode kept more than four hypotheses";
    for (size_t i = 0; i < direct.clusters.chosen.size(); ++i) {
        for (size_t j = i + 1; j < direct.clusters.chosen.size(); ++j) {
            EXPECT_FALSE(IntervalsAgree(direct.clusters.chosen[i], direct.clusters.chosen[j]))
                << "two hypotheses agree with each other";
        }
    }
    state.direct = 0;
    state.periods.beatHistory = {0.6};
    state.periods.barHistory = {2.4};
    const TempoFinder history(0.0, 8.0);
    ASSERT_EQ(history.clusters.chosen.size(), 1u) << "history mode did not keep exactly one hypothesis";
}

TEST_F(TempoFinderBars, AWalkThatRunsOutOfNotesExtendsTheBarInProportion) {
    ListNotesAt({0.0f, 0.5f, 1.0f});
    HalfSecondBeats();
    TempoFinder finder(0.0, 8.0);
    const TimeSpan bar = finder.WalkBar(4.0, 0.5);
    EXPECT_EQ(bar.start, 0.0);
    EXPECT_NEAR(bar.end, 2.0, 1e-6) << "two beats of four were not extended to twice their length";
    // Exactly a bar's worth of beats ends on the note that completes it.
    ResetTable();
    ListNotesAt(EvenOnsets(6, 0.5f));
    HalfSecondBeats();
    TempoFinder even(0.0, 8.0);
    EXPECT_NEAR(even.WalkBar(4.0, 0.5).end, 2.0, 1e-6) << "a full bar did not end on its fourth beat";
}

TEST_F(TempoFinderBars, TheFallbackFollowsANoteSoundingAcrossTheBarEnd) {
    ListNotesAt({0.0f, 1.0f});
    HalfSecondBeats();
    TempoFinder quiet(0.0, 8.0);
    EXPECT_DOUBLE_EQ(quiet.FallbackBarLength(2.0, 0.5), 2.0) << "without a note across the end the mean bar stands";
    // A note from 1.0 s to 2.9 s: 3.75 beats, cut in four; the cut at 1.95 s lies nearest the 2 s bar.
    NoteAt(DLCurrentTrack, 1).end = 2.9f;
    TempoFinder held(0.0, 8.0);
    EXPECT_NEAR(held.FallbackBarLength(2.0, 0.5), 1.95, 1e-6) << "a note across the bar end did not move it";
}

}  // namespace
