// The selection and note operations on fixture tracks: transposing against the whole pitch range
// (whole-semitone clamping, percussion and tiny shifts left alone), the index range of an empty
// selection, the bar at a time just before a bar line, the stacked track rows, and a track switch refused
// while a track is armed for live input (and, once made, forgetting both tracks' captured ranges).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../document/note_set_fixture.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/view/bar_at_time.h"
#include "editor/view/current_track_view.h"
#include "editor/notes/note_transpose.h"
#include "scripting/events/editor_key_offer.h"
#include "editor/drag/note_drag_steps.h"
#include "editor/notes/select_all_notes.h"
#include "editor/notes/selection_duplicate.h"
#include "document/selection/edit_lock.h"
#include "document/selection/selection.h"
#include "editor/view/track_rows.h"
#include "editor/view/view_scroll_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "platform/window_calls.h"
#include "document/view_ranges.h"

namespace {

// Runs editing and view operations on small tracks built in memory, then reads the notes and
// globals they change. The operations find their subject through shared state, such as the
// selection set, the current track and the armed track, so a test builds its track first and sets
// these before the call. Pitch is held twice, in semitones on the note's part and as frequencies
// in its body, and a transpose has to move both.
class SelectionOperations : public NoteSetFixture {
protected:
    // Both indexes are globals that would carry over into the next test, so they go back to -1,
    // meaning none.
    void TearDown() override {
        InputLayerTrack = -1;
        CurrentNoteIndex = -1;
        NoteSetFixture::TearDown();
    }
};

TEST_F(SelectionOperations, TransposeKeepsWholeSemitonesInsideThePitchRange) {
    struct Case {
        const char* what;
        float pitch;
        bool percussion;
        float semitones;
        float expected;
    };
    // With the low limit at 24, pitch 30.5 has 6.5 semitones of room below it. The shift of -12 is
    // cut to the 6 whole semitones that fit, so the note ends at 24.5 and keeps its fraction.
    const std::vector<Case> cases = {
        {"pitch 30 down 12 stops 6 below, at the range's low pitch 24", 30.0f, false, -12.0f, 24.0f},
        {"pitch 30.5 down 12 also moves 6 whole semitones", 30.5f, false, -12.0f, 24.5f},
        {"a shift inside the range moves the whole amount", 60.0f, false, 12.0f, 72.0f},
        {"a percussion note is not transposed", 60.0f, true, 12.0f, 60.0f},
        {"a shift under 0.01 semitone changes nothing", 60.0f, false, 0.005f, 60.0f},
    };
    // The limit is shared, so it is pinned for the worked numbers and put back after the loop.
    const float low = FullPitchRange[0];
    FullPitchRange[0] = 24.0f;
    for (const Case& c : cases) {
        FixtureTrack table;
        FixtureNote note{1.0f, 2.0f};
        note.percussion = c.percussion;
        table.notes = {note};
        const int32_t track = AddTrack(table);
        DLNote& n = NoteAt(track, 0);
        n.part.pitch = c.pitch;
        const float before = n.part.body->pitch[0];
        TransposeNote(track, 0, 0, 0, 0, 0, 1, 0, -1, -1, true, false, c.semitones);
        EXPECT_FLOAT_EQ(n.part.pitch, c.expected) << c.what;
        if (!c.percussion) {
            // The body holds frequencies, so a shift becomes a ratio: 6 semitones down multiplies
            // by 2^(-6/12), about 0.707. Working from the expected pitch checks that the body was
            // clamped by the same amount as the part.
            EXPECT_NEAR(n.part.body->pitch[0], before * std::pow(2.0f, (c.expected - c.pitch) / 12.0f), 0.01f) << c.what;
        }
    }
    FullPitchRange[0] = low;
}

TEST_F(SelectionOperations, EmptySelectionHasNoIndexRange) {
    AddTrack(BodilessTrack({1.0f, 2.0f}));
    // Both outputs start at 7, so a -1 can only have been written by the call.
    int32_t lowest = 7;
    int32_t highest = 7;
    SelectionIndexRange(&lowest, &highest);
    EXPECT_EQ(lowest, -1);
    EXPECT_EQ(highest, -1);
}

TEST_F(SelectionOperations, BarAtTimeLooksPastOneFrame) {
    FixtureTrack table;
    const int32_t track = AddTrack(table);
    DLTrack& record = DLTracks[track];
    DLTrackTables* tables = DLTrackTablesOf(&record);
    ASSERT_NE(tables, nullptr);
    record.startTime = 0.0f;
    record.barCount = 3;
    // An entry is the end of a bar: bar 0 runs from the track's start to 2, bar 1 to 4 and bar 2
    // to 6. Time 3.995 lies in bar 1 but only 0.005 s before its end, so bar 2 is given.
    tables->barLineTimes[0] = 2.0f;
    tables->barLineTimes[1] = 4.0f;
    tables->barLineTimes[2] = 6.0f;
    float start = 0.0f;
    float end = 0.0f;
    EXPECT_EQ(BarAtTime(&start, &end, false, 1.0f), 0);
    EXPECT_FLOAT_EQ(start, 0.0f) << "the first bar starts at the track's start";
    EXPECT_EQ(BarAtTime(&start, &end, false, 3.995f), 2) << "a time within a frame of a bar line gives the next bar";
    EXPECT_FLOAT_EQ(start, 4.0f);
    EXPECT_FLOAT_EQ(end, 6.0f);
    EXPECT_EQ(BarAtTime(&start, &end, false, 7.0f), 3) << "past the last bar line: the bar count";
    EXPECT_EQ(start, -1.0f);
}

TEST_F(SelectionOperations, StackedRowsFollowLanes) {
    const int32_t a = AddTrack(BodilessTrack({1.0f}));
    const int32_t b = AddTrack(BodilessTrack({1.0f}));
    // Two lanes against one show the formula: 120 + 60 is 180 and 2 x 120 + 60 is 300. Row b then
    // begins at 180, and 480 is the first position below both rows.
    DLTracks[b].listCount = 2;
    EXPECT_EQ(TrackRowHeight(a), 180) << "a row is a unit per lane and two margins";
    EXPECT_EQ(TrackRowHeight(b), 300) << "a row is a unit per lane and two margins";
    EXPECT_EQ(TrackRowTop(b), 180);
    EXPECT_EQ(TrackRowAtY(179), a);
    EXPECT_EQ(TrackRowAtY(180), b);
    EXPECT_EQ(TrackRowAtY(480), static_cast<int32_t>(DLNumTracks)) << "below every row: the track count";

    // Rows that fit the view do not scroll; once they do not, showing the last row scrolls as far as the
    // limit allows, and no further.
    const Rect32 bounds = StoredViewBounds;
    // Rect32 holds top, left, bottom and right, so this view is 700 high. The two rows take 480
    // and fit; the two added below bring the stack to 1080, which does not.
    StoredViewBounds = Rect32{0, 0, 700, 1000};
    EXPECT_EQ(ViewRowScrollMax(), 0) << "rows that fit the view may scroll";
    const int32_t c = AddTrack(BodilessTrack({1.0f}));
    DLTracks[c].listCount = 2;
    const int32_t d = AddTrack(BodilessTrack({1.0f}));
    DLTracks[d].listCount = 2;
    ViewRowScroll = 0;
    ScrollToTimeAndRow(-1.0f, d, false);
    EXPECT_GT(ViewRowScroll, 0) << "the last row was not brought into view";
    EXPECT_EQ(ViewRowScroll, ViewRowScrollMax()) << "the row scroll's limit is not where the last row shows whole";
    EXPECT_EQ(ViewScrollYMax(), 0) << "the view itself scrolls vertically";
    ViewRowScroll = 0;
    StoredViewBounds = bounds;
}

TEST_F(SelectionOperations, APartialTransposeTakesTheNotesPitchFromItsBody) {
    FixtureTrack table;
    table.notes = {FixtureNote{1.0f, 2.0f}};
    const int32_t track = AddTrack(table);
    DLNote& n = NoteAt(track, 0);
    // Takes the note's pitch from its body first, so that the baseline read next is comparable
    // with the pitch after the transpose.
    NoteRefreshPartSummary(&n, 0, track);
    const float pitch = n.part.pitch;
    const int32_t frames = NoteDataPitchFrameCount(n.part.body);
    ASSERT_GT(frames, 2);
    // Raises only the first half of the frames by an octave. The bounds below stay half a semitone
    // away from no shift and from the full shift, so no exact way of averaging is assumed.
    TransposeNote(track, 0, 0, 0, 0, 0, 1, 0, 0, frames / 2, true, false, 12.0f);
    EXPECT_GT(n.part.pitch, pitch + 0.5f) << "the raised half did not lift the note's pitch";
    EXPECT_LT(n.part.pitch, pitch + 11.5f) << "a half-raised note took the whole shift";
}

TEST_F(SelectionOperations, TrackSwitchIsRefusedWhileArmed) {
    const int32_t a = AddTrack(BodilessTrack({1.0f}));
    const int32_t b = AddTrack(BodilessTrack({1.0f}), false);
    DLTrackRecomputeExtent(b);
    DLCurrentTrack = a;
    InputLayerTrack = a;
    EXPECT_FALSE(SetCurrentTrackView(b, 0)) << "an armed track keeps the view";
    EXPECT_EQ(DLCurrentTrack, a);
    InputLayerTrack = -1;
    NoteSelectionSet->start = 0.5f;
    NoteSelectionSet->end = 0.8f;
    for (int32_t t : {a, b}) {
        // Both tracks get a captured range, since the switch must clear it on the track being left
        // as well as on the one entered.
        DLTracks[t].captureFirstFrame = 10;
        DLTracks[t].captureEndFrame = 90;
    }
    EXPECT_TRUE(SetCurrentTrackView(b, 0));
    EXPECT_EQ(DLCurrentTrack, b);
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 0.5f) << "the time selection is carried over to the new track";
    for (int32_t t : {a, b}) {
        EXPECT_EQ(DLTracks[t].captureFirstFrame, 0u) << "the switch keeps the captured range of track " << t;
        EXPECT_EQ(DLTracks[t].captureEndFrame, 0u) << "the switch keeps the captured range of track " << t;
    }
}

