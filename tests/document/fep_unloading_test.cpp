// Unloading Feps and making room for another: the save question and its answers, a failed save that
// keeps the Fep, the undo files, texture and locks of an unload, the most recent other Fep opened after the current one goes, the victims room-making
// chooses and the ones it never touches, and moving an entry with the indexes that follow it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_list_move.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/feps/previous_fep.h"
#include "fep_owned_track_fixture.h"
#include "platform/clocks.h"
#include "platform/file_operations.h"
#include "support/scoped_hook.h"
#include "support/test_files.h"
#include "support/watched_changes.h"

namespace {

// Both halves of the hooks' script: what the faked questions answer and what was counted
// meanwhile. Assigning Answers{} resets the two together; the defaults answer No, let saves
// succeed, and have nothing playing or on the clipboard.
struct Answers {
    int32_t answer = 0;       // the save question's: 1 Yes, 0 No, -1 Cancel
    int32_t saveResult = 1;   // what a save gives back
    int32_t questions = 0;
    int32_t saves = 0;
    int32_t playing = -1;     // the previewed track
    uint32_t clipboardFep = 0;
    std::vector<uint32_t> undoClosed;  // the ids whose undo files were closed
    bool takeDocuments = false;        // what the unload's lock choice answers
    int32_t documentLocks = 0;
};
Answers unloadAnswers;
std::u16string projectFolder;  // where the fixture's project files lie

FepCutHooks UnloadHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.askSaveBeforeUnload = [](const char16_t*, const char16_t*, bool) {
        ++unloadAnswers.questions;
        return unloadAnswers.answer;
    };
    // Counts the save and gives back the chosen result without writing a file or touching the
    // changed mark.
    hooks.saveProject = [](const char16_t*, int32_t, int32_t) {
        ++unloadAnswers.saves;
        return unloadAnswers.saveResult;
    };
    hooks.playingTrack = [] { return unloadAnswers.playing; };
    hooks.clipboardSourceFepId = [] { return unloadAnswers.clipboardFep; };
    hooks.closeUndoFiles = [](uint32_t id) { unloadAnswers.undoClosed.push_back(id); };
    hooks.unloadTakesDocuments = [] { return unloadAnswers.takeDocuments; };
    hooks.lockDocumentsAndFepList = [] { ++unloadAnswers.documentLocks; };
    return hooks;
}

// Names such as "]Pal[" are palettes (FepListEntryIsPalette).
FepViewHooks PaletteByName() {
    FepViewHooks hooks = InstalledHook(SetFepViewHooks);
    hooks.activate = FepActivate;
    return hooks;
}

class FepUnloading : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        unloadAnswers = Answers{};
        // No loop area. The index points into a FepList that is rebuilt per test, so it is reset
        // here and in TearDown.
        LoopAreaFep = -1;
        const std::string where = FreshTestFolder("unloading");
        projectFolder = std::u16string(where.begin(), where.end()) + u"/";
    }
    void TearDown() override {
        LoopAreaFep = -1;
        FepOwnedTrackFixture::TearDown();
    }

    // A FepList of the given entries, each loaded on a track of its own with the activation time given
    // (0 = not loaded) and with its project file in the test's folder; names such as "]Pal[" are
    // palettes.
    static void MakeEntries(const std::vector<std::pair<std::u16string, uint32_t>>& entries) {
        FepListCount = static_cast<uint32_t>(entries.size());
        ASSERT_TRUE(FepListResize());
        for (uint32_t i = 0; i < FepListCount; ++i) {
            ASSERT_TRUE(FepListEntryInit(i));
            FepListEntry& entry = FepListEntries[i];
            // copy writes no terminator here or for the path below, so both rely on the fields
            // being zero after FepListEntryInit.
            entries[i].first.copy(entry.name, kFepNameCapacity - 1);
            const std::u16string path = projectFolder + entries[i].first + u".fep";
            path.copy(entry.documentPath, kFepPathCapacity - 1);
            WriteRawFile(std::string(path.begin(), path.end()), {1});
            // The time decides twice: it orders the Feps by last activation, and 0 leaves the
            // entry without a track, that is, unloaded.
            entry.loadTime = entries[i].second;
            entry.track = entries[i].second != 0 ? AddTrack(FixtureTrack{}, false) : -1;
        }
        // No document is current unless a test sets one, so the protection of the current Fep does
        // not blur the other cases.
        CurrentFep = -1;
        DLCurrentTrack = -1;
    }
    static std::vector<bool> Loaded() {
        std::vector<bool> loaded;
        for (uint32_t i = 0; i < FepListCount; ++i) loaded.push_back(FepListEntries[i].track >= 0);
        return loaded;
    }

    ScopedHook<FepCutHooks> hooks_{SetFepCutHooks, UnloadHooks()};
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, PaletteByName()};
};

