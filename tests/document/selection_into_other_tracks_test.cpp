// Copying and moving the selected notes into other tracks: times kept, a barless target given the
// source's bar lines, a move leaving the copies selected in the target, every other marked track
// reached, and a new track made after the current one when none is marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/commands/selection_track_copy.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"

namespace {

// Builds a source track with three notes, writes the selection by hand, runs a copy command and
// reads the tracks back through Starts. CopySelectionToTrack is given its target and answers 1 or
// 0, while CopySelectionToMarkedTracks takes its targets from DLTrackMarks and answers with the
// number of tracks reached. The selection, the marks and the track table are global, so each test
// sets its marks and selection before the command and checks all three afterwards.
class SelectionIntoOtherTracks : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        FixtureTrack source;
        for (float start : {1.0f, 2.0f, 3.0f}) source.notes.push_back(FixtureNote{start, start + 0.5f});
        source_ = AddTrack(source);
        DLTracks[source_].timeSigNumerator = 3;
        DLTracks[source_].timeSigDenominator = 4;
        for (uint32_t i = 0; i < 4; ++i) DLSetBarLine(i, source_, 2.0f * static_cast<float>(i + 1));
        std::fill(DLTrackMarks, DLTrackMarks + kMaxTracks, 0);
    }
    void TearDown() override {
        // Marks outlive a test, and one left set would steer a later copy to the wrong tracks, so
        // they are cleared here as well as in SetUp.
        std::fill(DLTrackMarks, DLTrackMarks + kMaxTracks, 0);
        NoteSetFixture::TearDown();
    }

    static void Select(const std::vector<uint32_t>& indexes) {
        NoteSelectionSet->count = 0;
        // Stores the indexes in the order given and checks nothing, so callers pass existing notes
        // in ascending order. The time range is left untouched.
        for (uint32_t index : indexes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = index;
    }
    static std::vector<float> Starts(int32_t track) {
        std::vector<float> starts;
        // Reads in list order without sorting, so comparing the result also checks where the
        // copies were placed in the list.
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) starts.push_back(NoteAt(track, i).start);
        return starts;
    }

    int32_t source_ = -1;
};

TEST_F(SelectionIntoOtherTracks, ACopyKeepsTimesAndGivesABarlessTargetTheBars) {
    const int32_t target = AddTrack(FixtureTrack{});
    // Leaving out the middle note shows that the selected notes are copied and not the whole span
    // between them.
    Select({0, 2});
    ASSERT_EQ(CopySelectionToTrack(target, false), 1) << "the copy was refused";
    EXPECT_EQ(Starts(target), (std::vector<float>{1.0f, 3.0f})) << "the copies are not at the notes' times";
    EXPECT_EQ(Starts(source_), (std::vector<float>{1.0f, 2.0f, 3.0f})) << "a copy changed the source notes";
    EXPECT_EQ(DLTracks[target].barCount, 4u) << "the barless target did not get the source's bars";
    // Index 3 is the last of the four lines, at 2.0 x 4 = 8.0 s.
    EXPECT_EQ(DLBarLineTime(3, target), 8.0f) << "the target's bars are not the source's";
    EXPECT_EQ(NoteSelectionSet->count, 2u) << "a copy changed the selection";
    EXPECT_EQ(CopySelectionToTrack(source_, false), 0) << "a copy onto the track itself was not refused";
    EXPECT_EQ(CopySelectionToTrack(-1, false), 0) << "a copy to no track was not refused";
}

TEST_F(SelectionIntoOtherTracks, AMoveLeavesTheMovedNotesSelectedInTheTarget) {
    const int32_t target = AddTrack(FixtureTrack{});
    Select({1});
    ASSERT_EQ(CopySelectionToTrack(target, true), 1) << "the move was refused";
    EXPECT_EQ(Starts(source_), (std::vector<float>{1.0f, 3.0f})) << "the moved note stayed in the source";
    EXPECT_EQ(Starts(target), (std::vector<float>{2.0f})) << "the moved note did not arrive in the target";
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the moved note is not selected";
    // The note was index 1 in the source but is the first in a target that was empty, so the
    // selection has to hold its new index and not the old one.
    EXPECT_EQ(NoteSelectionSet->indexes[0], 0u) << "the selection is not the moved note";
    EXPECT_EQ(DLTargetTrack(NoteSelectionSet), target) << "the selection does not refer to the target";
}

TEST_F(SelectionIntoOtherTracks, EveryOtherMarkedTrackGetsTheNotes) {
    const int32_t first = AddTrack(FixtureTrack{});
    const int32_t unmarked = AddTrack(FixtureTrack{});
    const int32_t second = AddTrack(FixtureTrack{});
    // The source is marked on purpose: with three marks the expected answer is 2, because the
    // source itself has to be skipped.
    DLTrackMarks[source_] = DLTrackMarks[first] = DLTrackMarks[second] = 1;
    Select({0});
    EXPECT_EQ(CopySelectionToMarkedTracks(false), 2) << "not every other marked track was copied into";
    EXPECT_EQ(Starts(first).size(), 1u) << "a marked track did not get the note";
    EXPECT_EQ(Starts(second).size(), 1u) << "a marked track did not get the note";
    EXPECT_TRUE(Starts(unmarked).empty()) << "an unmarked track got the note";
    EXPECT_EQ(Starts(source_).size(), 3u) << "the source track was copied into itself";
}

TEST_F(SelectionIntoOtherTracks, WithoutMarksANewTrackFollowsTheCurrentOne) {
    const int32_t other = AddTrack(FixtureTrack{});
    Select({2});
    ASSERT_EQ(CopySelectionToMarkedTracks(false), 1) << "no new track was made for the copy";
    // The new track goes in directly after the source, which pushes the track called other up by
    // one; that is why it is read at other + 1 below.
    const int32_t made = source_ + 1;
    // Stops the test here on failure, because the checks below index the track table at the new
    // position.
    ASSERT_EQ(DLNumTracks, 3u) << "the new track was not added";
    EXPECT_EQ(Starts(made), (std::vector<float>{3.0f})) << "the new track does not hold the copy";
    EXPECT_EQ(Starts(other + 1).size(), 0u) << "the track after the new one got notes";
    EXPECT_EQ(DLTracks[made].timeSigNumerator, 3) << "the new track lacks the source's time signature";
    EXPECT_EQ(DLTracks[made].barCount, 4u) << "the new track lacks the source's bars";
    EXPECT_EQ(DLTracks[made].audioTrack, source_) << "the new track's parent is not the source";
    EXPECT_EQ(DLCurrentTrack, made) << "the view did not switch to the new track";
    // Copying into an existing track leaves the selection alone, but here it has to move to the
    // copy. The check stops the test on failure, since the next line uses the first selected
    // index.
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the copy is not selected in the new track";
    EXPECT_EQ(Starts(made)[NoteSelectionSet->indexes[0]], 3.0f) << "the selection is not the copy";
}

}  // namespace
