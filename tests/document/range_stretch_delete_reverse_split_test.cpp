// Stretching, deleting, reversing and splitting blocks of notes on the range-edit fixture track: the
// notes, the bar lines and the note sets follow each edit, the notes that only move keep their length,
// and the script bars hear of removed bars only when bars went.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_set_time_split.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/range_reverse.h"
#include "document/selection/range_stretch.h"
#include "range_edit_fixture.h"
#include "document/effects/effect_entry.h"
#include "sounds/sound_note_frames.h"

namespace {

using RangeStretch = RangeEditFixture;
using RangeDelete = RangeEditFixture;
using RangeReverse = RangeEditFixture;
using SetTimeSplit = RangeEditFixture;

// Runs range edits on a fixture track and compares the bar lines, note times and note sets with
// values worked out by hand. The track begins with bar lines at 2, 4, 6, 8 and 10 s and five
// notes, among them note 1 at 2.5 to 3.5 s, note 3 at 5 to 7 s and note 4 at 8.2 to 9 s. Edits can
// renumber the notes, so many results are looked up by body through NoteWithBody. Each edit runs
// while an EditLockGuard lives, and every test closes with ExpectInvariants.
void ExpectBarTimes(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": wrong number of bar lines";
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << ": bar line " << i;
}

// A time range set of the track over [start, end).
NoteSet* TimeRange(int32_t track, float start, float end) {
    NoteSet* range = NoteSetAppendNew(static_cast<int16_t>(track), 1, false);
    range->start = start;
    range->end = end;
    return range;
}

TEST_F(RangeStretch, AnEndCloserThanAFrameKeepsOneFrame) {
    EditLockGuard lock;
    // The asked end lies 0.1 ms after the block's start at 5 s, so the shortest length applies: 5
    // + 0.01 - 0.001 = 5.009 s.
    ASSERT_EQ(NoteSetStretch(setA->id, false, true, false, true, 5.0001f), 1u);
    EXPECT_NEAR(setA->end, 5.0f + 0.01f - 0.001f, 1e-5) << "the block should keep one frame less 1 ms";
    EXPECT_EQ(NoteSetStretch(0xFFFFFF00u, false, true, false, true, 6.0f), 0u) << "a missing set was stretched";
    ExpectInvariants();
}

TEST_F(RangeStretch, LongerWithMoveBarsOpensTimeAndRescalesTheBlock) {
    NoteSet* range = TimeRange(track, 6.0f, 10.0f);
    {
        EditLockGuard lock;
        // The 4 s become 6, a factor of 1.5 from the start at 6 s: the line at 8 goes to 6 + 2 *
        // 1.5 = 9, and the one at 10 moves to 12 with the range's end.
        ASSERT_EQ(TimeRangeStretchEnd(range->id, 12.0f), 1u);
    }
    ExpectBarTimes(Bars(), {2.0f, 4.0f, 6.0f, 9.0f, 12.0f}, "the inner line rescales and the later one moves");
    ASSERT_NE(NoteWithBody(4), nullptr);
    // The start at 8.2 s gives 6 + 2.2 * 1.5 = 9.3 and the end at 9 s gives 6 + 3 * 1.5 = 10.5;
    // each frame of the body grows from 0.01 to 0.015 s by the same factor.
    EXPECT_NEAR(NoteWithBody(4)->start, 9.3f, 1e-4) << "a note inside the block should be rescaled from its start";
    EXPECT_NEAR(NoteWithBody(4)->end, 10.5f, 1e-4) << "a stretched note's end should be rescaled too";
    EXPECT_NEAR(NoteWithBody(4)->part.body->timeStep, 0.015f, 1e-6) << "the body's frames should last longer";
    EXPECT_NEAR(range->end, 12.0f, 1e-4) << "the range's end should follow the opened time";
    EXPECT_NEAR(NoteWithBody(3)->start, 5.0f, 1e-4) << "the part before the block moved";
    ExpectInvariants();
}

TEST_F(RangeStretch, ShorterWithMoveBarsClosesTheFreedTime) {
    SetBars({2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f});
    NoteSet* range = TimeRange(track, 6.0f, 10.0f);
    {
        EditLockGuard lock;
        // The factor is 0.5: the line at 8 goes to 6 + 2 * 0.5 = 7, the one at 10 to 8, and the
        // one at 12, behind the range, moves back by the 2 s that were freed.
        ASSERT_EQ(TimeRangeStretchEnd(range->id, 8.0f), 1u);
    }
    ExpectBarTimes(Bars(), {2.0f, 4.0f, 6.0f, 7.0f, 8.0f, 10.0f}, "the block halves and the later bars close up");
    EXPECT_NEAR(NoteWithBody(4)->start, 7.1f, 1e-4) << "a note inside the block should be rescaled";
    EXPECT_NEAR(NoteWithBody(4)->end, 7.5f, 1e-4);
    ExpectInvariants();
}

TEST_F(RangeStretch, NotesThatShiftTheirHarmonicsOrFitToBarsOnlyMove) {
    // Note 3 carries a "Fit To Bars" effect entry (its key's low 16 bits are the type).
    DLNoteData* fitted = NoteAt(track, 3).part.body;
    fitted->effects = static_cast<EffectEntry*>(std::calloc(1, sizeof(EffectEntry)));
    fitted->effects[0].key = kEffectTypeFitToBars;
    fitted->effectCount = 1;
    fitted->effectCapacity = 1;
    NoteAt(track, 4).part.body->flags |= kNoteDataShiftFrequencies;
    NoteSet* block = SetOf(track, {3, 4});
    block->start = 5.0f;
    block->end = 9.0f;
    {
        EditLockGuard lock;
        // The block grows from 4 to 8 s, a factor of 2. Note 4 starts at 5 + 3.2 * 2 = 11.4 and
        // keeps its 0.8 s, so it ends at 12.2; note 3 starts with the block, so it stays at 5 s
        // and still ends at 7.
        ASSERT_EQ(NoteSetStretch(block->id, false, true, false, false, 13.0f), 1u);
    }
    struct Row { const char* name; uint32_t note; float start; float end; };
    const Row rows[] = {{"Fit To Bars", 3, 5.0f, 7.0f}, {"shifted harmonics", 4, 11.4f, 12.2f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(NoteWithBody(row.note)->start, row.start, 1e-4) << "the note's start should be rescaled";
        EXPECT_NEAR(NoteWithBody(row.note)->end, row.end, 1e-4) << "the note should keep its length";
    }
    ExpectInvariants();
}

TEST_F(RangeStretch, ASampledSoundBodyGetsTheFramesOfItsNewLength) {
    DLNoteData* body = NoteAt(track, 4).part.body;  // 80 frames of 0.01 s
    body->flags |= kNoteDataNoJoin;
    body->harmonics[0]->amplitude[0] = 1234;
    NoteSet* block = SetOf(track, {4});
    block->start = 8.2f;
    block->end = 9.0f;
    {
        EditLockGuard lock;
        // The 0.8 s become 1.6, which at 0.01 s a frame is 160 frames; frames 0 to 79 are the old
        // ones, so index 80 is the first added.
        ASSERT_EQ(NoteSetStretch(block->id, false, true, false, false, 9.8f), 1u);
    }
    EXPECT_EQ(NoteDataFrameCount(body), 160) << "the sound body should get the frames of its doubled length";
    EXPECT_NEAR(body->timeStep, 0.01f, 1e-6) << "a sound body's frames should keep their length";
    EXPECT_EQ(body->harmonics[0]->amplitude[0], 1234) << "the sound's own frames should stay";
    EXPECT_EQ(body->harmonics[0]->amplitude[80], kSoundNoteFullLevel)
        << "the added frames should hold the sound at its full level";
    ExpectInvariants();
}

TEST_F(RangeStretch, AnEarlierStartStopsAtThePrecedingBarLine) {
    {
        EditLockGuard lock;
        // A start at 3 s would cross the line at 4 s, so it is held 9 ms behind that line, the
        // same one frame less 1 ms as the shortest block.
        ASSERT_EQ(NoteSetStretchStart(setA->id, true, false, 3.0f), 1u);
    }
    EXPECT_NEAR(setA->start, 4.009f, 1e-4) << "the start passed the bar line in front of the block";
    EXPECT_NEAR(NoteAt(track, 3).start, 4.009f, 1e-4) << "the note should start where the block starts";
    // With the end fixed, the block grows from 2 to 2.991 s. The line at 6 s was 1 s before the
    // end and is now 2.991 / 2 = 1.4955 s before it, at 5.5045 s.
    EXPECT_NEAR(NoteAt(track, 3).end, 7.0f, 1e-4) << "the block's end should stay";
    // The line at 6 s lies inside the block and follows the rescale towards its end at 7 s.
    ExpectBarTimes(Bars(), {2.0f, 4.0f, 7.0f - (7.0f - 4.009f) / 2.0f, 8.0f, 10.0f}, "the inner line should rescale");
    ExpectInvariants();
}

TEST_F(RangeDelete, BarsThreeAndFourGoWithTheirTime) {
    SetBars({2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f});
    {
        EditLockGuard lock;
        // Bars count from 0, so bars 3 and 4 are 6 to 10 s. With those 4 s gone, the line at 12 s
        // becomes 8 and ends old bar 5.
        ASSERT_EQ(BarRangeDelete(track, 3, 4), 1u);
    }
    ExpectBarTimes(Bars(), {2.0f, 4.0f, 6.0f, 8.0f}, "the line ending bar 2 should stay and old bar 5 follow it");
    ASSERT_EQ(RecordedBarNotices().size(), 1u) << "the script bars should hear of the removed bars once";
    EXPECT_EQ(RecordedBarNotices()[0].position, 3u);
    EXPECT_EQ(RecordedBarNotices()[0].count, -2);
    EXPECT_EQ(NoteWithBody(4), nullptr) << "a note inside the bars survived";
    const DLNoteList& list = DLTracks[track].noteLists[0];
    // Note 4 lay inside the bars and is gone; note 3 is cut back at 6 s, which leaves four of the
    // five notes.
    EXPECT_EQ(list.count, 4u) << "the part of the crossing note inside the bars should go, the rest stay";
    for (uint32_t i = 0; i < list.count; ++i) EXPECT_LE(list.notes[i].end, 6.0f + 1e-3) << "note " << i;
    ExpectInvariants();
}

TEST_F(RangeDelete, ARangeWithoutBarLinesTellsTheScriptBarsNothing) {
    NoteSet* range = TimeRange(track, 2.5f, 3.5f);
    {
        EditLockGuard lock;
        // The 1 s span holds no line, so the lines behind it move back by 1 s, 4 to 3 and so on,
        // and no bar is lost.
        ASSERT_EQ(TimeRangeDelete(range->id, false), 1u);
    }
    EXPECT_TRUE(RecordedBarNotices().empty()) << "a range without bar lines changed the script bar indexes";
    EXPECT_EQ(NoteWithBody(1), nullptr) << "the note inside the range survived";
    ExpectBarTimes(Bars(), {2.0f, 3.0f, 5.0f, 7.0f, 9.0f}, "the later bar lines should close up");
    EXPECT_NEAR(NoteWithBody(3)->start, 4.0f, 1e-4) << "a later note should move back by the range";
    EXPECT_EQ(TimeRangeDelete(0xFFFFFF00u, false), 0u) << "a missing range was deleted";
    ExpectInvariants();
}

// The notes each stored undo step held, in the order the steps were stored.
std::vector<std::vector<uint32_t>>& StoredUndoSteps() {
    // The hook that fills the list captures nothing, so the list has to be reachable without one.
    // It outlives a test, which is why the test clears it first.
    static std::vector<std::vector<uint32_t>> steps;
    return steps;
}

TEST_F(RangeDelete, WithUndoOneStepHoldsTheRangesNotesBeforeTheyGo) {
    StoredUndoSteps().clear();
    // Setting hooks hands back the ones in use. Empty hooks go in just to read the current ones,
    // which are put back at once; the recording copy then differs from them in storeSetUndoStep
    // alone.
    RangeEditHooks recording = SetRangeEditHooks({});
    SetRangeEditHooks(recording);
    recording.storeSetUndoStep = [](NoteSet* set) {
        // The indexes are copied during the call, because the deletion that follows removes these
        // notes and renumbers others.
        StoredUndoSteps().emplace_back(set->indexes, set->indexes + set->count);
    };
    ScopedHook<RangeEditHooks> undo(SetRangeEditHooks, recording);
    NoteSet* range = TimeRange(track, 2.0f, 4.0f);
    {
        EditLockGuard lock;
        ASSERT_EQ(TimeRangeDelete(range->id, true), 1u);
        ASSERT_EQ(StoredUndoSteps().size(), 1u) << "deleting with undo should store exactly one step";
        EXPECT_EQ(StoredUndoSteps()[0], (std::vector<uint32_t>{1, 2})) << "the step should hold the range's notes";
        ASSERT_EQ(BarRangeDelete(track, 0, 0), 1u);
    }
    EXPECT_EQ(StoredUndoSteps().size(), 1u) << "deleting bars stored an undo step";
    ExpectInvariants();
}

TEST_F(RangeDelete, ScatteredNotesGoInOnePassAndTheRestKeepTheirOrder) {
    NoteSet* doomed = SetOf(track, {4, 0, 2});
    doomed->start = 0.0f;
    doomed->end = 12.0f;
    {
        EditLockGuard lock;
        // The set was given its indexes out of order. With 0, 2 and 4 gone, note 1 becomes index 0
        // and note 3 index 1, which is what the selection and setA show below.
        ASSERT_EQ(NoteSetDelete(doomed->id, false, 0), 1u);
    }
    const DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.count, 2u) << "three of five notes should go";
    EXPECT_EQ(list.notes[0].part.body->id, kBodyIdBase + 1) << "the notes that stay should keep their order";
    EXPECT_EQ(list.notes[1].part.body->id, kBodyIdBase + 3);
    EXPECT_EQ(doomed->count, 0u) << "the deleted notes should leave their set";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0})) << "the selection should follow its kept note";
    EXPECT_EQ(Entries(setA), (std::vector<uint32_t>{1})) << "a set should follow its kept note";
    EXPECT_EQ(setB->count, 0u) << "a set whose notes all went should be empty";
    ExpectInvariants();
}

