// Chords of the notation: the head and links a set gives its notes, its time span and average pitch,
// the bulk writes of the notation fields, the two sort orders, and the match scores of notation times.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/notation_note_sets.h"
#include "track_fixture.h"

namespace {

// Each test builds a ten-note track with MakeTrack, which also fills track_, so it must run before
// a set is opened on that track. Adding notes to a set updates the set's own span and average, and
// also writes the chord head and link into the notes, so the checks read both sides. The
// comparison tests at the end fill sets and scores by hand, to choose times and counts that break
// exactly one tie at a time.
class NotationChordSets : public TrackTableFixture {
protected:
    // A current track of ten notes; note i sounds from i to i + 2 s at MIDI pitch 60 unless told.
    void MakeTrack(const std::vector<float>& pitches = {}) {
        FixtureTrack table;
        for (uint32_t i = 0; i < 10; ++i) table.notes.push_back(FixtureNote{float(i), float(i) + 2.0f});
        track_ = AddTrack(table, true);
        for (uint32_t i = 0; i < 10; ++i) {
            // Pitches go in after AddTrack, through the stored notes; a list shorter than ten
            // leaves the remaining notes at 60.
            NoteAt(track_, i).part.pitch = i < pitches.size() ? pitches[i] : 60.0f;
            NoteAt(track_, i).notationLink = kNotationLinkNone;
        }
    }
    int32_t track_ = -1;
};

TEST_F(NotationChordSets, TheSmallestMemberHeadsTheChord) {
    MakeTrack();
    TrackNoteIndexSet set;
    TrackNoteIndexSetInit(&set, static_cast<uint32_t>(track_));
    // Note 7 heads the chord until 3 arrives, so the second add must also rewrite the link fields
    // of a note already in the set.
    EXPECT_EQ(TrackNoteIndexSetAdd(&set, 7), 1u);
    EXPECT_EQ(TrackNoteIndexSetAdd(&set, 3), 2u);
    EXPECT_EQ(TrackNoteIndexSetAdd(&set, 9), 3u);
    EXPECT_EQ(TrackNoteIndexSetAdd(&set, 9), 3u) << "a note added twice was counted twice";
    EXPECT_EQ(set.members, (std::vector<uint32_t>{3, 7, 9})) << "the members are not kept ascending";

    struct Row {
        uint32_t note;
        float head;
        uint32_t link;
    };
    // notationLink holds the head's start time, not its index; the two look alike here because
    // note 3 starts at 3.0 s.
    const Row rows[] = {{3, 3.0f, kChordLinkHead}, {7, 3.0f, kChordLinkMember}, {9, 3.0f, kChordLinkMember}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.note);
        EXPECT_EQ(NoteAt(track_, row.note).notationLink, row.head) << "the note names the wrong chord head";
        EXPECT_EQ(NoteAt(track_, row.note).notationCountB, row.link) << "the note's chord link is wrong";
    }
    // Latest start is max(3, 7, 9) = 9 and earliest end is min(5, 9, 11) = 5, so a chord's span
    // may come out reversed when its notes do not all overlap.
    EXPECT_EQ(set.latestStart, 9.0f) << "the chord's latest start is wrong";
    EXPECT_EQ(set.earliestEnd, 5.0f) << "the chord's earliest end is wrong";
}

TEST_F(NotationChordSets, AveragePitchRoundsEachMemberThenTheMean) {
    struct Row {
        const char* name;
        std::vector<float> pitches;
        uint32_t average;
    };
    // The sums are 192 / 3 = 64, 121 / 2 = 60.5 giving 61, and 181 / 3 = 60.33 giving 60.
    const Row rows[] = {
        {"60.4, 64.6 and 67.0 give (60 + 65 + 67) / 3", {60.4f, 64.6f, 67.0f}, 64},
        {"a mean of exactly .5 rounds up", {60.0f, 61.0f}, 61},
        {"a mean just below .5 rounds down", {60.0f, 60.0f, 61.0f}, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTrack(row.pitches);
        TrackNoteIndexSet set;
        TrackNoteIndexSetInit(&set, static_cast<uint32_t>(track_));
        // Only the notes with a listed pitch join; the others, at 60, would pull the average down.
        for (uint32_t i = 0; i < row.pitches.size(); ++i) TrackNoteIndexSetAdd(&set, i);
        EXPECT_EQ(set.averagePitch, row.average) << "the chord's average pitch is wrong";
    }
}

TEST_F(NotationChordSets, BulkWritesReachEveryMemberOnly) {
    // Notes 0 and 4 tie at 72 and notes 1 and 2 tie at 60, for the extremes checked at the end.
    MakeTrack({72.0f, 60.0f, 60.0f, 67.0f, 72.0f});
    TrackNoteIndexSet set;
    TrackNoteIndexSetInit(&set, static_cast<uint32_t>(track_));
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u}) TrackNoteIndexSetAdd(&set, i);
    // Note 8 stays outside the chord, and its 9s must survive all the writes below.
    NoteAt(track_, 8).staff = 9;
    NoteAt(track_, 8).voice = 9;

    TrackNoteIndexSetSetState(&set, 3, 0);
    TrackNoteIndexSetSetSecond(&set, 5);
    EXPECT_EQ(NoteAt(track_, 2).voice, 3) << "the assignment (voice) byte was not written";
    EXPECT_EQ(NoteAt(track_, 2).staff, 5) << "the second assignment (staff) byte was not written";
    // With 1 as the last argument the call writes the voice and also sets the staff, 5 until now,
    // back to 0.
    TrackNoteIndexSetSetState(&set, 4, 1);
    EXPECT_EQ(NoteAt(track_, 2).staff, 0) << "clearing the second byte left it";
    // The earliest end was 2.0, from note 0; setting an end replaces it even when that moves it
    // later.
    TrackNoteIndexSetSetEnd(&set, 4.5f);
    EXPECT_EQ(NoteAt(track_, 4).sortedEnd, 4.5f) << "a member's notation end was not set";
    EXPECT_EQ(set.earliestEnd, 4.5f);
    NoteAt(track_, 3).notationCountA = 12;
    TrackNoteIndexSetReset(&set);
    EXPECT_EQ(NoteAt(track_, 3).voice, kNotationUnassigned) << "a reset member stayed assigned";
    EXPECT_EQ(NoteAt(track_, 3).staff, 0) << "a reset member kept its staff";
    EXPECT_EQ(NoteAt(track_, 3).notationCountB, kChordLinkHead) << "a reset member kept its chord link";
    EXPECT_EQ(NoteAt(track_, 3).notationCountA, 0u) << "a reset member kept its notation entries";
    EXPECT_EQ(NoteAt(track_, 8).staff, 9) << "a note outside the chord was written";
    EXPECT_EQ(NoteAt(track_, 8).voice, 9);

    uint32_t highest = 99;
    uint32_t lowest = 99;
    // Reset clears the notes' fields but keeps the members, so the extremes can still be asked.
    // The results are note positions, not pitches, and 99 would show an output left unwritten.
    TrackNoteIndexSetPitchExtremes(&set, &highest, &lowest);
    EXPECT_EQ(highest, 0u) << "the highest note is not the first of the equal highest";
    EXPECT_EQ(lowest, 2u) << "the lowest note is not the last of the equal lowest";
}

