// Splitting one note in time (DLSplitNote), cutting the notes of a set at its range and by band
// (NoteSetSplitAtRange), splitting every note at a time and duplicating notes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/selection/edit_lock.h"
#include "document/notes/note_splitting.h"
#include "document/notes/slice_editing.h"
#include "editor/notes/note_view_refresh.h"
#include "storage/fep_list.h"
#include "storage/undo_change_set.h"
#include "split_fixture.h"

namespace {

// One frame lasts 0.01 s in these tests (a 1 s note holds 100), so this tolerance is a hundredth
// of a frame: float rounding passes, but a cut that lands one frame off fails.
constexpr float kSplitTol = 1e-4f;

// Each test builds a track from start and end pairs in seconds, runs one edit and reads the notes
// back by index. Tests that take a note set also check its entries, because a set names notes by
// index and every insertion or removal in front of an entry has to be followed there.
class NoteSplitInTime : public SplitFixture {};

TEST_F(NoteSplitInTime, CutAtFourTenthsGivesTwoFramedParts) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}});
    // The checks below read note 1, so a refusal or a wrong count must end the test here instead
    // of letting it index a note that does not exist.
    ASSERT_EQ(DLSplitNote(2, 0, kSplitTakeLock, track, kSplitInPlace, kSplitSnap, kSplitRoundNearest, 0.4f), 1)
        << "a cut at 0.4 s of a 1 s note was refused";
    ASSERT_EQ(NoteCount(track), 2u) << "the split did not make two notes";
    EXPECT_NEAR(NoteAt(track, 0).end, 0.4f, kSplitTol) << "the first part does not end at the cut";
    EXPECT_NEAR(NoteAt(track, 1).start, 0.4f, kSplitTol) << "the second part does not start at the cut";
    EXPECT_NEAR(NoteAt(track, 1).end, 1.0f, kSplitTol) << "the second part lost the note's end";
    EXPECT_NEAR(NoteAt(track, 1).placementStart, 0.4f, kSplitTol) << "the second part's placement was not re-timed";
    EXPECT_NEAR(NoteAt(track, 1).sourceStart, 0.4f, kSplitTol) << "the second part's source start is wrong";
    EXPECT_EQ(Frames(track, 0), 40) << "the first part should hold 40 frames";
    EXPECT_EQ(Frames(track, 1), 60) << "the second part should hold 60 frames";
    // The second part counts its frames from 0 again, so its frame 0 is compared with the
    // amplitude expected at frame 40 of the whole note. The frame counts alone would not tell
    // whether the right 60 frames were kept.
    EXPECT_EQ(Amp(track, 1, 1, 0), TestAmplitude(1, 0, 40)) << "the second part does not begin with frame 40";
    EXPECT_NE(NoteAt(track, 0).part.body, NoteAt(track, 1).part.body) << "the parts share one body";
}

TEST_F(NoteSplitInTime, RefusesCutsCloserThanAFrameAndTimeAlteringNotes) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}});
    // With 0.01 s frames, a cut at 0.005 s would leave the first part only half a frame long.
    EXPECT_EQ(DLSplitNote(2, 0, kSplitTakeLock, track, kSplitInPlace, kSplitUnsnapped, kSplitRoundNearest, 0.005f), 0)
        << "a cut 0.005 s after the start was accepted";
    EXPECT_EQ(NoteCount(track), 1u) << "a refused split changed the note list";
    EXPECT_EQ(Frames(track, 0), 100) << "a refused split changed the body";

    DLNoteData* body = NoteAt(track, 0).part.body;
    // The zeroed entry gets nothing but a key, and count and capacity are both 1 to match the
    // single entry allocated.
    body->effects = static_cast<EffectEntry*>(std::calloc(1, sizeof(EffectEntry)));
    body->effects[0].key = 18;  // Warp Time
    body->effectCount = 1;
    body->effectCapacity = 1;
    // A cut at 0.5 s leaves 50 frames on either side, so the length rule cannot be what refuses
    // it; the effect is the only obstacle.
    EXPECT_EQ(DLSplitNote(2, 0, kSplitTakeLock, track, kSplitInPlace, kSplitSnap, kSplitRoundNearest, 0.5f), 0)
        << "a note with a time-warping effect was split";
    EXPECT_EQ(NoteCount(track), 1u) << "a refused split added a note";
}