TEST_F(RangeDelete, ARangeOffTheBarGridKeepsTheBarLinesInOrder) {
    SetBars({2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f});
    NoteSet* range = TimeRange(track, 7.0f, 9.0f);
    {
        EditLockGuard lock;
        // The range cuts into the bars from 6 to 8 and from 8 to 10 s. The line at 8 is pulled to
        // 7, the one at 10 goes, and the one at 12 moves back 2 s to 10, so the lines keep rising.
        ASSERT_EQ(TimeRangeDelete(range->id, false), 1u);
    }
    // The line at 8 s ends the bar before the range at the range's start; the bar it began goes.
    ExpectBarTimes(Bars(), {2.0f, 4.0f, 6.0f, 7.0f, 10.0f}, "deleting time off the bar grid");
    ExpectInvariants();
}

TEST_F(RangeReverse, ReversingTwiceRestoresTimesAndBars) {
    NoteSet* range = TimeRange(track, 2.0f, 7.0f);
    const std::vector<float> lines = Bars();
    {
        EditLockGuard lock;
        // A time t in the range becomes 2 + 7 - t: the lines at 4 and 6 s become 5 and 3, and note
        // 1, which ended at 3.5 s, now starts at 5.5. The line at 2 s, on the range's edge, stays.
        ASSERT_EQ(TimeRangeReverse(range->id), 1u);
    }
    ExpectBarTimes(Bars(), {2.0f, 3.0f, 5.0f, 8.0f, 10.0f}, "the inner lines should mirror in the range");
    EXPECT_NEAR(NoteWithBody(1)->start, 5.5f, 1e-4) << "a note should mirror in the range";
    EXPECT_FLOAT_EQ(DLTracks[track].startTime, 0.0f) << "the start time moved";
    {
        EditLockGuard lock;
        ASSERT_EQ(TimeRangeReverse(range->id), 1u);
    }
    ExpectBarTimes(Bars(), lines, "reversing twice should restore the bar lines");
    EXPECT_NEAR(NoteWithBody(1)->start, 2.5f, 1e-4) << "reversing twice should restore a note's start";
    EXPECT_NEAR(NoteWithBody(1)->end, 3.5f, 1e-4) << "reversing twice should restore a note's end";
    ExpectInvariants();
}