TEST_F(FepUnloading, AChangedFepIsAskedAboutAndAFailedSaveKeepsIt) {
    struct Row {
        const char* name;
        bool changed;
        int32_t noQuestion, allowCancel, answer, saveResult;
        int32_t result, questions, saves;
        bool stillLoaded;
    };
    // With "a failed save", the answer Yes leads to one question and one save that gives 0, so
    // FepUnload gives 0 and the track stays. In the last two rows the answer is Yes as well, yet
    // nothing is saved, because the question is never reached.
    const Row rows[] = {
        {"Yes saves and unloads", true, 0, 0, 1, 1, 1, 1, 1, false},
        {"No unloads unsaved", true, 0, 0, 0, 1, 1, 1, 0, false},
        {"Cancel keeps it", true, 0, 1, -1, 1, 0, 1, 0, true},
        {"a failed save keeps it changed", true, 0, 0, 1, 0, 0, 1, 1, true},
        {"no question asked", true, 1, 0, 1, 1, 1, 0, 0, false},
        {"unchanged goes unasked", false, 0, 0, 1, 1, 1, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeEntries({{u"Song", 10}});
        if (row.changed) FepListEntries[0].flags |= kFepChanged;
        unloadAnswers = Answers{};
        unloadAnswers.answer = row.answer;
        unloadAnswers.saveResult = row.saveResult;
        EXPECT_EQ(FepUnload(0, row.noQuestion, row.allowCancel), row.result) << "the unload answered wrongly";
        EXPECT_EQ(unloadAnswers.questions, row.questions) << "the save question was asked wrongly";
        EXPECT_EQ(unloadAnswers.saves, row.saves) << "the Fep was saved wrongly";
        EXPECT_EQ(FepListEntries[0].track >= 0, row.stillLoaded) << "the Fep's loaded state is wrong";
        // Both Cancel and the failed save must leave the mark, or the unsaved changes would later
        // be dropped without a question.
        if (row.stillLoaded && row.changed) {
            EXPECT_NE(FepListEntries[0].flags & kFepChanged, 0) << "a kept Fep lost its changed mark";
        }
    }
    EXPECT_EQ(FepUnload(-1, 1, 0), 0) << "-1 unloaded something";
}

TEST_F(FepUnloading, UnloadingTheCurrentOpensTheMostRecentOther) {
    // B at 30 beats C at 20. The palette has the highest time, 50, and must still be passed over
    // when a Fep is opened in place of A.
    MakeEntries({{u"A", 10}, {u"B", 30}, {u"C", 20}, {u"]Pal[", 50}});
    // FepActivate refuses an entry whose separation is not finished, so without this no other Fep
    // could be opened.
    for (uint32_t i = 0; i < FepListCount; ++i) FepListEntries[i].fepperState = kFepperStateFinished;
    CurrentFep = 0;
    DLCurrentTrack = FepListEntries[0].track;
    ASSERT_EQ(FepUnload(0, 0, 1), 1);
    EXPECT_EQ(CurrentFep, 1) << "not the most recently activated other Fep was opened";
}

// Each unloaded document's undo files are closed by its id; the texture goes only with the current Fep;
// the documents lock is taken for the current Fep or when the lock choice asks for it.
TEST_F(FepUnloading, UndoFilesTextureAndLocksOfAnUnload) {
    struct Row {
        const char* name;
        bool current, takeDocuments;
        int32_t textures, documentLocks;
    };
    // The lock is taken in the second row by the lock choice and in the third because the Fep is
    // current, although the choice says no; the texture goes in the third alone.
    const Row rows[] = {
        {"another Fep in a native command", false, false, 0, 0},
        {"another Fep in a script call", false, true, 0, 1},
        {"the current Fep", true, false, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeEntries({{u"A", 10}, {u"B", 20}});
        // A known id shows that the undo files are closed by id and not by list index 1.
        FepListEntries[1].fepId = 77;
        if (row.current) {
            CurrentFep = 1;
            DLCurrentTrack = FepListEntries[1].track;
        }
        unloadAnswers = Answers{};
        unloadAnswers.takeDocuments = row.takeDocuments;
        const WatchedChanges textureDrops(DocumentChange::CurrentFepUnloaded);
        ASSERT_EQ(FepUnload(1, 1, 0), 1);
        EXPECT_EQ(unloadAnswers.undoClosed, std::vector<uint32_t>{77}) << "the Fep's own undo files were not closed";
        EXPECT_EQ(textureDrops.Count(), static_cast<size_t>(row.textures)) << "the background texture was released wrongly";
        EXPECT_EQ(unloadAnswers.documentLocks, row.documentLocks) << "the documents lock was chosen wrongly";
    }
}

TEST_F(FepUnloading, RoomIsMadeFromTheLeastRecentlyUsedFepItMayTouch) {
    struct Row {
        const char* name;
        // Runs after MakeEntries, because some rows need the track or id that an entry got there.
        std::function<void()> setUp;
        std::vector<bool> loaded;  // afterwards, entries 0..3
        int32_t questions;
    };
    const uint8_t keepOne[] = {1};
    static FepKeepList keep{};
    // One index, 1: entry B, the oldest and so the one that would go without the list.
    keep = FepKeepList{1, keepOne};
    // Room is wanted for D, the entry at index 3. A was activated at 30, B at 10 and C at 20, so B
    // goes by default. The next five rows each give B a reason to stay, and C, the next oldest,
    // goes instead. In the last row A, B and C are all changed, so no unchanged one is left; B
    // goes after one question, which the default answer No settles without a save.
    const Row rows[] = {
        {"the oldest of three goes for a fourth", [] {}, {true, false, true, false}, 0},
        {"not the current one", [] { CurrentFep = 1; }, {true, true, false, false}, 0},
        {"not the playing one", [] { unloadAnswers.playing = FepListEntries[1].track; }, {true, true, false, false}, 0},
        {"not the loop area's", [] { LoopAreaFep = 1; }, {true, true, false, false}, 0},
        {"not the clipboard's source", [] { unloadAnswers.clipboardFep = FepListEntries[1].fepId; },
         {true, true, false, false}, 0},
        {"unchanged before changed", [] { FepListEntries[1].flags |= kFepChanged; }, {true, true, false, false}, 0},
        {"changed ones with the question",
         [] {
             for (int i = 0; i < 3; ++i) FepListEntries[i].flags |= kFepChanged;
         },
         {true, false, true, false}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeEntries({{u"A", 30}, {u"B", 10}, {u"C", 20}, {u"D", 0}});
        unloadAnswers = Answers{};
        LoopAreaFep = -1;
        row.setUp();
        EXPECT_EQ(FepListMakeRoom(nullptr, 3), 1);
        EXPECT_EQ(Loaded(), row.loaded) << "the wrong Fep was unloaded";
        EXPECT_EQ(unloadAnswers.questions, row.questions) << "the save question was asked wrongly";
    }
    ResetTable();
    MakeEntries({{u"A", 30}, {u"B", 10}, {u"C", 20}, {u"D", 0}});
    FepListMakeRoom(&keep, 3);
    EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, false, false})) << "a kept entry was unloaded";
}

