// Adding, loading and removing FepList entries: the edge cases of adding (duplicates, batch, waiting
// and bare names, insertion after the current entry), removing (the current entry, an entry before
// it, files with a shared source copy), pruning, and loading a document into a free slot with its
// FepCut, on demand and by id (with instrument training off, without default layers added), without
// leaving a track behind when the file is missing.
#include <filesystem>
#include <functional>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_view_hooks.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/fep_list_training_layers.h"
#include "storage/project_open_fixture.h"
#include "support/scoped_hook.h"

namespace {

// Adds bare-named entries quietly and returns nothing; names are the entries' names in order.
void AddBareEntries(std::initializer_list<const char16_t*> names) {
    // Entries go in by way of FepListAddFep in the order given, so on an empty list {A, B, C}
    // lands at indexes 0, 1 and 2. EXPECT_GE records a failure without stopping the caller, whose
    // later checks then run on a shorter list.
    for (const char16_t* name : names) {
        EXPECT_GE(FepListAddFep(name, 0, false, 1, false, false), 0) << "a bare name could not be added";
    }
}

// The index is not checked here, so it must name an entry that exists. The name becomes UTF-8 so
// that it compares with plain literals and prints readably on failure.
std::string EntryName(uint32_t index) { return WideToUtf8(FepListEntries[index].name); }

// The stream is a temporary, so the file is flushed and closed before the next statement runs. Its
// folder must exist already, because opening a stream creates no folders.
void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The tracks the default-layers service was run on.
std::vector<int32_t> gLayeredTracks;

}  // namespace

// Adds nothing to ProjectOpenFixture. It gives the rows of the table a type through which they
// reach Save, Reset and AddTrackWithNotes.
class FepListEntryChanges : public ProjectOpenFixture {};

