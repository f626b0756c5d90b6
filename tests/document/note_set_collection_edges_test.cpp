// Collecting the notes of a time range: the tolerance of one analysis frame less a millisecond at both
// edges (end = start + tol passes, start = end - tol fails), the inside-only cut at end + tol, the
// percussion, visibility and count filters, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "note_set_fixture.h"

namespace {

// At this step a note with stretch ratio 1 gets a tolerance of 0.01 * 1 - 0.001 = 0.009 s, so the
// range below is judged at about 1.009 and 1.991.
constexpr double kEdgeStep = 0.01;
constexpr float kRangeStart = 1.0f;
constexpr float kRangeEnd = 2.0f;

// The tolerance the collection uses for a note that is not stretched at this time step.
float Tolerance() { return static_cast<float>(kEdgeStep * 1.0 - 0.001); }

// Without a body the stretch ratio is 1, so Tolerance() holds for the note whatever its length. A
// note with a body would bring its frame count into the bound, as in
// StretchedNotesWidenTheTolerance.
FixtureNote Bodiless(float start, float end) {
    FixtureNote note;
    note.start = start;
    note.end = end;
    note.hasBody = false;
    return note;
}

}  // namespace

using NoteSetCollection = NoteSetFixture;

TEST_F(NoteSetCollection, RangeEdgesFollowTheFrameTolerance) {
    const float tol = Tolerance();
    // Both bounds are worked out in float, as the note times are, so that std::nextafter in the
    // rows moves a time by exactly one float step across the bound.
    const float startBound = kRangeStart + tol;
    const float endBound = kRangeEnd - tol;
    struct EdgeRow {
        const char* name;
        FixtureNote note;
        bool insideOnly;
        bool collected;
    };
    // The bounds are not symmetric: the start side accepts equality (an end of 1.009 passes),
    // while the end side is strict (a start of 1.991 fails). The inside-only limit of about 2.009
    // is strict too, and it looks at the note's end alone, which is why the note from 0.2 to 1.5
    // stays although it begins before the range.
    const EdgeRow rows[] = {
        {"end = start + tol passes", Bodiless(0.5f, startBound), false, true},
        {"end just below start + tol fails", Bodiless(0.5f, std::nextafter(startBound, 0.0f)), false, false},
        {"start = end - tol fails", Bodiless(endBound, 2.5f), false, false},
        {"start just below end - tol passes", Bodiless(std::nextafter(endBound, 0.0f), 2.5f), false, true},
        {"inside only: end = end + tol is dropped", Bodiless(1.5f, kRangeEnd + tol), true, false},
        {"inside only: end just below end + tol stays", Bodiless(1.5f, std::nextafter(kRangeEnd + tol, 0.0f)), true,
         true},
        {"inside only: starting before the range stays", Bodiless(0.2f, 1.5f), true, true},
        {"without inside only: ending late stays", Bodiless(1.5f, 3.0f), false, true},
        {"wholly before the range", Bodiless(0.1f, 0.5f), false, false},
        {"wholly after the range", Bodiless(2.5f, 3.0f), false, false},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty table and chain, so the row's note is the sole candidate
        // and count can only be 0 or 1.
        ResetTable();
        ResetSets();
        FixtureTrack table;
        table.timeStep = kEdgeStep;
        table.notes = {row.note};
        const int32_t track = AddTrack(table);
        ASSERT_GE(track, 0);
        // Order of the arguments after the track, as the calls in these tests use them: empty
        // only, exclude percussion, most notes to take (0 for no limit), percussion only, inside
        // only, include hidden, one more flag left false here, then the layer list with its length
        // and the range. The flags are plain bools, so swapping two of them still compiles.
        const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false,
                                                      row.insideOnly, false, false, nullptr, 0, kRangeStart, kRangeEnd);
        const NoteSet* set = NoteSetFind(id);
        // A note that is turned down still leaves a set behind, with count 0. A missing set
        // therefore means that the call failed, not that the edge rule rejected the note.
        ASSERT_NE(set, nullptr) << "the collection made no set";
        EXPECT_EQ(set->count, row.collected ? 1u : 0u) << "the note was judged wrongly at the range edge";
        EXPECT_EQ(set->start, kRangeStart) << "the collected set does not carry the asked start";
        EXPECT_EQ(set->end, kRangeEnd) << "the collected set does not carry the asked end";
        EXPECT_EQ(set->track, track) << "the collected set names another track";
        EXPECT_EQ(NoteSetRemove(id), 1u) << "the collected set could not be removed";
    }
}