TEST_F(SelectionOperations, DuplicateIsClippedToTheRangeAndBecomesTheCurrentNote) {
    FixtureTrack table;
    table.notes = {FixtureNote{1.0f, 3.0f}, FixtureNote{4.0f, 5.0f}};
    table.notes[0].frames = 200;
    const int32_t track = AddTrack(table, true);
    NoteAt(track, 0).part.pitch = 57.0f;  // 220 Hz
    NoteSelect(0, nullptr, nullptr, false, true, false, kSelectOptionsPlain);
    // The range lies inside note 0, which runs from 1 to 3, so both ends of the copy have to be
    // cut. At 200 frames for 2 s a frame is 0.01 s, and the tolerance of 0.011 allows for one
    // frame of rounding.
    NoteSelectionSet->start = 1.5f;
    NoteSelectionSet->end = 2.5f;
    CurrentNoteIndex = 0;
    {
        EditLockGuard lock;
        DuplicateSelectionInTimeRange();
    }
    ASSERT_EQ(DLTracks[track].noteLists[0].count, 3u) << "the selected note was copied";
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the copy alone is selected";
    const DLNote& copy = NoteAt(track, NoteSelectionSet->indexes[0]);
    EXPECT_NEAR(copy.placementStart, 1.5f, 0.011f) << "the copy starts at the time selection";
    EXPECT_NEAR(copy.placementEnd, 2.5f, 0.011f) << "the copy ends at the time selection";
    EXPECT_EQ(CurrentNoteIndex, static_cast<int32_t>(NoteSelectionSet->indexes[0])) << "the copy is the current note";
    EXPECT_NEAR(NoteAt(track, 0).placementEnd, 3.0f, 0.001f) << "the original note stays whole";
}

