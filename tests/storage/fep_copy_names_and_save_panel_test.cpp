// The names the save commands propose: the copy name of a Fep (" - Copy", numbered past the names the
// FepList already has, in the document's folder or the Feps folder), and the Save As panel's proposal
// for a Fep never saved, a saved one and a FepCut, with the extension of the export format.
#include <string>
#include <vector>

#include "app/commands/fep_file_commands.h"
#include "storage/fep_list_fixture.h"
#include "storage/file_command_hooks.h"
#include "storage/save_commands.h"

namespace {

// What the stand-in shell saw: the save panel's calls and whether playback was stopped.
struct PanelCall {
    // Compared below with kSavePanelSaveAs, which both the Save As and the export command are
    // expected to pass.
    int32_t mode;
    int32_t index;
    bool forCut;
    // Kept as UTF-8 text because the hook is handed a bare char16_t pointer, while the checks run
    // after the command has returned.
    std::string proposed;
};
// At namespace scope because the hook lambdas capture nothing and can reach only static state. It
// outlives each test, so SetUp empties it.
std::vector<PanelCall> panelCalls;
// Read by the hook at the moment it is called, so a test can switch the format between two
// commands without installing the hooks again.
int32_t exportFormat = 0;
int32_t playbackStops = 0;

}  // namespace

// Swaps the shell's side of the file commands for recording hooks, so a test runs a command and
// then reads panelCalls and playbackStops. FepListFixture supplies the list the commands work on.
class FepCopyNames : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        panelCalls.clear();
        exportFormat = 0;
        playbackStops = 0;
        // The braces value-initialize the struct, so a hook not assigned below does not hold a
        // random value.
        FileCommandHooks hooks{};
        hooks.showSaveAsPanel = [](int32_t mode, int32_t index, bool forCut, const char16_t* proposed) {
            panelCalls.push_back({mode, index, forCut, WideToUtf8(proposed)});
        };
        hooks.exportFormat = [] { return exportFormat; };
        hooks.stopPlayback = [] { ++playbackStops; };
        // The hooks installed before are kept, since TearDown has to put them back for tests that
        // do not use this fixture.
        previous_ = SetFileCommandHooks(hooks);
    }
    // Undoes SetUp in reverse: the hooks go back first, then the base fixture takes down its list.
    void TearDown() override {
        SetFileCommandHooks(previous_);
        FepListFixture::TearDown();
    }
    // A null name asks the getter for the folder itself. The result has no slash at the end, so
    // callers add "/" before a file name.
    static std::string FepsFolder() {
        char16_t feps[kFepPathCapacity] = {};
        GetFepsPath(feps, nullptr);
        return WideToUtf8(feps);
    }
    FileCommandHooks previous_{};
};

// Each row builds a fresh list, copies one entry and compares the whole path. The entries have no
// document path, which is why the Feps folder is expected in front of each name.
TEST_F(FepCopyNames, CopiesAreNumberedPastTheNamesInTheList) {
    struct Row {
        std::vector<const char16_t*> others;  // names of the other entries
        const char16_t* name;                 // the Fep copied
        const char* expected;                 // the copy's file name
    };
    // Taken names are matched without regard to case: "song - copy" and "Song - Copy 2" push the
    // copy of "Song" on to 3. A name that is already a copy counts on from its own number instead
    // of gaining a second " - Copy", so "Song - Copy 4" gives 5, or 6 when 5 is in the list. The
    // digits of "2024" are the whole name and stay, with the copy number coming after " - Copy".
    const std::vector<Row> rows = {
        {{}, u"Song", "Song - Copy.fep"},
        {{u"Song - Copy"}, u"Song", "Song - Copy 2.fep"},
        {{u"song - copy", u"Song - Copy 2"}, u"Song", "Song - Copy 3.fep"},
        {{}, u"Song - Copy", "Song - Copy 2.fep"},
        {{}, u"Song - Copy 4", "Song - Copy 5.fep"},
        {{u"Song - Copy 5"}, u"Song - Copy 4", "Song - Copy 6.fep"},
        {{}, u"Take 3", "Take 3 - Copy.fep"},
        {{u"Take 3 - Copy"}, u"Take 3", "Take - Copy 2.fep"},
        {{u"Mix - Copy"}, u"Mix", "Mix - Copy 2.fep"},
        {{}, u"2024", "2024 - Copy.fep"},
        {{u"2024 - Copy"}, u"2024", "2024 - Copy 2.fep"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Label(row.name));
        // Without this the names of earlier rows would still count as taken and raise the expected
        // numbers.
        FepListReset();
        for (const char16_t* other : row.others) AddFep(other);
        const int32_t index = AddFep(row.name);
        char16_t out[kFepPathCapacity] = {};
        MakeCopyName(out, index);
        EXPECT_EQ(WideToUtf8(out), FepsFolder() + "/" + row.expected) << "the copy got the wrong name";
    }
}

