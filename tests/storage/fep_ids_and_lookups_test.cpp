// Fep ids and the lookups built on them: ids are unique for the whole run and never come back after
// the list is emptied, the two "none" ids find nothing, and Feps and FepCuts are found by id, name and
// track, with the undo history of a track's owner.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document/feps/fep_name_kinds.h"
#include "document/feps/previous_fep.h"
#include "document/selection/selection.h"
#include "document/tracks/track_owner.h"
#include "fep_list_fixture.h"
#include "storage/fep_list_lookup.h"
#include "storage/undo_store.h"

namespace {

// Builds small lists with chosen tracks and checks the lookups in each direction: id to entry and
// cut, name to entry, track to id and back, and track to undo history. In AddFep the second
// argument is the Fep's track and the list gives one track per FepCut, with -1 for not loaded.
// Lookups also read globals such as CurrentFep and DLCurrentTrack, which the tests set by hand.
class FepIds : public FepListFixture {
protected:
    // Every id the list holds now, Feps and FepCuts.
    static std::vector<uint32_t> AllIds() {
        // A Fep and its FepCuts draw their ids from the same set of numbers, so both go into one
        // list to be compared.
        std::vector<uint32_t> ids;
        for (uint32_t index = 0; index < FepListCount; ++index) {
            ids.push_back(FepListEntries[index].fepId);
            for (int32_t cut = 0; cut < FepListEntries[index].cutCount; ++cut) {
                ids.push_back(FepListEntries[index].cuts[cut].fepId);
            }
        }
        return ids;
    }
};

// Each round adds three Feps and three FepCuts, so six new ids per round and 18 over the three
// rounds, all of which must differ.
TEST_F(FepIds, EveryFepAndFepCutGetsAnIdNoOtherEverHad) {
    // Outside the loop on purpose: it remembers the ids of entries that FepListReset has already
    // removed.
    std::set<uint32_t> seen;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        AddFep(u"Song", -1, {-1, -1});
        AddFep(u"Take");
        AddFep(u"#Strings#", -1, {-1});
        for (uint32_t id : AllIds()) {
            EXPECT_NE(id, 0u) << "a document got the id that means none";
            EXPECT_NE(id, kNoFepId) << "a document got the id that means none";
            // insert reports false in second when the id is already in the set, from this round or
            // an earlier one.
            EXPECT_TRUE(seen.insert(id).second) << "the id " << id << " was handed out twice";
        }
        FepListReset();  // as when another FepList is read: every document gets a new id
    }
}

// Covers both values that mean none, 0 and kNoFepId, and then an id whose entry has been removed.
TEST_F(FepIds, TheNoneIdsAndStaleIdsFindNothing) {
    int32_t song = AddFep(u"Song", 0, {1});
    uint32_t fepId = FepListEntries[song].fepId;
    for (uint32_t id : {0u, kNoFepId}) {
        SCOPED_TRACE(id);
        // Starting at 5 rather than -1 shows that the lookup itself writes -1 when it finds
        // nothing.
        int32_t entry = 5;
        int32_t cut = 5;
        FepListFindById(id, &entry, &cut);
        EXPECT_EQ(entry, -1) << "an id meaning none found a Fep";
        EXPECT_EQ(cut, -1) << "an id meaning none found a FepCut";
        EXPECT_EQ(FepNameById(id), nullptr) << "an id meaning none has a name";
        EXPECT_EQ(TrackOfFepId(id, true), -1) << "an id meaning none has a track";
    }
    FepListReset();
    // The new Fep has the old one's name, index and tracks, so only a changed id can make the old
    // lookup fail.
    AddFep(u"Song", 0, {1});
    int32_t entry = 5;
    // The cut output may be null when the caller wants just the entry.
    FepListFindById(fepId, &entry, nullptr);
    EXPECT_EQ(entry, -1) << "an id from before the list was read again still finds a Fep";
}