TEST_F(NoteSplitInTime, TwelvePartsBecomeEightEqualOnes) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}});
    // The first argument is the number of parts, and the negative time gives no cut position, so
    // the note is divided evenly. 12 is reduced to 8, which makes each part 1 / 8 = 0.125 s long;
    // part 3, for example, runs from 0.375 to 0.5 s.
    ASSERT_EQ(DLSplitNote(12, 0, kSplitTakeLock, track, kSplitInPlace, kSplitUnsnapped, kSplitRoundNearest, -1.0f), 1)
        << "split refused";
    ASSERT_EQ(NoteCount(track), 8u) << "more than 8 parts asked should give 8";
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(NoteAt(track, i).start, 0.125f * i, kSplitTol) << "parts are not in order or not equal";
        EXPECT_NEAR(NoteAt(track, i).end, 0.125f * (i + 1), kSplitTol) << "parts are not equal";
    }
}

TEST_F(NoteSplitInTime, RangeCutLeavesThreeNotesWithTheSetOnTheMiddle) {
    const int32_t track = AddFilledTrack({{1.0f, 3.0f}});
    NoteSet* set = SetOf(track, {0});
    // Both edges lie strictly inside the 1 to 3 s note, so each one causes a cut.
    set->start = 1.5f;
    set->end = 2.5f;
    {
        EditLockGuard edit;  // a set other than the selection is cut with the caller's edit lock
        // The two true arguments after the set ask for the cuts at its start and end; the false
        // one after them keeps the parts outside the range.
        ASSERT_EQ(NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true), 1) << "range cut refused";
    }
    ASSERT_EQ(NoteCount(track), 3u) << "cutting at both edges should leave three notes";
    const float bounds[3][2] = {{1.0f, 1.5f}, {1.5f, 2.5f}, {2.5f, 3.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(NoteAt(track, i).start, bounds[i][0], kSplitTol) << "a part starts in the wrong place";
        EXPECT_NEAR(NoteAt(track, i).end, bounds[i][1], kSplitTol) << "a part ends in the wrong place";
    }
    // The left part takes index 0 and pushes the middle one to 1, so the set's entry has to change
    // from 0 to 1 although its note was never moved by hand.
    EXPECT_EQ(Entries(set), std::vector<uint32_t>({1})) << "the set should hold the middle part only";
}

TEST_F(NoteSplitInTime, RangeCutOfTheSelectionSortsAndMarksTheChordTrack) {
    const int32_t track = AddFilledTrack({{1.0f, 3.0f}, {3.5f, 4.0f}});
    // The selection is filled by hand, so the index, the count and the range must all be set
    // before the cut reads them.
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->count = 1;
    NoteSelectionSet->start = 1.5f;
    NoteSelectionSet->end = 2.5f;
    // Cleared first, so that a true value at the end can only come from the cut.
    ChordTrackDirty = false;
    // A null set stands for the selection, and here the call is made without an edit lock held by
    // the test.
    ASSERT_EQ(NoteSetSplitAtRange(nullptr, true, true, false, 0, nullptr, true), 1) << "range cut refused";
    ASSERT_EQ(NoteCount(track), 4u) << "the selected note was not cut at both edges";
    EXPECT_EQ(Entries(NoteSelectionSet), std::vector<uint32_t>({1})) << "the selection should hold the middle part";
    EXPECT_NEAR(NoteAt(track, 1).start, 1.5f, kSplitTol) << "the selected part starts in the wrong place";
    // The three parts occupy indexes 0 to 2, so the note that was at index 1 is now found at 3 and
    // the track is still in time order.
    EXPECT_NEAR(NoteAt(track, 3).start, 3.5f, kSplitTol) << "the untouched note did not stay last";
    EXPECT_TRUE(ChordTrackDirty) << "cutting the selection did not mark the chord track";
}

