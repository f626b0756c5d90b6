// Note sets bound to Feps and FepCuts by id: rebinding them to the loaded tracks, detaching them when
// the document is unloaded, freeing them with the document, and renumbering their indexes when an undo
// step is read back. The selection is left alone throughout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sets_by_fep.h"
#include "note_set_fixture.h"
#include "storage/fep_list.h"

namespace {

// A FepList of one entry (loaded in track 1) with two cuts (the first in track 2, the second unloaded).
class NoteSetsByFep : public NoteSetFixture {
protected:
    // The base SetUp comes first because the tests need the note-set chain as well as the list.
    // The fatal assertions stop the setup at the first failed allocation, before the entry or its
    // cuts are written.
    void SetUp() override {
        NoteSetFixture::SetUp();
        FepListReset();
        FepListCount = 1;
        ASSERT_TRUE(FepListResize());
        ASSERT_TRUE(FepListEntryInit(0));
        FepListEntry& entry = FepListEntries[0];
        entry.track = 1;
        entry.cuts = static_cast<FepCutEntry*>(std::calloc(2, sizeof(FepCutEntry)));
        ASSERT_NE(entry.cuts, nullptr);
        entry.cutCount = 2;
        FepCutEntryInit(&entry.cuts[0], 0);
        FepCutEntryInit(&entry.cuts[1], 0);
        // Only the first cut is given a track, so a test can tell a loaded cut from an unloaded
        // one within the same entry.
        entry.cuts[0].track = 2;
    }
    void TearDown() override {
        FepListReset();
        NoteSetFixture::TearDown();
    }

    // The set is linked into the chain by SetOf and only then given its owner's id. A null result
    // is passed on, so callers check it before use.
    static NoteSet* BoundSet(uint32_t fepId, int16_t track, const std::vector<uint32_t>& indexes) {
        NoteSet* set = SetOf(track, indexes);
        if (set != nullptr) set->fepId = fepId;
        return set;
    }
};

}  // namespace

TEST_F(NoteSetsByFep, RebindAndDetachFollowTheDocuments) {
    const FepListEntry& entry = FepListEntries[0];
    NoteSet* fepSet = BoundSet(entry.fepId, kNoteSetFepUnloaded, {1});
    NoteSet* cutSet = BoundSet(entry.cuts[0].fepId, kNoteSetFepUnloaded, {2});
    // This id differs from the entry's own, and track 9 is a value that neither rebinding nor
    // detaching would write, so any change to the set shows.
    NoteSet* otherSet = BoundSet(entry.fepId + 1000, 9, {3});
    ASSERT_TRUE(fepSet != nullptr && cutSet != nullptr && otherSet != nullptr);
    // With a matching id, the selection is spared only because it is the head of the chain.
    // Without this line the checks on it would pass for the wrong reason.
    NoteSelectionSet->fepId = entry.fepId;  // the head must never be rebound
    NoteSelectionSet->track = kNoteSetFollowsCurrent;

    // The argument is an index into FepListEntries, not a fepId. One call covers the entry itself
    // and its cuts, each set getting the track of the document its id names.
    NoteSetsRebindFep(0);
    EXPECT_EQ(fepSet->track, 1) << "the Fep's set did not get the Fep's track";
    EXPECT_EQ(cutSet->track, 2) << "the cut's set did not get the cut's track";
    EXPECT_EQ(otherSet->track, 9) << "another document's set was rebound";
    EXPECT_EQ(NoteSelectionSet->track, kNoteSetFollowsCurrent) << "the selection was rebound";

    NoteSetsDetachFep(0);
    EXPECT_EQ(fepSet->track, kNoteSetFepUnloaded) << "the Fep's set was not detached";
    EXPECT_EQ(cutSet->track, kNoteSetFepUnloaded) << "the cut's set was not detached";
    EXPECT_EQ(otherSet->track, 9) << "another document's set was detached";
    EXPECT_EQ(NoteSelectionSet->track, kNoteSetFollowsCurrent) << "the selection was detached";

    // The list has one entry, so 5 and -1 are both out of range and must be ignored.
    NoteSetsRebindFep(5);
    NoteSetsDetachFep(-1);
    EXPECT_EQ(fepSet->track, kNoteSetFepUnloaded) << "a bad entry index changed a set";
    // ResetSets does not touch fepId, so the test puts the selection's value back itself.
    NoteSelectionSet->fepId = 0;
}

