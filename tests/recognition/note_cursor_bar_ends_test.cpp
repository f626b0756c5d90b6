// The tempo tracker's note cursor over listed notes: a bar end past the last note, gaps cut into bar-end
// candidates by their length in beats, each candidate once, the note limit of a bar by tempo, the bound
// on a bar placed from the default tempo, an empty note list, and the ratio arithmetic the cursor uses.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "recognition/tempo/note_cursor.h"
#include "recognition/tempo/tempo_ratios.h"
#include "tempo_fixture.h"

namespace {

using NoteCursorBars = TempoFixture;

// A fresh direct state with one-second beats, four to the bar.
DLTempoState& OneSecondBeats() {
    DLTempoState& state = DLTempoStateInstance();
    const TempoTimeSig timeSig = state.timeSig;
    state = DLTempoState{};
    state.timeSig = timeSig;
    state.periods.Set(1.0, 4.0, 4.0);
    return state;
}

TEST_F(NoteCursorBars, ABarEndPastTheLastNoteTakesTheExpectedEnd) {
    ListNotesAt({0.0f, 0.5f, 1.0f});
    OneSecondBeats();
    NoteCursor cursor(0.0);
    cursor.FindBarEnd(5.0, 1.0);
    EXPECT_TRUE(cursor.candidates.empty()) << "candidates were made past the last note";
    EXPECT_EQ(cursor.span.start, 0.0);
    EXPECT_EQ(cursor.span.end, 5.0) << "the bar does not end at the expected end";
}

TEST_F(NoteCursorBars, GapsAreCutIntoPiecesByTheirLengthInBeats) {
    const struct {
        const char* name;
        float beats;  // the gap's length in one-second beats
        size_t pieces;
    } rows[] = {
        {"1.2 beats (ratio 1.25): halves", 1.2f, 2},
        {"1.5 beats: thirds", 1.5f, 3},
        {"3.3 beats (ratio 3.25): three parts", 3.3f, 3},
        {"3.4 beats (ratio 3.5): four parts", 3.4f, 4},
        {"0.7 beats (ratio below 1): its ends only", 0.7f, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // Note A [0, 0.1), then the gap, then note B.
        const float gapStart = 0.1f;
        const float gapEnd = gapStart + row.beats;
        ListNotesAt({0.0f, gapEnd});
        OneSecondBeats();
        NoteCursor cursor(0.0);
        cursor.FindBarEnd(gapStart + row.beats / 2.0, 1.0);
        size_t inside = 0;
        std::set<std::pair<double, double>> seen;
        for (const TimeSpan& candidate : cursor.candidates) {
            EXPECT_EQ(candidate.start, 0.0) << "a candidate bar does not start at the origin";
            EXPECT_TRUE(seen.insert({candidate.start, candidate.end}).second) << "a candidate was added twice";
            if (candidate.end > gapStart + 1e-4 && candidate.end < gapEnd - 1e-4) ++inside;
        }
        EXPECT_EQ(inside, row.pieces - 1) << "the gap was cut into the wrong number of pieces";
        EXPECT_FALSE(cursor.candidates.empty());
    }
}

TEST_F(NoteCursorBars, ABarHoldsAtMost128NotesAt120BeatsPerMinuteAnd256At80) {
    ListNotesAt({0.0f});
    EXPECT_EQ(MaxNotesInBar(2.0), 128u) << "4/4 at 120 beats per minute";
    EXPECT_EQ(MaxNotesInBar(3.0), 256u) << "4/4 at 80 beats per minute";
    EXPECT_EQ(MaxNotesInBar(1.0), 64u) << "4/4 at 240 beats per minute";
    // 129 short notes in a two-second bar are too many; 128 are not.
    std::vector<float> starts;
    for (int i = 0; i < 129; ++i) starts.push_back(i * 0.015f);
    ResetTable();
    ListNotesAt(starts);
    for (uint32_t i = 0; i < 129; ++i) {
        NoteAt(DLCurrentTrack, i).sortedStart = starts[i];
        NoteAt(DLCurrentTrack, i).sortedEnd = starts[i] + 0.01f;
    }
    EXPECT_TRUE(SpanTooDense(TimeSpanFromTimes(0.0, 2.0))) << "129 notes fitted a bar of 128";
    NoteAt(DLCurrentTrack, 128).sortedStart = 3.0f;
    NoteAt(DLCurrentTrack, 128).sortedEnd = 3.01f;
    EXPECT_FALSE(SpanTooDense(TimeSpanFromTimes(0.0, 2.0))) << "128 notes did not fit a bar of 128";
}

TEST_F(NoteCursorBars, ABarFromTheDefaultTempoEndsNoLaterThanABarPastTheExpectedEnd) {
    // One long note from the start: its end is the only candidate, 2.5 s past the expected end of 2.0 s.
    ListNotesAt({0.0f});
    NoteAt(DLCurrentTrack, 0).end = 4.5f;
    DLTracks[DLCurrentTrack].startTime = 0.0f;
    DLTempoState& state = OneSecondBeats();
    state.periods.beatsPerBar = 100.0;  // no cutting: the note's end is the only candidate
    TempoSetup setup;
    setup.state = &state;
    setup.barLength = 2.0f;
    setup.beatLength = 0.5f;
    const TimeSpan bar = BarSpanFromNotes(setup, 0);
    EXPECT_EQ(bar.start, 0.0);
    EXPECT_EQ(bar.end, 2.0) << "the bar ended more than a bar length past its expected end";
    NoteAt(DLCurrentTrack, 0).end = 3.5f;
    EXPECT_EQ(BarSpanFromNotes(setup, 0).end, 3.5) << "a bar end within the bound was replaced";
}

TEST_F(NoteCursorBars, AnEmptyListLeavesTheCursorAtItsEndAndEveryTimeBeyondTheLastNote) {
    ListNotesAt({});
    OneSecondBeats();
    NoteCursor cursor(1.5);
    EXPECT_EQ(cursor.atEnd, 1u) << "a cursor over no notes is not at its end";
    EXPECT_EQ(cursor.time, 1.5);
    EXPECT_FALSE(cursor.EndsAfter(0.0)) << "a note that does not exist ends after a time";
    const NoteGap gap(1.5, 2.0);
    EXPECT_EQ(gap.beyondLast, 1u) << "a time among no notes is not beyond the last one";
    EXPECT_EQ(gap.hasPrev, 0u);
    EXPECT_EQ(gap.hasNext, 0u);
    cursor.FindBarEnd(5.5, 1.0);
    EXPECT_EQ(cursor.span.end, 5.5) << "the bar over no notes does not take the expected end";
}

TEST_F(NoteCursorBars, RatiosAreSetOnQuartersAndMeasuredFromTheSimpleOnes) {
    const struct {
        double a, b, ratio;
    } rows[] = {{0.6, 0.5, 1.25}, {0.66, 0.5, 1.25}, {0.68, 0.5, 1.5}, {0.57, 0.5, 1.0}, {0.25, 0.5, 0.5},
                {3.3, 1.0, 3.25}, {3.4, 1.0, 3.5}, {1.0, 0.0, 0.0}};
    for (const auto& row : rows) {
        TempoInterval a;
        a.length = row.a;
        TempoInterval b;
        b.length = row.b;
        EXPECT_DOUBLE_EQ(QuantisedRatio(a, b), row.ratio) << row.a << " s to " << row.b << " s";
    }
    const std::vector<double> simple = BeatRatioSet(TempoTimeSigOf(4, 4));
    EXPECT_EQ(simple, (std::vector<double>{1.0, 1.5, 2.0, 4.0}));
    EXPECT_EQ(BeatRatioSet(TempoTimeSigOf(6, 8)), (std::vector<double>{1.0, 1.5, 2.0, 3.0}));
    EXPECT_DOUBLE_EQ(NearestRatioDistance(simple, 7.0), 1.0) << "twice the last ratio was not tried";
    EXPECT_NEAR(NearestRatioDistance(simple, 1.6), 0.1, 1e-12) << "the walk went past the nearest ratio";
}

}  // namespace