TEST_F(NoteSplitInTime, RangeCutWithDeleteOutsideKeepsOnlyTheMiddle) {
    const int32_t track = AddFilledTrack({{1.0f, 3.0f}});
    NoteSet* set = SetOf(track, {0});
    set->start = 1.5f;
    set->end = 2.5f;
    {
        EditLockGuard edit;  // a set other than the selection is cut with the caller's edit lock
        // The third true argument deletes what lies outside the range. With the left part gone,
        // the middle one is back at index 0, and the set must follow it there.
        ASSERT_EQ(NoteSetSplitAtRange(set, true, true, true, 0, nullptr, true), 1) << "range cut refused";
    }
    ASSERT_EQ(NoteCount(track), 1u) << "the parts outside the range were not deleted";
    EXPECT_NEAR(NoteAt(track, 0).start, 1.5f, kSplitTol) << "the kept part starts in the wrong place";
    EXPECT_NEAR(NoteAt(track, 0).end, 2.5f, kSplitTol) << "the kept part ends in the wrong place";
    EXPECT_EQ(Entries(set), std::vector<uint32_t>({0})) << "the set should follow the kept part";
}

TEST_F(NoteSplitInTime, CollectingOnlyRecordsTheNote) {
    const int32_t track = AddFilledTrack({{1.0f, 3.0f}});
    // Undo change sets name notes by the Fep that owns their track, so the track gets a FepList entry.
    struct FepListGuard {
        // The guard exists before the list is filled, so the list is reset even when an assertion
        // leaves the test early.
        ~FepListGuard() { FepListReset(); }
    } guard;
    FepListCount = 1;
    // The order matters: the list must be resized for the new count before entry 0 can be
    // initialised.
    ASSERT_TRUE(FepListResize() && FepListEntryInit(0)) << "the FepList entry could not be made";
    FepListEntries[0].track = track;
    NoteSet* set = SetOf(track, {0});
    set->start = 1.5f;
    set->end = 2.5f;
    UndoChangeSet changes;
    UndoChangeSetInit(&changes, track, 4);
    // Passing a change set turns the call into a dry run: it still answers 1, but only records
    // which notes would change.
    ASSERT_EQ(NoteSetSplitAtRange(set, true, true, false, 0, &changes, true), 1) << "collecting refused";
    EXPECT_EQ(NoteCount(track), 1u) << "collecting split the note";
    EXPECT_NEAR(NoteAt(track, 0).end, 3.0f, kSplitTol) << "collecting changed the note";
    // Both range edges fall in this note, yet it must be listed once, not once per edge.
    ASSERT_EQ(changes.entries.size(), 1u) << "the note that would change was not collected once";
    EXPECT_EQ(changes.entries[0].noteIndex, 0u) << "the wrong note was collected";
}