TEST_F(NoteSetCollection, StretchedNotesWidenTheTolerance) {
    // A body of 10 frames played over 0.2 s at 0.01 s a frame is stretched twice: tol = 0.019.
    FixtureNote stretched;
    stretched.start = 0.8f;
    // The end of 1.015 lies between the two possible bounds: an unstretched note needs to reach
    // 1.009 and would be taken, this one needs 1.019 and is not. A count of 0 thus shows that the
    // stretch ratio entered the tolerance.
    stretched.end = 1.0f + 0.015f;
    stretched.frames = 10;
    FixtureTrack table;
    table.timeStep = kEdgeStep;
    table.notes = {stretched};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    // The ratio comes from the placement times: 1.015 - 0.815 = 0.2 s played against 10 * 0.01 =
    // 0.1 s of body gives 2, and 0.01 * 2 - 0.001 = 0.019.
    NoteAt(track, 0).placementStart = 0.815f;  // placement span 0.2 s
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                                  false, nullptr, 0, kRangeStart, kRangeEnd);
    const NoteSet* set = NoteSetFind(id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 0u) << "a twice-stretched note reaching 0.015 s into the range was taken";
}

TEST_F(NoteSetCollection, FiltersChooseTheNotesAndKeepIndexOrder) {
    FixtureTrack table;
    table.timeStep = kEdgeStep;
    // The second layer has id 7 but sits at index 1. Notes name their layer by id, while the layer
    // list passed to the collection holds indexes, so the two numbers must not be mixed up.
    table.layers = {FixtureLayer{0, 0}, FixtureLayer{7, kLayerHidden}};
    // Notes of 0.1 s starting from 1.1 to 1.6 lie well clear of both edge bounds, so in this test
    // only the filters decide about them.
    auto pitched = [](float start) {
        FixtureNote note;
        note.start = start;
        note.end = start + 0.1f;
        return note;
    };
    FixtureNote drum = pitched(1.3f);
    drum.percussion = true;
    FixtureNote hidden = pitched(1.4f);
    hidden.flags = kNoteHidden;
    FixtureNote onHiddenLayer = pitched(1.5f);
    onHiddenLayer.layerId = 7;
    // 0: before, 1: pitched, 2: drum, 3: hidden note, 4: hidden layer, 5: pitched, 6: after.
    table.notes = {pitched(0.2f), pitched(1.1f), drum, hidden, onHiddenLayer, pitched(1.6f), pitched(2.5f)};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);

    struct FilterRow {
        const char* name;
        bool excludePercussion;
        bool percussionOnly;
        bool includeHidden;
        uint32_t maxCount;
        std::vector<uint32_t> expected;
    };
    // Without include hidden, both the flag on the note (3) and the flag on its layer (4) keep a
    // note out, and the one switch brings both back. The limit of 2 keeps the first two matches in
    // index order, so note 5 is the one left off.
    const FilterRow rows[] = {
        {"visible notes in range", false, false, false, 0, {1, 2, 5}},
        {"hidden ones too", false, false, true, 0, {1, 2, 3, 4, 5}},
        {"percussion excluded", true, false, false, 0, {1, 5}},
        {"percussion only", false, true, false, 0, {2}},
        {"at most two", false, false, false, 2, {1, 2}},
    };
    for (const FilterRow& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, row.excludePercussion,
                                                      row.maxCount, row.percussionOnly, false, row.includeHidden,
                                                      false, nullptr, 0, kRangeStart, kRangeEnd);
        const NoteSet* set = NoteSetFind(id);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Entries(set), row.expected) << "the collection took the wrong notes";
        // The set is removed only after its entries were compared, because set points into the
        // chain and must not be read afterwards.
        NoteSetRemove(id);
    }

    // A layer list decides alone: the note on the hidden layer 7 (index 1) is taken, visibility aside.
    const uint16_t layers[] = {1};
    // Include hidden is false here and note 4 is still expected, while the visible notes 1, 2 and
    // 5 are left out because their layer is not in the list.
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                                  false, layers, 1, kRangeStart, kRangeEnd);
    // Entries gives an empty vector for a null set, so a failed collection shows up as a mismatch
    // here and not as a crash.
    EXPECT_EQ(Entries(NoteSetFind(id)), (std::vector<uint32_t>{4})) << "the layer list did not choose the notes";
}