TEST_F(SelectionOperations, TransposeKeysSmoothTheJoinWithAnUnselectedNeighbour) {
    FixtureTrack table;
    // The notes touch at 2.0, which makes the join; selecting only note 1 leaves note 0 as the
    // unmoved neighbour.
    table.notes = {FixtureNote{1.0f, 2.0f}, FixtureNote{2.0f, 3.0f}};
    table.notes[0].frames = 100;
    table.notes[1].frames = 100;
    const int32_t track = AddTrack(table, true);
    DLTrackRecomputeExtent(track);
    for (uint32_t i = 0; i < 2; ++i) NoteAt(track, i).part.pitch = 57.0f;  // 220 Hz
    ASSERT_FALSE(SemitoneSnapActive()) << "the fixture expects semitone snapping off";
    NoteSelect(1, nullptr, nullptr, false, true, false, kSelectOptionsPlain);
    EditorOnKey(398, 1);
    const DLNoteData* body = NoteAt(track, 1).part.body;
    EXPECT_FLOAT_EQ(NoteAt(track, 1).part.pitch, 56.0f) << "Down moves the note a semitone";
    // A semitone below 220 Hz is about 207.7 Hz. Frame 0 must still be near 220, so a plain shift
    // of the whole body would fail here, while frame 50, half a second in, must have reached the
    // lower pitch.
    EXPECT_NEAR(body->pitch[0], 220.0f, 2.0f) << "the moved note glides from where its neighbour ends";
    EXPECT_NEAR(body->pitch[50], 220.0f * std::pow(2.0f, -1.0f / 12.0f), 0.5f) << "past the glide it is transposed";
}

}  // namespace