// The Song is on track 3 and its cuts on 4, none and 6. The unloaded middle cut matters: its track
// is -1, the same value that callers pass for "no track".
TEST_F(FepIds, FindsFepsAndFepCutsByIdNameAndTrack) {
    AddFep(u"Intro", -1);
    int32_t song = AddFep(u"Song", 3, {4, -1, 6});
    FepListEntry& entry = FepListEntries[song];
    WideCopy(entry.cuts[2].name, kFepCutNameCapacity, u"Chorus");

    int32_t foundEntry = -1;
    int32_t foundCut = -1;
    FepListFindById(entry.cuts[2].fepId, &foundEntry, &foundCut);
    EXPECT_EQ(foundEntry, song) << "a FepCut's id found the wrong Fep";
    EXPECT_EQ(foundCut, 2) << "a FepCut's id found the wrong FepCut";
    // foundCut still holds 2 from the lookup above, so -1 shows that it is written for a Fep's own
    // id as well.
    FepListFindById(entry.fepId, &foundEntry, &foundCut);
    EXPECT_EQ(foundCut, -1) << "a Fep's own id was taken for one of its FepCuts";
    EXPECT_EQ(WideCompare(FepNameById(entry.cuts[2].fepId), u"Chorus"), 0) << "a FepCut's name was not found";

    EXPECT_EQ(FepListFindByName(u"song"), song) << "a Fep was not found by its name in another case";
    EXPECT_EQ(FepListFindByName(u""), -1) << "an empty name found a Fep";
    // The whole name has to match, so "Songs" does not find "Song".
    EXPECT_EQ(FepListFindByName(u"Songs"), -1) << "a longer name found a Fep";

    EXPECT_EQ(FepIdOfTrack(3), entry.fepId) << "a Fep's track was not traced to the Fep";
    EXPECT_EQ(FepIdOfTrack(6), entry.cuts[2].fepId) << "a FepCut's track was not traced to the FepCut";
    EXPECT_EQ(FepIdOfTrack(5), kNoFepId) << "a track nobody owns was given an owner";
    // For FepIdOfTrack, -1 means the current track. None is set yet, so there is no owner, and the
    // unloaded cut with track -1 must not be taken for one. Once DLCurrentTrack is 4, the same
    // call gives the id of cuts[0].
    EXPECT_EQ(FepIdOfTrack(-1), kNoFepId) << "no current track was given an owner";
    DLCurrentTrack = 4;
    EXPECT_EQ(FepIdOfTrack(-1), entry.cuts[0].fepId) << "the current track was not traced to its FepCut";

    EXPECT_EQ(TrackOfFepId(entry.cuts[0].fepId, false), 4) << "a loaded FepCut's track was not found";
    EXPECT_EQ(TrackOfFepId(entry.cuts[1].fepId, false), -1) << "an unloaded FepCut was given a track";
    // The track is both input and output. The Fep is on track 3, yet the 12 already there is kept.
    int32_t track = 12;
    FepIdToTrack(entry.fepId, &track, 0);
    EXPECT_EQ(track, 12) << "a track already known was replaced";

    EXPECT_TRUE(FepListEntryOwnsTrack(song, 6)) << "a Fep did not own its FepCut's track";
    // cuts[1] has track -1, so a plain comparison of track numbers would wrongly say yes.
    EXPECT_FALSE(FepListEntryOwnsTrack(song, -1)) << "an unloaded FepCut made the Fep own track -1";
    // Entry 0 is "Intro", which is not loaded.
    EXPECT_FALSE(FepListEntryOwnsTrack(0, 3)) << "another Fep owned the Song's track";
}

