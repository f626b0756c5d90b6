// Cutting a time range out of the current track (notes inside with 1.5 frames of slack deleted, notes
// reaching in shortened, bar lines at the edges kept or closed up, the whole track keeping one frame)
// and lengthening it through the paste command.
#include <gtest/gtest.h>

#include <vector>

#include "document/tracks/track_time_range_edits.h"
#include "fep_owned_track_fixture.h"
#include "storage/note_clipboard.h"

namespace {

// NoteClipboardKind is a global that the extend test changes, so it is set to 0 both before and
// after each test.
class TrackTimeRangeDelete : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteClipboardKind = 0;
    }
    void TearDown() override {
        NoteClipboardKind = 0;
        FepOwnedTrackFixture::TearDown();
    }
    // A current track of 4 s (400 frames at 0.01 s) holding the notes, bar lines at the given times.
    int32_t AddCutTrack(const std::vector<FixtureNote>& notes, const std::vector<float>& lines) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t index = AddTrack(table, true);
        // AddTrack sets the time step but not the length, so the frame count is filled in here: 4
        // s / 0.01 s = 400.
        DLTracks[index].frameCount = 400;
        SetBarLines(index, lines);
        return index;
    }
};

}  // namespace

// All the notes go through a single cut, so the rows also check that the surviving notes keep
// their order in the list.
TEST_F(TrackTimeRangeDelete, NotesInsideGoAndNotesReachingInAreShortened) {
    struct Row {
        const char* name;
        float start;
        float end;
        bool kept;
        float newStart;
        float newEnd;
    };
    // The cut is [1, 2) s.
    const Row rows[] = {
        {"1 frame before and after the cut: inside", 0.99f, 2.01f, false, 0, 0},
        {"starts 2 frames before: shortened to t", 0.98f, 1.5f, true, 0.98f, 1.0f},
        {"end would come within 2 frames of its start", 0.984f, 1.5f, true, 0.984f, 1.004f},
        {"ends inside, starts well before", 0.5f, 1.2f, true, 0.5f, 1.0f},
        {"after the cut: moved back", 2.5f, 3.0f, true, 1.5f, 2.0f},
        {"before the cut: untouched", 0.2f, 0.5f, true, 0.2f, 0.5f},
        {"spans the cut: closes up", 0.5f, 3.0f, true, 0.5f, 2.0f},
    };
    // The slack of 1.5 frames is 0.015 s, so a note counts as inside from 0.985 to 2.015 s; 0.99
    // to 2.01 is deleted, while a start at 0.98 is kept. The note starting at 0.984 would be left
    // with 0.016 s, under two frames, so its end is set to 0.984 + 0.02 = 1.004.
    std::vector<FixtureNote> notes;
    for (const Row& row : rows) notes.push_back(FixtureNote{row.start, row.end});
    const int32_t track = AddCutTrack(notes, {});

    // The arguments are a start and a length, not a start and an end.
    ASSERT_EQ(DLDeleteTimeRange(1.0f, 1.0f), 1u) << "the cut was refused";
    // Counts the surviving notes. Deleted rows do not advance it, so it is both the list index of
    // the next kept note and, after the loop, the expected count.
    uint32_t next = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.kept) continue;
        ASSERT_LT(next, DLTracks[track].noteLists[0].count) << "a note that should stay was deleted";
        const DLNote& note = NoteAt(track, next++);
        EXPECT_NEAR(note.start, row.newStart, 1e-4) << "the start moved wrongly";
        EXPECT_NEAR(note.end, row.newEnd, 1e-4) << "the end moved wrongly";
        EXPECT_NEAR(note.placementStart, row.newStart, 1e-4) << "the placement start did not move with it";
        EXPECT_NEAR(note.sortedEnd, row.newEnd, 1e-4) << "the sorted end did not move with it";
        EXPECT_NEAR(note.sourceEnd, row.newEnd, 1e-4) << "the source end did not move with it";
    }
    EXPECT_EQ(DLTracks[track].noteLists[0].count, next) << "a note inside the cut was kept";
    // 1 s at 0.01 s a frame is 100 frames, leaving 300 of 400.
    EXPECT_EQ(DLTracks[track].frameCount, 300u) << "the frame count did not lose the cut's 100 frames";
}

