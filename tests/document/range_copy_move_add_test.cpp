// Copying, moving and adding blocks of notes on the range-edit fixture track and to a second track:
// where a copy lands, what a move trades places with, that copies share nothing with their originals,
// which set id the result carries, notes added per bar, and transposition of a set.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_set_transpose.h"
#include "document/selection/range_copy.h"
#include "range_edit_fixture.h"

namespace {

using RangeCopy = RangeEditFixture;

// The size check must come first, because the loop indexes got by the length of want. A failed
// ASSERT here leaves only this helper; the calling test runs on.
void ExpectTimes(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": wrong number of bar lines";
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << ": bar line " << i;
}

// Set A spans 5 to 7 s, so its middle is 6 s: a target of 5.5 falls back to the start at 5, and
// 6.5 goes on to the end at 7. The second row expects set A to span the same seconds after the
// first copy.
TEST_F(RangeCopy, ACopyOntoItsOwnInsideLandsAtTheNearerEdge) {
    struct Row { const char* name; float t; float lands; };
    const Row rows[] = {{"first half", 5.5f, 5.0f}, {"second half", 6.5f, 7.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint32_t id = kNoteSetNoId;
        {
            // The edit runs under the edit lock, and the inner block releases it before the
            // results are looked up.
            EditLockGuard lock;
            id = NoteSetCopyTo(setA->id, -1, false, true, false, row.t);
        }
        const NoteSet* copies = NoteSetFind(id);
        ASSERT_NE(copies, nullptr) << "the copy failed";
        ASSERT_EQ(copies->count, 1u);
        EXPECT_NE(id, setA->id) << "a copy should get a set of its own";
        EXPECT_FLOAT_EQ(copies->start, row.lands) << "the copied block landed in the wrong place";
        EXPECT_FLOAT_EQ(NoteAt(track, copies->indexes[0]).start, row.lands) << "the copied note landed wrongly";
    }
    ExpectInvariants();
}

// The notes are compared by body id, set by set, so the check holds on to which notes the sets
// name and not on their indexes in the list.
TEST_F(RangeCopy, AMoveToItsOwnStartChangesNothing) {
    const auto bodies = SetBodies();
    EditLockGuard lock;
    EXPECT_EQ(NoteSetCopyTo(setA->id, -1, true, false, true, 5.0f), setA->id) << "the move should answer its own id";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 5u) << "a move onto itself changed the notes";
    EXPECT_EQ(SetBodies(), bodies) << "a move onto itself changed a set";
    ExpectInvariants();
}

TEST_F(RangeCopy, AMoveLaterByLessThanItsLengthTradesPlacesWithWhatItPasses) {
    // The set names no notes; only its start and end matter, because TimeRangeCopyTo works on the
    // time range.
    NoteSet* range = SetOf(track, {});
    range->start = 2.0f;
    range->end = 4.0f;
    uint32_t result = 0;
    {
        EditLockGuard lock;
        // Moving 2 to 4 s so that it starts at 3 passes over the second from 4 to 5, which drops
        // back to 2 to 3. Passing false moves the block instead of copying it.
        result = TimeRangeCopyTo(range->id, -1, false, 3.0f);
    }
    ASSERT_NE(result, 0u);
    ASSERT_NE(result, kNoteSetNoId) << "the move failed";
    // The line at 2 travels with the block to 3, while the line at 4 belongs to the passed piece
    // and goes back to 2. The lines from 6 on lie outside both pieces and stay.
    ExpectTimes(Bars(), {2.0f, 3.0f, 6.0f, 8.0f, 10.0f}, "both pieces' bar lines should follow them, sorted");
    EXPECT_NEAR(NoteWithBody(1)->start, 3.5f, 1e-4) << "the block should move 1 s later";
    EXPECT_NEAR(range->start, 3.0f, 1e-4) << "the range should follow the moved block";
    EXPECT_NEAR(range->end, 5.0f, 1e-4);
    bool passedMaterialMoved = false;
    const DLNoteList& list = DLTracks[track].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        // Note 2 runs from 3.5 to 4.5 and is cut at the block's end. Its second half, 4 to 4.5, is
        // passed over and ends up at 2 to 2.5. The tolerance is just over one 0.01 s frame.
        if (std::abs(list.notes[i].start - 2.0f) < 0.011f && std::abs(list.notes[i].end - 2.5f) < 0.011f) {
            passedMaterialMoved = true;
        }
    }
    EXPECT_TRUE(passedMaterialMoved) << "the material passed over should sit right before the block";
    ASSERT_FALSE(RecordedBarNotices().empty()) << "the script bars were not told of the moved bar";
    EXPECT_EQ(RecordedBarNotices().back().kind, 'm');
    // Bar 0 begins at the track's start time, so the bar that begins at the line at 2 is bar 1.
    // After the move it begins at 3, behind the line now at 2, and is bar 2.
    EXPECT_EQ(RecordedBarNotices().back().position, 1u);
    EXPECT_EQ(RecordedBarNotices().back().to, 2u);
    ExpectInvariants();
}