// CurrentFepId needs both a current Fep and a current track; the two are set one after the other
// to show that either one missing gives kNoFepId.
TEST_F(FepIds, TheCurrentFepsIdFollowsTheShownDocument) {
    int32_t song = AddFep(u"Song", 0, {1});
    EXPECT_EQ(CurrentFepId(), kNoFepId) << "an id was given with no current Fep";
    CurrentFep = song;
    EXPECT_EQ(CurrentFepId(), kNoFepId) << "an id was given with no current track";
    DLCurrentTrack = 0;
    EXPECT_EQ(CurrentFepId(), FepListEntries[song].fepId) << "the current Fep's id was wrong";
    EXPECT_TRUE(CurrentFepIsLoaded()) << "the current Fep was not seen as loaded";
    // currentCut counts from one, so 1 is cuts[0]. The Fep has a single cut, which makes 2 below a
    // number past the end.
    FepListEntries[song].currentCut = 1;
    EXPECT_EQ(CurrentFepId(), FepListEntries[song].cuts[0].fepId) << "the shown FepCut's id was not given";
    FepListEntries[song].currentCut = 2;
    EXPECT_EQ(CurrentFepId(), kNoFepId) << "a FepCut that does not exist was given an id";
    // Being loaded is judged by the Fep's track, so removing it is enough even though CurrentFep
    // still points at the entry.
    FepListEntries[song].track = -1;
    EXPECT_FALSE(CurrentFepIsLoaded()) << "an unloaded current Fep was seen as loaded";
}

// Reads a record straight after AddFep. The floats can be compared exactly, since -1, 1 and 4 have
// exact binary forms and are stored without arithmetic.
TEST_F(FepIds, NewRecordsStartWithTheirDefaults) {
    int32_t song = AddFep(u"Song", -1, {-1});
    const FepListEntry& entry = FepListEntries[song];
    EXPECT_EQ(entry.track, -1) << "a new Fep was loaded";
    EXPECT_EQ(entry.fepperState, kFepperStateFinished) << "a new Fep was not finished";
    // A start and end of -1 stand for no selected range, as 0 would be a real position.
    EXPECT_EQ(entry.selStart, -1.0f) << "a new Fep had a selected range";
    EXPECT_EQ(entry.selEnd, -1.0f) << "a new Fep had a selected range";
    EXPECT_EQ(entry.viewScale, 4.0f) << "a new Fep's second zoom value was wrong";
    EXPECT_EQ(entry.scriptMark, -1) << "a new Fep's script mark was wrong";
    EXPECT_EQ(entry.storedFlag, 1) << "a new Fep's stored flag was wrong";
    // Slot 6 differs from slot 0 here: it starts disabled.
    EXPECT_EQ(entry.values[6].enabled, 0) << "value slot 6 did not start disabled";
    EXPECT_EQ(entry.values[0].enabled, 1) << "value slot 0 did not start enabled";
    EXPECT_EQ(entry.values[13].value, 1.0f) << "a value slot did not start at 1";
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(entry.undo, nullptr) << "a new Fep has no undo history";
    EXPECT_EQ(entry.undo->count, 0) << "a new Fep's history was not empty";
    const FepCutEntry& cut = entry.cuts[0];
    EXPECT_EQ(cut.undoWord, -1) << "a new FepCut's undo word was wrong";
    EXPECT_EQ(cut.selEnd, -1.0f) << "a new FepCut had a selected range";
    EXPECT_EQ(cut.viewScale, 4.0f) << "a new FepCut's second zoom value was wrong";
    EXPECT_NE(cut.undo, nullptr) << "an ordinary FepCut has no undo history";
}