TEST_F(NoteSplitInTime, BandCutMovesTheOuterHarmonicsToACopy) {
    const int32_t track = AddFilledTrack({{0.0f, 0.2f}}, 6, 100.0f);
    NoteSet* set = SetOf(track, {0});
    // The range covers the whole note and both edge flags are false below, so the frequency band
    // alone decides what is cut.
    set->start = 0.0f;
    set->end = 0.2f;
    set->lowerFrequency = 250.0f;  // harmonics 2..4 are 300, 400 and 500 Hz
    set->upperFrequency = 550.0f;
    ASSERT_EQ(NoteSetSplitAtRange(set, false, false, false, 0, nullptr, true), 1) << "band cut refused";
    ASSERT_EQ(NoteCount(track), 2u) << "the harmonics outside the band did not go to a new note";
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const bool inBand = k >= 2 && k <= 4;
        // Both notes are read at all six harmonic indexes, and a harmonic that went to the other
        // note reads as amplitude 0. Harmonic k lies at 100 (k + 1) Hz, so 100, 200 and 600 Hz
        // fall outside the band.
        EXPECT_EQ(Amp(track, 0, k, 3) != 0.0f, inBand) << "the note should keep exactly harmonics 2..4";
        EXPECT_EQ(Amp(track, 1, k, 3) != 0.0f, !inBand) << "the copy should hold exactly harmonics 0, 1, 5";
    }
    EXPECT_EQ(Entries(set), std::vector<uint32_t>({0})) << "the copy must not join the set";
}

TEST_F(NoteSplitInTime, SplitAtTimeAppendsPartsAndKeepsTheSetInStep) {
    const int32_t track = AddFilledTrack({{0.0f, 1.0f}, {0.2f, 0.6f}, {0.7f, 0.9f}});
    NoteSet* set = SetOf(track, {0, 1});
    uint32_t count = 0;
    // With a count pointer the call only counts. 0.5 s lies inside 0 to 1 and 0.2 to 0.6 but not
    // inside 0.7 to 0.9, hence 2, and the track keeps its three notes.
    ASSERT_EQ(DLSplitNotesAtTime(track, set, kSplitRoundNearest, &count, nullptr, 0.5f), 1) << "count refused";
    EXPECT_EQ(count, 2u) << "two notes span 0.5 s";
    EXPECT_EQ(NoteCount(track), 3u) << "counting split notes";
    {
        EditLockGuard edit;  // the split at a time expects the caller's edit lock
        ASSERT_EQ(DLSplitNotesAtTime(track, set, kSplitRoundNearest, nullptr, nullptr, 0.5f), 1) << "split refused";
    }
    ASSERT_EQ(NoteCount(track), 5u) << "each spanning note should gain one part";
    // New parts go to the end, at 3 and 4, so indexes 0 to 2 keep naming the same notes; in return
    // the track is no longer in time order.
    EXPECT_NEAR(NoteAt(track, 3).start, 0.5f, kSplitTol) << "the appended part starts in the wrong place";
    EXPECT_NEAR(NoteAt(track, 0).end, 0.5f, kSplitTol) << "the first note was not cut at 0.5 s";
    EXPECT_EQ(Entries(set), std::vector<uint32_t>({0, 1, 3, 4})) << "the set did not gain the new parts in order";
}

TEST_F(NoteSplitInTime, DuplicateShiftsLaterIndexesAndSilentCopyGoesToTheEnd) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}, {0.2f, 0.3f}});
    NoteSet* set = SetOf(track, {1});
    ASSERT_NE(DLDuplicateNote(0, track, false, true), nullptr) << "duplicate failed";
    // The copy is inserted ahead of the old note 1, which moves to index 2, and the set entry must
    // move with it.
    EXPECT_EQ(Entries(set), std::vector<uint32_t>({2})) << "the later note's index did not move up";
    EXPECT_NE(NoteAt(track, 0).part.body, NoteAt(track, 1).part.body) << "the copy shares the body";
    // Appending shifts no index, so the copy is simply the last of four notes, at index 3. Its
    // amplitudes are zeroed in its own body, which is why note 0 must still sound.
    ASSERT_NE(DLDuplicateNoteToEnd(0, track, true), nullptr) << "duplicate to end failed";
    ASSERT_EQ(NoteCount(track), 4u) << "the copy was not appended";
    EXPECT_EQ(Amp(track, 3, 0, 2), 0.0f) << "the silent copy still sounds";
    EXPECT_NE(Amp(track, 0, 0, 2), 0.0f) << "silencing the copy touched the source";
}

}  // namespace