TEST_F(TrackTimeRangeDelete, BarLinesAtTheEdgesStayOrCloseUp) {
    const int32_t track = AddCutTrack({}, {0.5f, 1.0f, 1.5f, 2.0f, 3.0f});
    // Set before the cut at 1 s, so it has to stay where it is.
    DLTracks[track].startTime = 0.25f;
    ASSERT_EQ(DLDeleteTimeRange(1.0f, 1.0f), 1u);
    // The line at 2.0 closes up to 1.0 and 3.0 to 2.0. Two lines at 1.0 are expected, as the moved
    // one is not merged with the one already there.
    EXPECT_EQ(BarLines(track), (std::vector<float>{0.5f, 1.0f, 1.0f, 2.0f}))
        << "the line at t must stay, the one inside go, the one at t + l move to t";
    EXPECT_EQ(DLTracks[track].barCount, 4u);
    EXPECT_EQ(DLTracks[track].startTime, 0.25f) << "a start time before the cut moved";
}

TEST_F(TrackTimeRangeDelete, WholeTrackKeepsOneFrameAndBadRangesChangeNothing) {
    const int32_t track = AddCutTrack({FixtureNote{1.0f, 2.0f}}, {4.0f});
    // The refusal has to come before any change, so the frame count and the notes are both
    // checked.
    ASSERT_EQ(DLDeleteTimeRange(2.0f, -1.0f), 0u) << "a range ending before it starts was accepted";
    EXPECT_EQ(DLTracks[track].frameCount, 400u) << "a refused cut changed the frame count";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 1u) << "a refused cut deleted notes";

    // The cut covers all 400 frames, yet a track may not drop to zero frames.
    ASSERT_EQ(DLDeleteTimeRange(0.0f, 4.0f), 1u);
    EXPECT_EQ(DLTracks[track].frameCount, 1u) << "deleting the whole track did not keep one frame";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 0u);
}

TEST_F(TrackTimeRangeDelete, ExtendByLessThanHalfAFrameChangesNothing) {
    const int32_t track = AddCutTrack({FixtureNote{1.0f, 2.0f}}, {4.0f});
    // Given a nonzero value so that the last check can notice if extending leaves the kind
    // changed.
    NoteClipboardKind = 2;
    // 0.004 s is 0.4 of a frame, which counts as done (1) without adding anything.
    EXPECT_EQ(DLExtendTrack(1.0f, 0.004f), 1u) << "a sub-frame extension was not accepted as done";
    EXPECT_EQ(DLTracks[track].frameCount, 400u) << "a sub-frame extension changed the track";
    // Both calls are run and only their return values are compared; the test does not look at the
    // track's length after them.
    EXPECT_EQ(DLExtendTrack(1.0f, 1.0f), PasteNotesCommand(0, 1, 1.0f, 0.0f, 1.0f))
        << "the paste command's answer was not passed on";
    EXPECT_EQ(NoteClipboardKind, 2u) << "extending the track left the clipboard kind changed";
}

TEST_F(TrackTimeRangeDelete, RangeToFramesKeepsTheCountBeforeClamping) {
    AddCutTrack({}, {});
    // The starting values differ from every expected result, so an output that was never written
    // would show.
    uint32_t start = 99;
    uint32_t count = 99;
    // The count is the end frame less the start frame before it is held at 0: 5 - (-4) = 9.
    // Holding the start first would give 5.
    ASSERT_EQ(DLTimeRangeToFrames(-0.05f, 0.1f, &start, &count), 1u);
    EXPECT_EQ(start, 0u) << "a negative start frame was not held at 0";
    EXPECT_EQ(count, 9u) << "the count was not taken from the unheld start frame (-4 .. 5)";
    // A negative length is refused, and count must still hold the 9 from the call before.
    EXPECT_EQ(DLTimeRangeToFrames(1.0f, -0.5f, &start, &count), 0u);
    EXPECT_EQ(count, 9u) << "a refused conversion wrote its outputs";
}