// The block 2 to 3.9 moves by 0.05 s and passes only 3.9 to 3.95, which holds no bar line. The
// line at 2 shifts to 2.05 but keeps its place in the order, so no bar index changes.
TEST_F(RangeCopy, AMoveThatPassesNoBarLineLeavesTheScriptBarsAlone) {
    NoteSet* range = SetOf(track, {});
    range->start = 2.0f;
    range->end = 3.9f;
    uint32_t result = 0;
    {
        EditLockGuard lock;
        result = TimeRangeCopyTo(range->id, -1, false, 2.05f);
    }
    ASSERT_NE(result, kNoteSetNoId) << "the move failed";
    for (const BarNotice& notice : RecordedBarNotices()) {
        EXPECT_NE(notice.kind, 'm') << "bar indexes were moved though the block passed no bar line";
    }
    ExpectTimes(Bars(), {2.05f, 4.0f, 6.0f, 8.0f, 10.0f}, "the block's own line moves with it");
    ExpectInvariants();
}

TEST_F(RangeCopy, CopiesShareNothingWithTheirOriginals) {
    const int32_t other = AddTrack(FixtureTrack{});
    ASSERT_GE(other, 0);
    DLNote& original = NoteAt(track, 3);
    // The original gets flags, a script object and a group first, so that anything wrongly carried
    // over shows up in the copies.
    original.flags |= kNoteUndoMark | kNoteNoAutoPhase;
    int scriptObject = 0;
    original.scriptAttributes = &scriptObject;
    AppendGroupNode(track, 9, 0, {3});
    original.groupId = 9;
    uint32_t setCopy = kNoteSetNoId;
    uint32_t single = kNoNoteIndex;
    {
        EditLockGuard lock;
        // The note is 2 s long, so the set copy takes 1 to 3 s and the single copy 4 to 6 s, and
        // the two do not overlap on the other track.
        setCopy = NoteSetCopyTo(setA->id, other, false, true, false, 1.0f);
        single = NoteCopyTo(track, 3, other, true, 4.0f);
    }
    // The pointer refers to a local variable, so it is cleared before the test body ends and the
    // fixture tears the track down.
    original.scriptAttributes = nullptr;
    ASSERT_NE(NoteSetFind(setCopy), nullptr) << "the set copy failed";
    ASSERT_NE(single, kNoNoteIndex) << "the single copy failed";
    // The set copy's index is read from its set after both copies exist, not remembered from
    // before the second one was added.
    const uint32_t copies[] = {NoteSetFind(setCopy)->indexes[0], single};
    for (uint32_t index : copies) {
        SCOPED_TRACE(index);
        const DLNote& copy = NoteAt(other, index);
        ASSERT_NE(copy.part.body, nullptr) << "the copy has no body";
        EXPECT_NE(copy.part.body, NoteAt(track, 3).part.body) << "the copy shares the original's body";
        EXPECT_NE(copy.part.body->id, NoteAt(track, 3).part.body->id) << "the copy's body carries the original's id";
        EXPECT_EQ(copy.scriptAttributes, nullptr) << "the copy shares the original's script attributes";
        EXPECT_EQ(copy.flags & (kNoteUndoMark | kNoteNoAutoPhase), 0u) << "the copy kept the undo or phase flags";
    }
    EXPECT_EQ(NoteAt(other, single).groupId, 0u) << "a single-note copy joined the original's group";
    EXPECT_NE(NoteAt(other, copies[0]).groupId, 0u) << "a set copy should join a copy of the group";
    EXPECT_FLOAT_EQ(NoteAt(other, single).start, 4.0f) << "the single copy should start at the asked time";
    ExpectInvariants();
}