TEST_F(NoteSetsByFep, RemovalFreesOnlyTheNamedDocumentsSets) {
    const FepListEntry& entry = FepListEntries[0];
    // Only the ids are kept, because the sets are about to be freed and must be looked up anew
    // after each step.
    const uint32_t fepSet = BoundSet(entry.fepId, 1, {1})->id;
    // The second cut has no track, so its set can be found only through its fepId. Removal must
    // work for documents that are not loaded.
    const uint32_t cutSet = BoundSet(entry.cuts[1].fepId, -2, {2})->id;
    const uint32_t secondFepSet = BoundSet(entry.fepId, 1, {4})->id;

    // The second argument is a cut index, and -1 names the Fep itself. Removing the Fep's sets and
    // removing a cut's sets are separate calls.
    NoteSetsRemoveForFep(0, 1);
    EXPECT_EQ(NoteSetFind(cutSet), nullptr) << "the cut's set survived its removal";
    EXPECT_NE(NoteSetFind(fepSet), nullptr) << "removing a cut's sets freed the Fep's";

    NoteSetsRemoveForFep(0, 7);
    EXPECT_NE(NoteSetFind(fepSet), nullptr) << "a bad cut index freed sets";
    // With the cut's set gone, the Fep's two sets are neighbours in the chain, so the walk has to
    // go on correctly after freeing one of them.
    NoteSetsRemoveForFep(0, -1);
    EXPECT_EQ(NoteSetFind(fepSet), nullptr) << "the Fep's first set survived";
    EXPECT_EQ(NoteSetFind(secondFepSet), nullptr) << "the Fep's second set survived";
    EXPECT_EQ(NoteSetFind(0), NoteSelectionSet) << "removal took the selection";
}

TEST_F(NoteSetsByFep, RemapRenumbersAndDropsGoneNotes) {
    const uint32_t fepId = FepListEntries[0].fepId;
    // Traced through the map: 0 stays 0, 3 becomes 1, 1 is dropped as gone, 7 is dropped as past
    // the 4 records, and 2 becomes 0. The result 0, 1, 0 keeps the entry order and the duplicate.
    NoteSet* bound = BoundSet(fepId, 1, {0, 3, 1, 7, 2});
    NoteSet* other = BoundSet(fepId + 1000, 1, {0, 1});
    ASSERT_TRUE(bound != nullptr && other != nullptr);
    // The selection gets the same fepId and an index the map would turn into 1, so finding 3
    // afterwards proves that the head is skipped.
    NoteSelectionSet->fepId = fepId;
    NoteSelectionSet->indexes[0] = 3;
    NoteSelectionSet->count = 1;

    // Old notes 0..3: 0 stays, 1 is gone, 2 becomes 0, 3 becomes 1; index 7 lies past the old count.
    const NoteIndexMapRecord map[] = {{0, {0, 0}}, {kNoteIndexGone, {0, 0}}, {0, {0, 0}}, {1, {0, 0}}};
    NoteSetsRemapIndexes(map, 4, fepId);
    EXPECT_EQ(Entries(bound), (std::vector<uint32_t>{0, 1, 0})) << "the bound set was renumbered wrongly";
    EXPECT_EQ(Entries(other), (std::vector<uint32_t>{0, 1})) << "another document's set was renumbered";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3})) << "the selection was renumbered";
    NoteSelectionSet->fepId = 0;
    NoteSelectionSet->count = 0;
}