TEST_F(FepCopyNames, ACopyOfASavedFepGoesBesideItsDocument) {
    const int32_t index = AddFep(u"Song");
    WideCopy(FepListEntries[index].documentPath, kFepPathCapacity, u"/music/live/Song.fep");
    char16_t out[kFepPathCapacity] = {};
    MakeCopyName(out, index);
    EXPECT_EQ(WideToUtf8(out), "/music/live/Song - Copy.fep");
    // The list has one entry, so index 7 is out of range. The buffer still holds the path from the
    // call before, so an empty result proves that MakeCopyName clears it rather than leaving it
    // alone.
    MakeCopyName(out, 7);
    EXPECT_EQ(WideToUtf8(out), "") << "a missing entry got a copy name";
}

// Three entries cover the cases: one loaded on track 0 with a FepCut on track 1 and no path, one
// loaded on track 2 with a path, and one added without a track. Each row sets the format and the
// shown cut, then checks both the return value and what the panel hook received.
TEST_F(FepCopyNames, TheSavePanelProposesThePathOrTheNameWithTheExportExtension) {
    const int32_t unsaved = AddFep(u"Demo", 0, {1});
    WideCopy(FepListEntries[unsaved].cuts[0].name, kFepCutNameCapacity, u"Verse");
    const int32_t saved = AddFep(u"Song", 2);
    WideCopy(FepListEntries[saved].documentPath, kFepPathCapacity, u"/music/Song.fep");
    const int32_t unloaded = AddFep(u"Away");

    struct Row {
        int32_t format;
        int32_t index;
        bool forCut;
        // Counted from one: 0 shows the Fep itself and 1 shows cuts[0].
        uint8_t currentCut;
        const char* expected;  // null: no panel
    };
    // The format picks the extension, and the unlisted value 9 falls back to wav. A Fep with a
    // document path is proposed under that path unchanged, so format 3 gives "/music/Song.fep" and
    // not a flac name. For a FepCut the name is built from the cut and its Fep, "Verse [Demo]".
    // Asking for the cut while currentCut is 0 shows no panel, just like an entry that is not
    // loaded.
    const std::vector<Row> rows = {
        {0, unsaved, false, 0, "Demo.wav"},   {2, unsaved, false, 0, "Demo.mp3"},
        {3, unsaved, false, 0, "Demo.flac"},  {4, unsaved, false, 0, "Demo.ogg"},
        {5, unsaved, false, 0, "Demo.aif"},   {9, unsaved, false, 0, "Demo.wav"},
        {3, saved, false, 0, "/music/Song.fep"}, {0, unsaved, true, 1, "Verse [Demo].wav"},
        {0, unsaved, true, 0, nullptr},        {0, unloaded, false, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.index) + " format " + std::to_string(row.format) +
                     (row.forCut ? " cut" : ""));
        panelCalls.clear();
        playbackStops = 0;
        exportFormat = row.format;
        FepListEntries[row.index].currentCut = row.currentCut;
        EXPECT_EQ(SaveFepAsPanel(row.index, row.forCut), row.expected != nullptr);
        if (row.expected == nullptr) {
            EXPECT_TRUE(panelCalls.empty()) << "a panel was shown for a document that is not loaded";
            continue;
        }
        // An ASSERT, because the checks after it index panelCalls[0], which must exist.
        ASSERT_EQ(panelCalls.size(), 1u) << "the save panel was not shown";
        EXPECT_EQ(panelCalls[0].proposed, row.expected) << "the panel proposed the wrong name";
        EXPECT_EQ(panelCalls[0].mode, kSavePanelSaveAs);
        EXPECT_EQ(panelCalls[0].forCut, row.forCut);
        EXPECT_EQ(playbackStops, 1) << "playback was not stopped before the panel";
        FepListEntries[row.index].currentCut = 0;
    }
}