TEST_F(RangeCopy, ACopyToAnotherTrackGetsANewIdAndAMoveKeepsItsOwn) {
    const int32_t other = AddTrack(FixtureTrack{});
    ASSERT_GE(other, 0);
    const uint32_t originalId = setA->id;
    uint32_t copied = kNoteSetNoId;
    uint32_t moved = kNoteSetNoId;
    {
        EditLockGuard lock;
        // The copy has to come before the move, which takes the note out of the track that the
        // copy reads from. The fourth argument chooses between them: true copies, false moves.
        copied = NoteSetCopyTo(originalId, other, false, true, true, 1.0f);
        moved = NoteSetCopyTo(originalId, other, false, false, true, 4.0f);
    }
    EXPECT_NE(copied, originalId) << "a copy should carry a new id";
    EXPECT_NE(copied, kNoteSetNoId) << "the copy failed";
    EXPECT_EQ(moved, originalId) << "a move should keep the set's id";
    const NoteSet* movedSet = NoteSetFind(moved);
    ASSERT_NE(movedSet, nullptr);
    EXPECT_EQ(DLTargetTrack(movedSet), other) << "the moved set should refer to the new track";
    EXPECT_EQ(NoteWithBody(3), nullptr) << "a moved note stayed in its old track";
    EXPECT_EQ(DLTracks[other].noteLists[0].count, 2u) << "the other track should hold the copy and the moved note";
    EXPECT_FLOAT_EQ(NoteAt(other, movedSet->indexes[0]).start, 4.0f) << "the moved note landed in the wrong place";
    // Set A now refers to the other track, so this check passes over it and covers the sets still
    // on the fixture track.
    ExpectInvariants();
}

TEST_F(RangeCopy, ANotePerBarOverBarsTwoToFourOfATwoBarTrack) {
    // With lines only at 2 and 4, bar 2 begins at 4 but has no line to end it. Bars 2 to 4, both
    // included, need lines at 6, 8 and 10, which makes five in all.
    SetBars({2.0f, 4.0f});
    uint32_t id = kNoteSetNoId;
    {
        EditLockGuard lock;
        id = BarRangeAddNote(track, 0, track, 2, 4);
    }
    const NoteSet* copies = NoteSetFind(id);
    ASSERT_NE(copies, nullptr) << "no set of copies was made";
    ASSERT_EQ(copies->count, 3u) << "one copy per bar";
    const float starts[] = {4.0f, 6.0f, 8.0f};
    for (uint32_t k = 0; k < 3; ++k) {
        // Note 0 begins 0.5 s into its own bar, yet its copies begin exactly on the bar lines.
        EXPECT_FLOAT_EQ(NoteAt(track, copies->indexes[k]).start, starts[k]) << "copy " << k << " should start its bar";
    }
    EXPECT_GE(DLTracks[track].barCount, 5u) << "the missing bars should be made";
    EXPECT_FLOAT_EQ(copies->start, 4.0f);
    // The source note lasts 1 s, so the last copy runs from 8 to 9, short of the bar's end at 10.
    EXPECT_FLOAT_EQ(copies->end, 9.0f) << "the set should end with the last copy";
    ExpectInvariants();
}

TEST_F(RangeCopy, AssigningAPitchTransposesEveryNoteToIt) {
    for (uint32_t i : {3u, 4u}) NoteAt(track, i).part.pitch = 57.0f;
    // With the note at 55, assigning 60 is a shift of five semitones. The body's frequency must
    // rise by that same shift, from 220 to about 293.7, whatever pitch the body itself stands for.
    NoteAt(track, 4).part.pitch = 55.0f;
    {
        EditLockGuard lock;
        ASSERT_EQ(NoteSetAssignPitch(setB->id, 60.0f), 1u);
        ASSERT_EQ(NoteSetTranspose(setA->id, 2.0f), 1u);
    }
    EXPECT_NEAR(NoteWithBody(4)->part.pitch, 60.0f, 1e-4) << "the note should take the assigned pitch";
    EXPECT_NEAR(NoteWithBody(4)->part.body->pitch[0], 220.0f * std::pow(2.0f, 5.0f / 12.0f), 0.01f)
        << "the body's pitch should follow";
    EXPECT_NEAR(NoteWithBody(3)->part.pitch, 59.0f, 1e-4) << "the note should be transposed by two semitones";
    // The earlier guard ended with its block, so the lock is taken anew for this call. A missing
    // set answers 0, where the successful calls above answered 1.
    EditLockGuard lock;
    EXPECT_EQ(NoteSetAssignPitch(0xFFFFFF00u, 60.0f), 0u) << "a missing set was transposed";
    ExpectInvariants();
}

}  // namespace