TEST_F(NoteSetCollection, EmptyResultsAndFailures) {
    FixtureTrack table;
    table.timeStep = kEdgeStep;
    table.notes = {Bodiless(3.0f, 3.5f)};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);

    // Finding nothing is not a failure: the caller gets a usable id whose set has count 0, whereas
    // kNoteSetNoId is kept for a refused track.
    const uint32_t none = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                                    false, nullptr, 0, kRangeStart, kRangeEnd);
    const NoteSet* empty = NoteSetFind(none);
    ASSERT_NE(empty, nullptr) << "a collection without matches made no set";
    EXPECT_EQ(empty->count, 0u) << "a collection without matches holds notes";
    EXPECT_EQ(empty->start, kRangeStart) << "an empty collection lost the asked start";
    EXPECT_EQ(empty->end, kRangeEnd) << "an empty collection lost the asked end";
    EXPECT_EQ(empty->keep, 0) << "a collected set is kept past the command";

    // The range asked for is exactly that of the only note, which would pass both edges (3.5
    // against 3.009, 3.0 against 3.491). The count of 0 therefore comes from the empty-only flag
    // and not from the times.
    const uint32_t emptyOnly = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), true, false, 0, false, false,
                                                         false, false, nullptr, 0, 3.0f, 3.5f);
    const NoteSet* range = NoteSetFind(emptyOnly);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count, 0u) << "an empty-only collection took notes";
    EXPECT_EQ(range->capacity, 1u) << "an empty-only collection was not made with one slot";
    EXPECT_EQ(range->end, 3.5f);

    // DLNumTracks is the first index past the table, so this checks the boundary itself.
    EXPECT_EQ(NoteSetCollectInTimeRange(DLNumTracks, false, false, 0, false, false, false, false, nullptr, 0,
                                        kRangeStart, kRangeEnd),
              kNoteSetNoId)
        << "a track past the table was not refused";
    // The cast turns -1 into 4294967295, which has to be refused like any other index past the
    // table.
    EXPECT_EQ(NoteSetCollectInTimeRange(static_cast<uint32_t>(-1), false, false, 0, false, false, false, false,
                                        nullptr, 0, kRangeStart, kRangeEnd),
              kNoteSetNoId)
        << "track -1 was not refused";
}

TEST_F(NoteSetCollection, TimeExtentPrefersStrongNotes) {
    FixtureTrack table;
    table.timeStep = kEdgeStep;
    table.notes = {Bodiless(0.5f, 0.9f), Bodiless(1.0f, 1.5f), Bodiless(2.0f, 2.2f), Bodiless(3.0f, 4.0f)};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    // Volume 5000 is strong, so notes 1 and 3 span 1.0 to 4.0. Note 0, at 200, would pull the
    // start to 0.5 if weaker notes counted beside strong ones.
    const uint32_t volumes[] = {200, 6000, 50, 5000};
    for (uint32_t i = 0; i < 4; ++i) NoteAt(track, i).part.volume = volumes[i];

    float start = 0.0f;
    float end = 0.0f;
    EXPECT_TRUE(DLNotesTimeExtent(track, &start, &end, nullptr, 0));
    EXPECT_EQ(start, 1.0f) << "the strong span does not start at the first strong note";
    EXPECT_EQ(end, 4.0f) << "the strong span does not end at the latest strong end";

    // One step below the strong limit leaves no strong note, and the weak rule takes over: volumes
    // 200 and 4999 count, 50 and 99 do not, which leaves notes 0 and 1 and the span 0.5 to 1.5.
    NoteAt(track, 1).part.volume = 4999;
    NoteAt(track, 3).part.volume = 99;
    EXPECT_TRUE(DLNotesTimeExtent(track, &start, &end, nullptr, 0));
    EXPECT_EQ(start, 0.5f) << "without strong notes the weak span does not start at the first audible note";
    EXPECT_EQ(end, 1.5f) << "a note below volume 100 counted in the weak span";

    // The outputs still hold 0.5 and 1.5 from the call before, so the start of 0 below has to be
    // written by the failing call.
    for (uint32_t i = 0; i < 4; ++i) NoteAt(track, i).part.volume = 0;
    EXPECT_FALSE(DLNotesTimeExtent(track, &start, &end, nullptr, 0)) << "a track without bars reported a span";
    EXPECT_EQ(start, 0.0f) << "without audible notes the span does not start at 0";

    // Both failures return false, but the outputs tell them apart: the start is 0 for a valid
    // track with nothing audible and -1 for a track that was refused.
    EXPECT_FALSE(DLNotesTimeExtent(-1, &start, &end, nullptr, 0)) << "track -1 reported a span";
    EXPECT_EQ(start, -1.0f) << "a refused track did not give -1";
    EXPECT_EQ(end, -1.0f) << "a refused track did not give -1";
}
