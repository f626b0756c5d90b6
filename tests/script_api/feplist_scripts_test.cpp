// Scripts that work on the FepList: loops over all Feps and over the marked ones (progress, Feps made
// or removed during a loop), new_fep and add_fep with names and paths (stray files are never deleted),
// the staleness of every old Feplist, FepGroup and Fep after another FepList is loaded or created, and
// the collection of a dropped Feplist with its group.
#include "fep_list_fixture.h"

#include <string>
#include <vector>

#include "platform/folders.h"
#include "script_api/script_error_texts.h"
#include "document/script_context_state.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"

namespace {

using FeplistScripts = FepListScriptFixture;

// The getter is given no buffer size, so it has to be one that writes at most kFolderPathCapacity
// characters, terminator included.
std::string FolderOf(void (*getter)(char16_t*, const char16_t*)) {
    char16_t folder[kFolderPathCapacity];
    getter(folder, nullptr);
    return WideToUtf8(folder);
}

// Neither helper checks its index. Callers that look an entry up by id first assert that the
// result is not negative.
std::string EntryName(int32_t index) { return WideToUtf8(FepListEntries[index].name); }
std::string EntryPath(int32_t index) { return WideToUtf8(FepListEntries[index].documentPath); }

TEST_F(FeplistScripts, LoopsReportTheirProgressOverAllAndOverMarkedFeps) {
    Run("fl = app.feplist\n");
    NewFeps({"A", "B", "C"});
    ASSERT_EQ(FepListCount, 4u);
    // A Fep object keeps the progress it was made with, so the fixture's own fep has to go first.
    // Otherwise the loop could hand out that object again for entry 0 in place of a new one with
    // progress 0.0.
    Run("del fep\ngc.collect()\nevery = list(fl.feps)\n");
    EXPECT_EQ(FepIds("every"), EntryIds());
    EXPECT_EQ(Progress("every"), (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(Repr("len(fl.feps), len(fl.selected_feps), list(fl.selected_feps)"), "(4, 0, [])")
        << "with nothing marked the selected group must be empty";

    // Entries 0, 2 and 3 are marked and entry 1 is left out, so the marked group has a gap to step
    // over.
    for (uint32_t i : {0u, 2u, 3u}) FepListEntries[i].flags |= kFepMarked;
    Run("marked = list(quendal.FepGroup(fl, False))\n");
    EXPECT_EQ(FepIds("marked"),
              (std::vector<uint32_t>{FepListEntries[0].fepId, FepListEntries[2].fepId, FepListEntries[3].fepId}))
        << "a second argument of any value asks for the marked Feps";
    EXPECT_EQ(Repr("len(fl.selected_feps)"), "3");
    // The group is cached: both reads must give the same object, not two equal ones.
    EXPECT_EQ(Repr("fl.selected_feps is fl.selected_feps"), "True");
    // The list every still holds the four objects, so this second loop meets them again.
    Run("again = list(fl.feps)\n");
    EXPECT_EQ(Progress("again"), (std::vector<double>{0.0, 0.25, 0.5, 0.75}))
        << "a Fep object that lives on keeps the progress it was made with";
}

TEST_F(FeplistScripts, FepsMadeOrRemovedDuringALoopAreNeitherRepeatedNorSkipped) {
    Run("fl = app.feplist\n");
    NewFeps({"A", "B", "C"});
    // Each new Fep goes right after the current one, which is then the new one.
    Run("seen = []\nfor f in fl.feps:\n    seen.append(f)\n    if len(seen) == 2:\n        fl.new_fep('D')\n");
    // The condition on len(seen) holds once, so the loop makes exactly one Fep and the four
    // entries become five. The ids are compared with the list as it stands after the loop, which
    // includes the new Fep at its place.
    ASSERT_EQ(FepListCount, 5u);
    EXPECT_EQ(FepIds("seen"), EntryIds()) << "a loop that makes a Fep must visit every Fep exactly once";

    Run("it = iter(fl.feps)\nfirst = [next(it), next(it)]\n");
    // The id is read before the removal. PyList_GetItem gives a borrowed reference, so nothing is
    // released here.
    const uint32_t returned = reinterpret_cast<FepObject*>(PyList_GetItem(Global("first"), 1))->fepId;
    // The Fep just returned, at index 1, goes first. Removing index 0 before it would shift it
    // down and make index 1 mean the Fep that has not been visited yet. Three of the five remain,
    // and all three must still come.
    FepListRemoveFep(1, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    FepListRemoveFep(0, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    Run("rest = list(it)\n");
    EXPECT_EQ(FepIds("rest"), EntryIds())
        << "after the Fep just returned (" << returned << ") and one before it went, the loop must go on with the next";
    EXPECT_EQ(Repr("bool(first[1])"), "False") << "the removed Fep's object must no longer be valid";
}

// Only a .fep ending is taken off the name: 'Bass.fep' becomes Bass, while 'Song.wav' keeps its
// ending and gets .fep added in the path. A name between # signs goes to the sound palettes folder
// with its signs kept. An absolute path is used as it is, and its file name gives the Fep's name.
TEST_F(FeplistScripts, NewFepNamesAndPaths) {
    const std::string feps = FolderOf(GetFepsPath);
    const std::string palettes = FolderOf(GetSoundPalettesPath);
    const std::string absolute = FreshTestFolder("new_fep_paths") + "/Absolute.fep";
    // Written before any Fep is made, so the name Stray is already taken on disk although no entry
    // has it.
    WriteRawFile(feps + "/Stray.fep", {1, 2, 3});
    struct Row {
        std::string file;
        std::string name;
        std::string path;
    };
    const std::vector<Row> rows = {
        {"Drums", "Drums", feps + "/Drums.fep"},
        {"Song.wav", "Song.wav", feps + "/Song.wav.fep"},
        {"Bass.fep", "Bass", feps + "/Bass.fep"},
        {"#Kicks#", "#Kicks#", palettes + "/#Kicks#.fep"},
        {absolute, "Absolute", absolute},
        // A file of that name that no entry owns may be another FepList's document: it stays.
        {"Stray", "Stray 2", feps + "/Stray 2.fep"},
    };
    Run("fl = app.feplist\n");
    for (const Row& row : rows) {
        Run("made = fl.new_fep(" + Quoted(row.file) + ")\n");
        SaveLoadedDocuments();
        // The -1 stays when the id is not found, and the assertion then stops the test before the
        // value is used as an index.
        int32_t entry = -1;
        FepListFindById(reinterpret_cast<FepObject*>(Global("made"))->fepId, &entry, nullptr);
        ASSERT_GE(entry, 0) << row.file;
        EXPECT_EQ(EntryName(entry), row.name) << row.file;
        EXPECT_EQ(EntryPath(entry), row.path) << row.file;
        EXPECT_GE(FepListEntries[entry].track, 0) << row.file << " must be made with a track";
    }
    EXPECT_EQ(FileBytes(feps + "/Stray.fep"), (std::vector<uint8_t>{1, 2, 3})) << "the stray file was touched";

    // An absolute path gets no numbered second name as 'Stray' did. The call fails, and the byte
    // already in the file must remain.
    WriteRawFile(absolute + ".taken", {9});
    EXPECT_EQ(Raised("fl.new_fep(" + Quoted(absolute + ".taken") + ")"),
              std::make_pair(std::string("RuntimeError"), std::string("Fep could not be created")));
    EXPECT_EQ(FileBytes(absolute + ".taken"), (std::vector<uint8_t>{9}));
}

TEST_F(FeplistScripts, AddFepFindsItsFileAndNeverDeletesAStrayCopy) {
    const std::string scripts = FreshTestFolder("add_fep_script");
    const std::string feps = FolderOf(GetFepsPath);
    ASSERT_TRUE(WriteFixtureProject(scripts + "/Tune.fep"));
    ASSERT_TRUE(WriteFixtureProject(scripts + "/Other.fep"));
    WriteRawFile(feps + "/Other.fep", {7, 7});
    // A script's code runs: its folder comes from the library.
    Run("quendal._fepscript_folder = lambda: " + Quoted(scripts) + "\nfl = app.feplist\n");
    // Changed for the calls below and put back at the end, because the state is global and reaches
    // beyond this test.
    const int32_t context = ScriptContextState;
    ScriptContextState = 0;

    // An empty name and a missing file are told apart by error type: a RuntimeError for the first,
    // a FileNotFoundError for the second.
    EXPECT_EQ(Raised("fl.add_fep('')"),
              std::make_pair(std::string("RuntimeError"), std::string("A valid file name must be specified.")));
    EXPECT_EQ(Raised("fl.add_fep('Missing.fep')"),
              std::make_pair(std::string("FileNotFoundError"),
                             std::string("Fep could not be added - file does not exist")));

    Run("tune = fl.add_fep('Tune.fep')\nother = fl.add_fep(file='Other.fep')\n");
    int32_t tune = -1;
    int32_t other = -1;
    FepListFindById(reinterpret_cast<FepObject*>(Global("tune"))->fepId, &tune, nullptr);
    FepListFindById(reinterpret_cast<FepObject*>(Global("other"))->fepId, &other, nullptr);
    ASSERT_GE(tune, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(EntryPath(tune), feps + "/Tune.fep") << "a script's file is copied into the Feps folder";
    EXPECT_EQ(EntryPath(other), feps + "/Other 2.fep") << "a taken name gets the first free number";
    EXPECT_EQ(FileBytes(feps + "/Other.fep"), (std::vector<uint8_t>{7, 7})) << "the stray file was replaced";
    EXPECT_GE(FepListEntries[tune].track, 0) << "the added Fep must be loaded";

    // Counted after Tune was added by its short name. That entry has its path in the Feps folder,
    // so the absolute path does not match it and the first call below adds an entry. The second
    // call finds that one.
    const uint32_t count = FepListCount;
    const std::string absolute = Quoted(scripts + "/Tune.fep");
    Run("a = fl.add_fep(" + absolute + ")\nb = fl.add_fep(" + absolute + ")\n");
    EXPECT_EQ(FepListCount, count + 1) << "the same absolute path twice must give one entry";
    EXPECT_EQ(Repr("a == b"), "True");
    ScriptContextState = context;
}

TEST_F(FeplistScripts, EverythingOfAReplacedFepListTurnsStale) {
    // A Feplist, its group and one of its Feps are all kept in globals, so that each can be tried
    // after the list is replaced.
    Run("app.new_feplist('First')\nfirst = app.feplist\nfirst.new_fep('Song')\ngroup = first.feps\n"
        "song = next(iter(group))\n");
    SaveLoadedDocuments();
    EXPECT_EQ(Repr("len(group), bool(song)"), "(1, True)");
    EXPECT_EQ(Raised("app.load_feplist('Nowhere.feplist')"),
              std::make_pair(std::string("FileNotFoundError"),
                             std::string("Feplist could not be loaded - file does not exist")));
    EXPECT_EQ(Raised("app.load_feplist('')").second, "A valid file name must be specified.");

    // Each old object shows its state in its own way. The Feplist and its group raise an error
    // when used, the old Fep only turns false, and a new group cannot be made from the old
    // Feplist.
    Run("second = app.new_feplist('Second')\n");
    EXPECT_EQ(Raised("first.feps"),
              std::make_pair(std::string("RuntimeError"),
                             std::string("Feplist not found - a new feplist may have been created or loaded")));
    EXPECT_EQ(Raised("len(group)").second, "FepGroup is from a missing Feplist - has another Feplist been loaded?");
    EXPECT_EQ(Repr("bool(song), app.feplist is second, len(second.feps)"), "(False, True, 0)");
    EXPECT_EQ(Raised("quendal.FepGroup(first)"),
              std::make_pair(std::string("ValueError"),
                             "Feplist not set" + ScriptSuffixText(ScriptSuffix::Recurrence)));

    // Loading makes the present list stale just as creating one does: second was valid until this
    // line. The count of 1 shows that the Fep made in the first list came back from the file.
    Run("again = app.load_feplist('First.feplist')\n");
    EXPECT_EQ(Repr("len(again.feps), app.feplist is again"), "(1, True)");
    EXPECT_EQ(Raised("second.feps").first, "RuntimeError");
}

// The refusal must come before anything of the current list is given up. The entry count, the
// bytes of the existing file and the fixture's fep object are each checked for that.
TEST_F(FeplistScripts, NewFeplistRefusesAnExistingFileAndLeavesTheListAsItWas) {
    const std::string path = FreshTestFolder("new_feplist") + "/Kept.feplist";
    WriteRawFile(path, {5, 5, 5});
    const uint32_t count = FepListCount;
    EXPECT_EQ(Raised("app.new_feplist(" + Quoted(path) + ")"),
              std::make_pair(std::string("FileExistsError"),
                             std::string("Feplist could not be created - file already exists")));
    EXPECT_EQ(FepListCount, count);
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(Repr("bool(fep)"), "True") << "the current FepList's Feps must stay valid";
}

TEST_F(FeplistScripts, ACollectedFeplistTakesItsSelectedGroupWithIt) {
    // Only a weak reference to the group is kept. Deleting fl does not free the pair, since each
    // still refers to the other, so the collector has to run before the check.
    Run("fl = quendal.Feplist('Mine.feplist')\nsel = weakref.ref(fl.selected_feps)\ndel fl\ngc.collect()\n");
    EXPECT_EQ(Repr("sel() is None"), "True") << "the Feplist and its cached group form a cycle the collector breaks";
    // An object that is already set up refuses a second call of __init__, so it cannot be turned
    // into another Feplist.
    EXPECT_EQ(Raised("quendal.Feplist('x').__init__('y')").first, "TypeError");
}

}  // namespace