TEST_F(SetTimeSplit, ACountingRunWhereNoNoteCrossesCountsNothing) {
    const auto bodies = SetBodies();
    EditLockGuard lock;
    int32_t counter = 0;
    ASSERT_EQ(NoteSetSplitAtTime(setB, false, true, &counter, nullptr, 5.0f), 1u);
    EXPECT_EQ(counter, 0) << "no note of the set crosses 5 s";
    ASSERT_EQ(NoteSetSplitAtTime(setA, false, true, &counter, nullptr, 6.0f), 1u);
    EXPECT_EQ(counter, 1) << "the note from 5 to 7 s crosses 6 s";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 5u) << "a counting run split a note";
    EXPECT_EQ(SetBodies(), bodies) << "a counting run changed a set";
    ExpectInvariants();
}

TEST_F(SetTimeSplit, ASplitGroupMemberMovesToTheKeptSidesGroup) {
    AppendGroupNode(track, 7, 0, {3, 4});
    NoteAt(track, 3).groupId = 7;
    NoteAt(track, 4).groupId = 7;
    NoteSet* block = SetOf(track, {3, 4});
    block->start = 5.0f;
    block->end = 9.0f;
    {
        EditLockGuard lock;
        // Note 3 is cut into 5 to 6 and 6 to 7 s; the set drops the first part and keeps the
        // second together with note 4.
        ASSERT_EQ(NoteSetSplitAtTime(block, false, true, nullptr, nullptr, 6.0f), 1u);
    }
    const DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.count, 6u) << "the note crossing 6 s should be split";
    ASSERT_EQ(block->count, 2u) << "the set should keep the part after 6 s and the later note";
    // The split puts a sixth note in the list, so the kept notes are reached through the set's
    // updated indexes and not by 3 and 4.
    const DLNote& after = list.notes[block->indexes[0]];
    const DLNote& later = list.notes[block->indexes[1]];
    EXPECT_NEAR(after.start, 6.0f, 0.011f) << "the set kept the wrong part";
    EXPECT_NE(after.groupId, 0u) << "the kept part lost its group";
    EXPECT_EQ(after.groupId, later.groupId) << "the kept notes should share the copied group";
    for (uint32_t i = 0; i < list.count; ++i) {
        if (std::abs(list.notes[i].start - 5.0f) < 1e-4) {
            EXPECT_EQ(list.notes[i].groupId, 0u) << "the dropped part kept its group";
        }
    }
    ExpectInvariants();
}

}  // namespace