TEST_F(FepCopyNames, TheExportCommandShowsTheExportPanelForTheFep) {
    const int32_t loaded = AddFep(u"Demo", 0);
    const int32_t unloaded = AddFep(u"Away");
    panelCalls.clear();
    exportFormat = 0;
    ExportFepCommand(loaded, 1);
    ASSERT_EQ(panelCalls.size(), 1u) << "the export did not show the save panel";
    EXPECT_EQ(panelCalls[0].mode, kSavePanelSaveAs) << "the export panel is not in export mode";
    EXPECT_EQ(panelCalls[0].proposed, "Demo.wav") << "the export proposed the wrong name";
    // The list of calls is not cleared before this, so a size still at 1 means the second command
    // added none.
    ExportFepCommand(unloaded, 1);
    EXPECT_EQ(panelCalls.size(), 1u) << "a Fep that is not loaded was exported";
}

// Checks two path comparisons that respect case, unlike the name comparisons: the one that refuses
// a document path already held by a loaded entry, and the one that decides whether a document lies
// in the shared folder.
TEST_F(FepCopyNames, EntryPathsAndTheSharedFolderCompareExactly) {
    const int32_t loaded = AddFep(u"A", 0);
    const int32_t other = AddFep(u"B");
    WideCopy(FepListEntries[loaded].documentPath, kFepPathCapacity, u"/music/A.fep");
    EXPECT_EQ(FepListSetEntryPath(u"/music/A.fep", other), 0) << "two loaded documents share one path";
    EXPECT_EQ(FepListSetEntryPath(u"/music/a.fep", other), 1) << "a path differing in case was refused";
    EXPECT_EQ(WideToUtf8(FepListEntries[other].documentPath), "/music/a.fep");

    char16_t shared[kFepPathCapacity] = {};
    GetSharedFolderPath(shared, u"x.fep");
    struct Row {
        std::u16string path;
        bool expected;
    };
    std::u16string upper = shared;
    // Only a to z are shifted, by 32 as in ASCII: x (120) becomes X (88). Slashes, digits and
    // other characters stay, so the path differs in nothing but case.
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // The fourth row inserts "/sub" before the last slash, turning ".../x.fep" into
    // ".../sub/x.fep": a file in a subfolder does not count as being in the shared folder. An
    // empty path, as an unsaved Fep has, does not count either.
    const std::vector<Row> rows = {
        {shared, true},
        {upper, false},
        {u"/music/x.fep", false},
        {std::u16string(shared).insert(std::u16string(shared).rfind(u'/'), u"/sub"), false},
        {u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.path.c_str()));
        // Written straight into the entry, so the duplicate check of FepListSetEntryPath plays no
        // part here.
        WideCopy(FepListEntries[other].documentPath, kFepPathCapacity, row.path.c_str());
        EXPECT_EQ(FepIsInSharedFolder(other), row.expected);
    }
}