TEST_F(NotationChordSets, SortOrdersBreakTiesOnTheMembers) {
    MakeTrack();
    auto make = [&](std::vector<uint32_t> members, float start, float end) {
        TrackNoteIndexSet set;
        TrackNoteIndexSetInit(&set, static_cast<uint32_t>(track_));
        // Writing the fields directly lets times differ from those of the notes, which adding
        // members would not allow.
        set.members = members;
        set.latestStart = start;
        set.earliestEnd = end;
        return set;
    };
    struct Row {
        const char* name;
        TrackNoteIndexSet a;
        TrackNoteIndexSet b;
        bool aFirstByStart;
        bool aFirstByEnd;
    };
    // At equal times the start order puts {2, 5} before its extension {2, 5, 8}, while the end
    // order puts 8 before 5. Equal sets give false in both orders, as std::sort requires of a
    // comparison.
    const Row rows[] = {
        {"earlier start, later end", make({4}, 1.0f, 5.0f), make({2}, 2.0f, 3.0f), true, true},
        {"{2, 5} before {2, 5, 8} at equal times", make({2, 5}, 1.0f, 3.0f), make({2, 5, 8}, 1.0f, 3.0f), true,
         false},
        {"smaller index first by start, larger last index first by end", make({1, 9}, 1.0f, 3.0f),
         make({2, 8}, 1.0f, 3.0f), true, true},
        {"equal sets", make({3}, 1.0f, 3.0f), make({3}, 1.0f, 3.0f), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrackNoteIndexSetLessByStart(row.a, row.b), row.aFirstByStart) << "the start order is wrong";
        EXPECT_EQ(TrackNoteIndexSetGreaterByEnd(row.a, row.b), row.aFirstByEnd) << "the end order is wrong";
    }
}

TEST_F(NotationChordSets, MatchScoresCountCloseAndNearDistances) {
    MakeTrack();
    NoteAt(track_, 1).sortedStart = 0.03f;  // note 0 spans 0..2 s
    NoteAt(track_, 1).sortedEnd = 2.1f;
    // The first limit is for close, the second for near. The starts differ by 0.03 and the ends by
    // 0.1, so one distance is close, and it counts as near too.
    const float thresholds[2] = {0.05f, 0.2f};
    NoteMatchScore score;
    NoteMatchScoreToNote(&score, -1, thresholds, 0, 1);
    EXPECT_EQ(score.close, 1u) << "a start 0.03 s apart is not close";
    EXPECT_EQ(score.near, 2u) << "both distances are near";
    EXPECT_NEAR(score.total, 0.13f, 1e-5) << "the total distance is wrong";

    // The end distance is 0.4 / 4 = 0.1, within 0.2; unweighted it would not be near. The score is
    // replaced, not added to, or close would be 2.
    NoteMatchScoreToElement(&score, -1, thresholds, 0.0f, 2.4f, 0);
    EXPECT_EQ(score.close, 1u);
    EXPECT_EQ(score.near, 2u) << "the element's end distance was not weighed by a quarter";
    EXPECT_NEAR(score.total, 0.1f, 1e-5);

    struct Row {
        const char* name;
        NoteMatchScore a;
        NoteMatchScore b;
        bool aBetter;
    };
    // The values are close, near and total, compared in that order, so the first row wins despite
    // a total of 9.
    const Row rows[] = {
        {"more close wins over near", {2, 0, 9.0f}, {1, 2, 0.0f}, true},
        {"more near at equal close", {1, 1, 9.0f}, {1, 2, 0.0f}, false},
        {"smaller total at equal counts", {1, 2, 0.1f}, {1, 2, 0.2f}, true},
        {"equal scores", {1, 2, 0.1f}, {1, 2, 0.1f}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteMatchScoreBetter(row.a, row.b), row.aBetter) << "the better match was misjudged";
    }
}

}  // namespace