TEST_F(FepUnloading, ManyTracksPalettesAndWorkerThreads) {
    // Above 512 tracks a single loaded Fep goes all the same.
    MakeEntries({{u"A", 10}, {u"B", 0}});
    while (DLNumTracks <= kTracksBeforeRoomIsMade) ASSERT_GE(AddTrack(FixtureTrack{}), 0);
    // The loop above stops one past the limit. A is the sole loaded Fep, too few to be unloaded by
    // count, so the size of the track table is what makes it go.
    FepListMakeRoom(nullptr, 1);
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, false})) << "a crowded track table made no room";

    // 32 palettes: the one activated longest ago goes, one activated just now stays.
    ResetTable();
    std::vector<std::pair<std::u16string, uint32_t>> palettes;
    const uint32_t now = GetTime100ths();
    for (int i = 0; i < 32; ++i) palettes.push_back({u"]P" + std::u16string(1, u'A' + i) + u"[", now});
    // Entry 6 is older than entry 5, and the other palettes count as activated just now. One
    // palette is to go, so 6 goes and 5 shows that the work stops there.
    palettes[5].second = now - 500;
    palettes[6].second = now - 1000;
    // Entry 32, not loaded, is the palette that room is made for. Song at 33 has the early time 5,
    // yet it is no palette and must stay.
    palettes.push_back({u"]New[", 0});
    palettes.push_back({u"Song", 5});
    MakeEntries(palettes);
    FepListMakeRoom(nullptr, 32);
    const std::vector<bool> loaded = Loaded();
    EXPECT_FALSE(loaded[6]) << "the palette used longest ago stayed";
    EXPECT_TRUE(loaded[5]) << "more than one palette went";
    EXPECT_TRUE(loaded[33]) << "a Fep went to make room for a palette";

    // On a worker thread no room is made for a Fep.
    ResetTable();
    MakeEntries({{u"A", 30}, {u"B", 10}, {u"C", 20}, {u"D", 0}});
    std::thread worker([] { FepListMakeRoom(nullptr, 3); });
    // Joined before the entries are read, so the check does not race with the worker.
    worker.join();
    EXPECT_EQ(Loaded(), (std::vector<bool>{true, true, true, false})) << "a worker unloaded a Fep";
}