// Each case is a row with a lambda that works on a freshly emptied list. A failing ASSERT leaves
// just that lambda, so the rows after it still run, and SCOPED_TRACE names the row in the failure.
TEST_F(FepListEntryChanges, AddRemoveAndPruneEdgeCases) {
    struct Row {
        const char* name;
        std::function<void(FepListEntryChanges&)> run;
    };
    const Row rows[] = {
        {"the same project twice, then with batch",
         [](FepListEntryChanges& t) {
             // The project must be written before Reset, since Save takes it from the track just
             // added. After that the add has nothing but the file to work from.
             const std::string path = t.Save(t.AddTrackWithNotes(2, 1), "twice.fep");
             t.Reset();
             const int32_t first = FepListAddFep(Wide(path).c_str(), 0, false, 1, false, false);
             ASSERT_EQ(first, 0);
             EXPECT_EQ(FepListEntries[0].fepperState, kFepperStateFinished) << "an opened project is not finished";
             EXPECT_EQ(FepListAddFep(Wide(path).c_str(), 0, false, 1, false, false), first)
                 << "adding a listed project again did not return its entry";
             EXPECT_EQ(FepListCount, 1u) << "adding a listed project again added an entry";
             // The second argument asks for a batch add, which skips the match with a listed
             // project: the same path gives index 0 twice without it, then index 1 with it.
             EXPECT_EQ(FepListAddFep(Wide(path).c_str(), 1, false, 1, false, false), 1)
                 << "a batch add of a listed project did not add a second entry";
             EXPECT_EQ(FepListCount, 2u);
         }},
        {"an audio file waits, a bare name is finished",
         [](FepListEntryChanges&) {
             // The state follows from the text alone, as the test creates neither file. The audio
             // path is kept in documentPath even though it is no project yet.
             ASSERT_EQ(FepListAddFep(u"/music/song.wav", 0, false, 1, false, false), 0);
             ASSERT_EQ(FepListAddFep(u"Sketch", 0, false, 1, false, false), 1);
             EXPECT_EQ(FepListEntries[0].fepperState, kFepperStateWaiting) << "an audio file is not waiting";
             EXPECT_EQ(WideToUtf8(FepListEntries[0].documentPath), "/music/song.wav");
             EXPECT_EQ(FepListEntries[1].fepperState, kFepperStateFinished) << "a bare name is not finished";
             EXPECT_EQ(FepListEntries[1].documentPath[0], 0) << "a bare name got a document path";
         }},
        {"inserted after the current entry",
         [](FepListEntryChanges&) {
             AddBareEntries({u"A", u"B", u"C", u"D"});
             // C at index 2 is current, so E takes index 3 and D moves from 3 to 4. CurrentFep
             // stays 2 because nothing at or before it moved.
             CurrentFep = 2;
             EXPECT_EQ(FepListAddFep(u"E", 0, false, 0, true, false), 3)
                 << "the new entry is not after the current one";
             EXPECT_EQ(EntryName(3), "E");
             EXPECT_EQ(EntryName(4), "D") << "the later entry did not move down";
             EXPECT_EQ(CurrentFep, 2) << "the current entry changed";
         }},
        {"from Traktor",
         [](FepListEntryChanges&) {
             // The entry name is built from the prefix and the file name without its folder and
             // extension.
             ASSERT_EQ(FepListAddFep(u"/decks/track.mp3", 0, false, 1, false, true), 0);
             EXPECT_EQ(EntryName(0), "[From Traktor]track");
         }},
        {"removing the current entry",
         [](FepListEntryChanges&) {
             AddBareEntries({u"A", u"B", u"C"});
             // After B is removed, index 1 belongs to C. CurrentFep therefore has to become -1;
             // leaving it at 1 would silently make C current.
             CurrentFep = 1;
             FepListRemoveFep(1, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry,
                              kRemoveFepKeepFiles);
             EXPECT_EQ(FepListCount, 2u);
             EXPECT_EQ(CurrentFep, -1) << "a removed entry is still current";
         }},
        {"removing an entry before the current one",
         [](FepListEntryChanges&) {
             AddBareEntries({u"A", u"B", u"C"});
             // Removing A shifts C from index 2 to 1, and CurrentFep has to shift with it to keep
             // naming C.
             CurrentFep = 2;
             FepListRemoveFep(0, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry,
                              kRemoveFepKeepFiles);
             ASSERT_EQ(CurrentFep, 1) << "the current index did not follow its entry";
             EXPECT_EQ(EntryName(static_cast<uint32_t>(CurrentFep)), "C") << "another Fep became current";
         }},
        {"keeping the entry drops only its documents",
         [](FepListEntryChanges&) {
             AddBareEntries({u"A"});
             // With kRemoveFepKeepEntry the slot in the list stays and what hangs on it is
             // released, which shows here as a null undo pointer.
             FepListRemoveFep(0, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepKeepEntry, kRemoveFepKeepFiles);
             EXPECT_EQ(FepListCount, 1u) << "keepEntry removed the entry";
             EXPECT_EQ(FepListEntries[0].undo, nullptr) << "the undo block was kept";
         }},
        {"deleting files keeps a shared source copy, deletes an unshared one",
         [](FepListEntryChanges&) {
             const std::string folder = RecordFilePath("shared_copy");
             std::filesystem::create_directories(folder);
             // One byte is enough for these documents: the row needs the files to exist and to be
             // added, not to load.
             for (const char* doc : {"/one.fep", "/two.fep", "/three.fep"}) Touch(folder + doc);
             Touch(folder + "/song.wav");
             Touch(folder + "/alone.wav");
             for (const char* doc : {"/one.fep", "/two.fep", "/three.fep"}) {
                 ASSERT_GE(FepListAddFep(Wide(folder + doc).c_str(), 1, false, 1, false, false), 0);
             }
             // The source copy is stored as a bare file name and lies beside the document. Entries
             // 0 and 1 name the same file, entry 2 has one to itself.
             WideCopy(FepListEntries[0].sourceCopyName, kFepPathCapacity, u"song.wav");
             WideCopy(FepListEntries[1].sourceCopyName, kFepPathCapacity, u"song.wav");
             WideCopy(FepListEntries[2].sourceCopyName, kFepPathCapacity, u"alone.wav");
             FepListRemoveFep(0, kRemoveFepThroughUnload, kRemoveFepKeepJobs, kRemoveFepWholeEntry,
                              kRemoveFepDeleteFiles);
             EXPECT_FALSE(Exists(folder + "/one.fep")) << "the project file was not deleted";
             EXPECT_TRUE(Exists(folder + "/song.wav")) << "a source copy another entry uses was deleted";
             // The first removal moved two.fep to index 0 and three.fep to index 1, so index 1 now
             // means the entry with the unshared copy.
             FepListRemoveFep(1, kRemoveFepThroughUnload, kRemoveFepKeepJobs, kRemoveFepWholeEntry,
                              kRemoveFepDeleteFiles);
             EXPECT_FALSE(Exists(folder + "/alone.wav")) << "an unshared source copy was kept";
             EXPECT_TRUE(Exists(folder + "/two.fep")) << "another entry's project file was deleted";
         }},
        {"removing a loaded Fep that was never saved",
         [](FepListEntryChanges& t) {
             for (const char* name : {"kept_a.fep", "kept_c.fep"}) Touch(RecordFilePath(name));
             ASSERT_EQ(FepListAddFep(Wide(RecordFilePath("kept_a.fep")).c_str(), 1, false, 1, false, false), 0);
             AddBareEntries({u"Sketch"});
             ASSERT_EQ(FepListAddFep(Wide(RecordFilePath("kept_c.fep")).c_str(), 1, false, 1, false, false), 2);
             // The states are set by hand so that pruning considers all three entries. The two
             // Touch files keep their entries alive, while Sketch has no file behind it.
             for (uint32_t i = 0; i < 3; ++i) FepListEntries[i].fepperState = kFepperStateFinished;
             FepListEntries[1].track = t.AddTrackWithNotes(2, 1);
             CurrentFep = 2;
             // Unloading a Fep whose file is gone prunes the finished entries whose files are gone.
             FepViewHooks hooks = InstalledHook(SetFepViewHooks);
             // Pruning during the unload can take Sketch out before the removal itself reaches it.
             // Index 1 would then already mean kept_c, and a removal that trusted the old index
             // would delete the wrong entry.
             hooks.activate = FepActivate;
             hooks.pruneMissingFeps = FepListPruneFinished;
             const FepViewHooks previous = SetFepViewHooks(hooks);
             FepListRemoveFep(1, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry,
                              kRemoveFepKeepFiles);
             // The hooks go back before the first ASSERT, because a failing ASSERT returns from
             // the lambda and would leave them installed for later rows.
             SetFepViewHooks(previous);
             ASSERT_EQ(FepListCount, 2u) << "removing the unsaved Fep removed more or fewer than its own entry";
             EXPECT_EQ(EntryName(0), "kept_a");
             EXPECT_EQ(EntryName(1), "kept_c") << "another entry was removed in the Fep's place";
             EXPECT_EQ(CurrentFep, 1) << "the current index did not follow its entry";
         }},
        {"pruning finished entries whose files are gone",
         [](FepListEntryChanges&) {
             const std::string present = RecordFilePath("present.fep");
             Touch(present);
             ASSERT_EQ(FepListAddFep(Wide(present).c_str(), 1, false, 1, false, false), 0);
             ASSERT_EQ(FepListAddFep(Wide(RecordFilePath("gone.fep")).c_str(), 1, false, 1, false, false), 1);
             ASSERT_EQ(FepListAddFep(Wide(RecordFilePath("waiting.fep")).c_str(), 1, false, 1, false, false), 2);
             // Both finished states count for pruning, so entry 1 goes because its file is
             // missing. Entry 2 has no file either but is still waiting, so it stays and moves
             // from index 2 to 1.
             FepListEntries[0].fepperState = kFepperStateFinished;
             FepListEntries[1].fepperState = kFepperStateFinishedToo;
             FepListEntries[2].fepperState = kFepperStateWaiting;
             FepListPruneFinished();
             ASSERT_EQ(FepListCount, 2u) << "pruning removed more or fewer than the one finished entry";
             EXPECT_EQ(EntryName(0), "present") << "a finished entry whose file exists was pruned";
             EXPECT_EQ(EntryName(1), "waiting") << "a waiting entry was pruned";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows check absolute indexes. The first row leaves two entries behind, so without this
        // the next row's first add would return 2 instead of 0.
        FepListReset();
        Reset();
        row.run(*this);
    }
}

TEST_F(FepListEntryChanges, LoadingBindsTheDocumentAndItsCutInFreeSlots) {
    // A Fep whose file holds its own track and one cut track.
    const int32_t main = AddTrackWithNotes(3, 1);
    // The note counts tell the tracks apart later: 3 for the main track, 2 for the cut, 5 for the
    // unrelated document.
    const int32_t cut = AddTrackWithNotes(2, 1);
    ASSERT_GE(cut, 0);
    WideCopy(DLTracks[cut].name, kTrackNameUnits, u"Chorus");
    // This link makes the second track a cut of the main one, so that saving the main track puts
    // both in the file.
    DLTracks[cut].audioTrack = static_cast<uint16_t>(main);
    const std::string path = Save(main, "with_cut.fep");
    Reset();
    // The table has a free slot before a track of another document.
    AddTrackWithNotes(1, 1);
    // The five-note track sits in slot 1. Freeing slot 0 does not move it, so the index in other
    // stays valid and the load has a gap to fill.
    const int32_t other = AddTrackWithNotes(5, 1);
    DLRemoveTrack(0, 0);

    const int32_t index = FepListAddFep(Wide(path).c_str(), 0, false, 1, false, false);
    ASSERT_EQ(index, 0);
    ASSERT_EQ(FepListEntries[index].track, -1) << "adding a project loaded its document";
    bool unloaded = true;
    // The vector outlives a single test, so it is emptied before the recording service is
    // installed.
    gLayeredTracks.clear();
    const FepListTrainingLayersService previous =
        SetFepListTrainingLayersService([](int32_t track) { gLayeredTracks.push_back(track); });
    const bool loaded = FepListEnsureLoaded(index, &unloaded, 0);
    // The earlier service is restored before the result is asserted, since a failing ASSERT would
    // end the test with the recorder still in place.
    SetFepListTrainingLayersService(previous);
    ASSERT_TRUE(loaded) << "the document did not load";
    EXPECT_TRUE(gLayeredTracks.empty()) << "with training off, the loaded document got the default layers";
    const FepListEntry& entry = FepListEntries[index];
    EXPECT_EQ(entry.track, 0) << "the document did not take the free slot";
    EXPECT_EQ(entry.loadCount, 1);
    EXPECT_EQ(WideToUtf8(DLTracks[entry.track].name), "with_cut") << "the track did not take the entry's name";
    ASSERT_EQ(entry.cutCount, 1) << "the cut track of the file got no FepCut";
    EXPECT_GE(entry.cuts[0].track, 0);
    EXPECT_EQ(DLTracks[entry.cuts[0].track].noteLists[0].count, 2u) << "the FepCut is bound to the wrong track";
    // The lookup by id must lead back to the track the cut is bound to. Passing false asks for the
    // track without loading anything.
    EXPECT_EQ(TrackOfFepId(entry.cuts[0].fepId, false), entry.cuts[0].track);
    EXPECT_EQ(DLTracks[other].noteLists[0].count, 5u) << "another document's track changed";
    EXPECT_TRUE(FepListEnsureLoaded(index, nullptr, 0)) << "a loaded document does not count as loaded";

    // Removed at once, then loaded again on demand through its id.
    const uint32_t fepId = entry.fepId;
    // The entry is kept, and with it the id and path that the lookup below needs to find the file
    // again.
    FepListRemoveFep(index, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepKeepEntry, kRemoveFepKeepFiles);
    EXPECT_EQ(FepListEntries[index].track, -1) << "the removed document is still bound";
    EXPECT_EQ((DLTracks[0].flags & kTrackSlotInUse), 0) << "the removed document's track stayed in the table";
    // Passing true loads the document if it is not bound. The count goes from 1 to 2 because the
    // removal did not reset it.
    const int32_t reloaded = TrackOfFepId(fepId, true);
    ASSERT_GE(reloaded, 0) << "loading by id failed";
    EXPECT_EQ(DLTracks[reloaded].noteLists[0].count, 3u) << "loading by id gave another document";
    EXPECT_EQ(FepListEntries[index].loadCount, 2) << "the second load was not counted";
}

TEST_F(FepListEntryChanges, MissingFileLoadsNothingAndLeavesNoTrack) {
    // Adding succeeds although the file does not exist; the failure comes when the document is
    // needed.
    const int32_t index = FepListAddFep(Wide(RecordFilePath("missing.fep")).c_str(), 1, false, 1, false, false);
    ASSERT_EQ(index, 0);
    // Messages are cleared after the add, so the count of one below belongs to the failed load.
    ClearShownMessages();
    EXPECT_FALSE(FepListEnsureLoaded(index, nullptr, 0)) << "a missing file counted as loaded";
    EXPECT_EQ(FepListEntries[index].track, -1);
    EXPECT_EQ(DLNumTracks, 0u) << "a failed load left a track in the table";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the open failure was not shown";
    EXPECT_FALSE(FepListEnsureLoaded(7, nullptr, 0)) << "an index out of range counted as loaded";
}