// A palette has a history but its FepCuts have none, so a track can have an owner and still no
// history. The test goes through every such case: Fep, FepCut, palette FepCut, track without owner
// and no track.
TEST_F(FepIds, UndoHistoryOfATracksOwner) {
    int32_t song = AddFep(u"Song", 0, {1});
    int32_t palette = AddFep(u"#Strings#", 2, {3});
    EXPECT_NE(FepListEntries[palette].undo, nullptr) << "a built-in palette has no history of its own";
    EXPECT_EQ(FepListEntries[palette].cuts[0].undo, nullptr) << "a palette's FepCut was given a history";

    EXPECT_EQ(UndoStateOf(1), FepListEntries[song].cuts[0].undo) << "a FepCut's track found the wrong history";
    EXPECT_TRUE(HasUndoState(0)) << "a Fep's track had no history";
    EXPECT_FALSE(HasUndoState(3)) << "a palette FepCut's track had a history";
    EXPECT_EQ(UndoDirtyFlagOf(0), &FepListEntries[song].undo->UndoChangedFlag)
        << "the changed word of a Fep's history was not given";

    // No owner, or an owner without history: a spare word that can be written safely.
    for (int32_t track : {3, 7, -1}) {
        SCOPED_TRACE(track);
        // Callers may write through this pointer without a null check, so it has to be valid for
        // each of these tracks.
        uint32_t* word = UndoDirtyFlagOf(track);
        ASSERT_NE(word, nullptr) << "a track without history gave no word to write";
        *word = 1;
    }
    // The loop wrote 1 three times; had the word belonged to the Song's history, its flag would
    // now be 1.
    EXPECT_EQ(FepListEntries[song].undo->UndoChangedFlag, 0u) << "the spare word was a real history's";
    int32_t entry = 9;
    int32_t cut = 9;
    // The outputs come first and the track last. Both start at 9, so the expected values can only
    // come from the call.
    DLTrackOwner(&entry, &cut, 3);
    EXPECT_EQ(entry, palette) << "a FepCut's track had the wrong owner";
    EXPECT_EQ(cut, 0) << "a FepCut's track was owned by the wrong FepCut";
}

// Every global is first given a value other than its empty one, so that the checks after the reset
// show a real change.
TEST_F(FepIds, ResetEmptiesTheListButKeepsItsPathAndTheIdCounter) {
    int32_t song = AddFep(u"Song", 2, {3});
    CurrentFep = song;
    DLCurrentTrack = 2;
    CurrentNoteIndex = 7;
    SecondNoteIndex = 8;
    PreviousFep = 0;
    PreviousFepCut = 1;
    WideCopy(FepListPath, kFepPathCapacity, u"/tmp/Mine.feplist");
    // Read after the entries are added, because adding them moves the counter.
    uint32_t nextId = NextFepId;

    FepListReset();
    EXPECT_EQ(FepListCount, 0u) << "entries survived a reset";
    EXPECT_EQ(FepListEntries, nullptr) << "the entry array survived a reset";
    EXPECT_EQ(CurrentFep, -1) << "a current Fep survived a reset";
    EXPECT_EQ(DLCurrentTrack, -1) << "the current track survived a reset";
    EXPECT_EQ(CurrentNoteIndex, -1) << "the editor's current note survived a reset";
    EXPECT_EQ(SecondNoteIndex, -1) << "the editor's second note survived a reset";
    EXPECT_EQ(PreviousFep, -1) << "the remembered previous Fep survived a reset";
    EXPECT_EQ(PreviousFepCut, -1) << "the remembered previous FepCut survived a reset";
    EXPECT_EQ(WideCompare(FepListPath, u"/tmp/Mine.feplist"), 0) << "a reset forgot the FepList file";
    // The counter has to go on from where it was: starting again would give new documents the ids
    // that old references may still hold.
    EXPECT_EQ(NextFepId, nextId) << "a reset moved the id counter, so ids could come back";
    EXPECT_FALSE(MutexHeldByThisThread(&DocumentsMutex)) << "a reset left the documents locked";
    // The path is a global that a reset keeps, so it is emptied by hand to avoid passing it on to
    // later tests.
    FepListPath[0] = 0;
}

// FepListResize takes the wanted size from FepListCount, so the count is raised before the memory
// exists. If the allocation fails, the count must go back to the two entries that are really
// there, or later loops would run past the array.
TEST_F(FepIds, ResizeFailureKeepsTheCountInStepWithTheArray) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stops the program instead of failing the allocation";
#else
    AddFep(u"Song");
    AddFep(u"Take");
    // That is 2147483647 entries.
    FepListCount = 0x7fffffff;  // far beyond any memory: the reallocation must fail
    EXPECT_FALSE(FepListResize()) << "an impossible list size was reported as made";
    EXPECT_EQ(FepListCount, 2u) << "a failed resize left the count past the end of the array";
    // The lookup walks the old array, so finding "Take" at index 1 shows that the array and its
    // contents are still in place.
    EXPECT_EQ(FepListFindByName(u"Take"), 1) << "a failed resize lost the entries";
#endif
}

}  // namespace