TEST_F(FepUnloading, AMovedEntryTakesTheIndexesThatNameItAlong) {
    MakeEntries({{u"A", 0}, {u"B", 0}, {u"C", 0}});
    CurrentFep = 0;
    LoopAreaFep = 2;
    // The target 5 is held to the last index, 2, so the order A, B, C becomes B, C, A. Index 0
    // turns into 2 and index 2 into 1, which both globals must follow.
    FepListMoveFep(0, 5, 0, 0);
    EXPECT_EQ(std::u16string(FepListEntries[2].name), u"A") << "entry 0 moved to 5 of 3 is not last";
    EXPECT_EQ(CurrentFep, 2) << "the current index did not follow its entry";
    EXPECT_EQ(LoopAreaFep, 1) << "the loop area's index did not follow its entry";
}

// Takes the entry out of the list as the FepList does, recording which went.
std::vector<std::u16string> removedNames;
std::vector<bool> removedWithFiles;
void RemoveEntry(int32_t fep, bool deleteFiles) {
    removedNames.push_back(FepListEntries[fep].name);
    removedWithFiles.push_back(deleteFiles);
    for (uint32_t i = static_cast<uint32_t>(fep); i + 1 < FepListCount; ++i) FepListEntries[i] = FepListEntries[i + 1];
    // The shift copies entries with their pointers, so the last slot is blanked to leave one
    // holder of each. fep must be a valid index of a list that is not empty.
    FepListEntries[FepListCount - 1] = FepListEntry{};
    --FepListCount;
}

TEST_F(FepUnloading, PruningKeepsAnUnsavedNewFepAndDeletionsFindTheirDocument) {
    removedNames.clear();
    removedWithFiles.clear();
    FepCutHooks hooks = UnloadHooks();
    hooks.removeFep = RemoveEntry;
    // Shares its counter with saveProject, so a count of 1 later means one saved list and no saved
    // project.
    hooks.saveFepList = [] { ++unloadAnswers.saves; };
    const ScopedHook<FepCutHooks> removing(SetFepCutHooks, hooks);
    const ScopedHook<FepViewHooks> files(SetFepViewHooks, PaletteByName());

    // Gone and Gone too have no file and nothing unsaved, so they are pruned, loaded or not. New
    // unsaved is changed and exists nowhere but in memory, Waiting still has its separation ahead,
    // and Kept has its file.
    MakeEntries({{u"Gone", 0}, {u"New unsaved", 10}, {u"Waiting", 0}, {u"Kept", 0}, {u"Gone too", 20}});
    // Only the Fep whose name starts with 'K' keeps its project file.
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (FepListEntries[i].name[0] != u'K') DeleteFileChecked(FepListEntries[i].documentPath);
    }
    FepListEntries[1].flags |= kFepChanged;
    FepListEntries[2].fepperState = kFepperStateWaiting;
    FepListPruneMissing();
    EXPECT_EQ(removedNames, (std::vector<std::u16string>{u"Gone", u"Gone too"})) << "the wrong entries were pruned";
    EXPECT_EQ(unloadAnswers.saves, 1) << "the pruned FepList was not saved once";

    removedNames.clear();
    // Pruning left New unsaved, Waiting and Kept, so entry 0 is the loaded New unsaved, found
    // through its track.
    DLDeleteTrackDocument(FepListEntries[0].track, 1, 0);
    EXPECT_EQ(removedNames, (std::vector<std::u16string>{u"New unsaved"})) << "the track's Fep was not deleted";
    EXPECT_TRUE(removedWithFiles.back()) << "the Fep's file was not asked to go";
    DLDeleteTrackDocument(-5, 1, 0);
    EXPECT_EQ(removedNames.size(), 1u) << "a track without owner deleted something";

    // Entry 0 is now Waiting. Marked changed, it still goes when deleted by its id.
    FepListEntries[0].flags |= kFepChanged;
    FepDeleteById(FepListEntries[0].fepId, 0, 1);
    EXPECT_EQ(removedNames.back(), u"Waiting") << "the Fep with the id was not deleted";
    FepDeleteById(0x7fffffff, 0, 1);
    EXPECT_EQ(removedNames.size(), 2u) << "an unknown id deleted something";
}

}  // namespace
