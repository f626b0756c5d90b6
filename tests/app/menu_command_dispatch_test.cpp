// The numbered menu commands over fake neighbours: each dispatcher's id reaches the call its table
// names with the arguments it names (editing ids as the editor's key codes), the View switches move
// as pairs where they should, the Panels commands work under the side-panel mutex, Export prefers an
// installed "Export" script, the manual opens in the interface's language (a missing manual or
// FepScript reference is told, not opened), and the transport's stop and record commands end live
// input first. The fakes record their calls as text.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/menu_commands.h"
#include "app/dialogs/time_signature_sheet.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "render/playback_position.h"
#include "document/analysis/input_activity.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/side_panels.h"
#include "editor/view/view_options.h"
#include "gui/frame_drawing.h"
#include "gui/frame_readouts.h"
#include "gui/toolkit/green_screen_option.h"
#include "platform/gui_activity.h"
#include "gui/gui_panels.h"
#include "gui/menu_bar_model.h"
#include "platform/app_location.h"
#include "platform/clocks.h"
#include "platform/editor_setting_values.h"
#include "platform/mutex.h"
#include "scripting/editor/script_editor_window.h"
#include "storage/session_status_values.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;

// Checks the step from command number to action by swapping the dispatchers' table of calls for
// fakes that each write a line of text. Tests compare the whole list, so an extra, missing or
// reordered call fails as well. View switches, panels and the menu-bar model are the program's own
// globals, and the fixture or the test sets those it depends on. The two tests of opened documents
// use the default calls instead, with a script in place of the desktop's opener, and one of them
// starts the test program again for each language.
std::vector<std::string> calls;
// The answers the fakes give; SetUp clears these three before each test.
bool exportScriptInstalled = false;
bool liveInputActive = false;
bool somethingPlays = false;

void Record(const std::string& text) { calls.push_back(text); }

// Replaces entries of the default table, so a command that uses an entry not named here still
// reaches the real function.
MenuCommandCalls FakeMenuCalls() {
    MenuCommandCalls fake = DefaultMenuCommandCalls();
    // A null path is written as "none", which lets a row require that no path was passed.
    fake.fepCreate = [](const char16_t* path, int32_t a, int32_t b, int32_t c) {
        Record("fepCreate " + std::string(path == nullptr ? "none" : "path") + " " + std::to_string(a) + " " +
               std::to_string(b) + " " + std::to_string(c));
        return 0;
    };
    fake.openFileCommand = [] { Record("openFileCommand"); };
    // The name is narrowed one character at a time, which keeps ASCII names such as "Export"
    // intact. Truth values are written as 1 or 0.
    fake.runFepScriptByName = [](const char16_t* name, bool deferred, int32_t requiring, bool toggle) {
        Record("runFepScriptByName " + std::string(name, name + std::char_traits<char16_t>::length(name)) + " " + std::to_string(deferred) + " " +
               std::to_string(requiring) + " " + std::to_string(toggle));
        // False tells the export command that no such script ran, and it then falls back to the
        // built-in export.
        return exportScriptInstalled;
    };
    fake.exportFepCommand = [](int32_t fep, int32_t mode) {
        Record("exportFepCommand " + std::to_string(fep) + " " + std::to_string(mode));
    };
    fake.fepperCancelAll = [] {
        Record("fepperCancelAll");
        return true;
    };
    fake.saveCurrentFepCommand = [] { Record("saveCurrentFepCommand"); };
    fake.saveAsCommand = [] { Record("saveAsCommand"); };
    fake.fepUpdateSourceFile = [](int32_t fep) { Record("fepUpdateSourceFile " + std::to_string(fep)); };
    fake.fepUnload = [](int32_t fep, int32_t noQuestion, int32_t allowCancel) {
        Record("fepUnload " + std::to_string(fep) + " " + std::to_string(noQuestion) + " " +
               std::to_string(allowCancel));
        return 1;
    };
    fake.editorOnKey = [](uint32_t code, uint32_t offered) {
        Record("editorOnKey " + std::to_string(code) + " " + std::to_string(offered));
    };
    fake.undoAllEdits = [] { Record("undoAllEdits"); };
    fake.revertSelectionToUnedited = [] { Record("revertSelectionToUnedited"); };
    fake.assignSelectionToLastLayer = [] { Record("assignSelectionToLastLayer"); };
    fake.runMenuItem = [](int32_t menu, int32_t item) {
        Record("runMenuItem " + std::to_string(menu) + " " + std::to_string(item));
    };
    fake.harmonicEditorRefresh = [] { Record("harmonicEditorRefresh"); };
    fake.fepSwitchToPrevious = [] { Record("fepSwitchToPrevious"); };
    fake.showNamedFepScriptWindows = [](const char* name, bool show) {
        Record("showNamedFepScriptWindows " + std::string(name) + " " + std::to_string(show));
    };
    // Records the call and then makes the real switch, because the panel tests look at the panels'
    // states as well as at the list.
    fake.togglePanelShown = [](uint32_t id) {
        Record("togglePanelShown " + std::to_string(id));
        TogglePanelShown(id);
    };
    fake.showMessageByKey = [](const char* key) { Record("showMessageByKey " + std::string(key)); };
    fake.openFepScriptObjectTreePdf = [] { Record("openFepScriptObjectTreePdf"); };
    fake.playbackToStart = [] { Record("playbackToStart"); };
    fake.inputLayerRecordingActive = [] { return liveInputActive; };
    fake.stopInputLayers = [](int32_t a, int32_t b, int32_t c) {
        Record("stopInputLayers " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    };
    fake.isPlaying = [] { return somethingPlays; };
    fake.stopPlayback = [](bool movePointer, bool graceful) {
        Record("stopPlayback " + std::to_string(movePointer) + " " + std::to_string(graceful));
    };
    fake.togglePlayback = [] { Record("togglePlayback"); };
    fake.playbackToNextBar = [] { Record("playbackToNextBar"); };
    fake.recordInputLayers = [] {
        Record("recordInputLayers");
        return 1;
    };
    fake.openChangeTempoScript = [] { Record("openChangeTempoScript"); };
    fake.showTimeSignatureSheet = [] { Record("showTimeSignatureSheet"); };
    return fake;
}

// Resets the shared state these commands read both before and after each test, so nothing set up
// here reaches a test outside this fixture.
class MenuCommandDispatch : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        exportScriptInstalled = false;
        liveInputActive = false;
        somethingPlays = false;
        // The record command looks at this value during live input, so a leftover would change
        // which call it makes.
        TimedStop = 0.0f;
        GuiPanels.clear();
        // Leaves only the fixed controls in the menu bar and no last-used menu, so Repeat Last
        // Effect has nothing to run until a test adds a menu.
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
        LastUsedMenuBarMenu = -1;
        fake = FakeMenuCalls();
        // The table is kept by address, so it has to be a member that outlasts the test body.
        previous = SetMenuCommandCalls(&fake);
    }
    void TearDown() override {
        SetMenuCommandCalls(previous);
        GuiPanels.clear();
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
        LastUsedMenuBarMenu = -1;
    }
    MenuCommandCalls fake{};
    const MenuCommandCalls* previous = nullptr;
};

// Stands for exactly one call, with nothing before or after it.
std::vector<std::string> Only(const std::string& call) { return {call}; }

TEST_F(MenuCommandDispatch, EditAndAudioIdsReachTheEditorAsItsKeyCodes) {
    struct Case {
        uint32_t id;
        std::vector<std::string> expected;
    };
    // Most rows go through the editor's key handler with 0 as second argument. For example, 514
    // sends 76, the character code of L, which is also its key in the menu. 263, 265 and 508 have
    // calls of their own, and the ids with an empty list must stay silent.
    const Case cases[] = {
        {250, Only("editorOnKey 3 0")},   {251, Only("editorOnKey 127 0")}, {252, Only("editorOnKey 26 0")},
        {253, Only("editorOnKey 25 0")},  {254, Only("editorOnKey 515 0")}, {264, Only("editorOnKey 4 0")},
        {500, Only("editorOnKey 24 0")},  {501, Only("editorOnKey 22 0")},  {502, Only("editorOnKey 1 0")},
        {503, Only("editorOnKey 10 0")},  {504, Only("editorOnKey 7 0")},   {505, Only("editorOnKey 263 0")},
        {510, Only("editorOnKey 257 0")}, {512, Only("editorOnKey 513 0")}, {513, Only("editorOnKey 278 0")},
        {514, Only("editorOnKey 76 0")},  {515, Only("editorOnKey 786 0")}, {517, Only("editorOnKey 775 0")},
        {521, Only("editorOnKey 266 0")}, {263, Only("undoAllEdits")},      {265, Only("revertSelectionToUnedited")},
        {508, Only("assignSelectionToLastLayer")},
        {511, {}}, {518, {}}, {650, {}}, {651, {}}, {506, {}}, {999, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        EditMenuCommand(c.id);
        EXPECT_EQ(calls, c.expected) << "Edit command " << c.id << " ran the wrong command";
    }
}

TEST_F(MenuCommandDispatch, FileIdsReachTheirDocumentCommands) {
    struct Case {
        uint32_t id;
        std::vector<std::string> expected;
    };
    // 402 is absent because its result depends on an installed script, which the next test covers.
    // 406 and 409 are File ids that must call nothing.
    const Case cases[] = {
        {400, Only("fepCreate none 1 0 0")},
        {401, Only("openFileCommand")},
        {403, Only("fepperCancelAll")},
        {404, Only("saveCurrentFepCommand")},
        {405, Only("saveAsCommand")},
        {406, {}},
        {407, Only("fepUpdateSourceFile -1")},
        {408, Only("fepUnload -1 0 1")},
        {409, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        FileMenuCommand(c.id);
        EXPECT_EQ(calls, c.expected) << "File command " << c.id << " ran the wrong command";
    }
}

TEST_F(MenuCommandDispatch, ExportPrefersAnInstalledExportScript) {
    FileMenuCommand(402);
    // The order matters: the script is tried first, and the built-in export follows only because
    // the fake answered false. The extra parentheses keep the macro from splitting the list at its
    // comma.
    EXPECT_EQ(calls, (std::vector<std::string>{"runFepScriptByName Export 0 -1 0", "exportFepCommand -1 1"}))
        << "without an Export script the built-in export must run";
    calls.clear();
    exportScriptInstalled = true;
    FileMenuCommand(402);
    EXPECT_EQ(calls, Only("runFepScriptByName Export 0 -1 0"))
        << "an installed Export script must replace the built-in export";
}

TEST_F(MenuCommandDispatch, BeatMarkersAndSemitoneGuidesSwitchAsPairs) {
    struct Case {
        uint8_t first;
        uint8_t second;
        uint8_t expected;
    };
    // Either shown hides both; neither shown shows both.
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        ShowBarLines = c.first;
        ShowBeatMarkers = c.second;
        // Cleared between the command and the previous case, so exactly one refresh must come from
        // this 301.
        calls.clear();
        ViewMenuCommand(301);
        EXPECT_EQ(ShowBarLines, c.expected) << "beat markers from " << int(c.first) << int(c.second) << ": bar lines";
        EXPECT_EQ(ShowBeatMarkers, c.expected) << "beat markers from " << int(c.first) << int(c.second);
        EXPECT_EQ(calls, Only("harmonicEditorRefresh")) << "the harmonic editor must follow the bar lines";

        ShowSemitoneGuides = c.first;
        ShowOctaveGuides = c.second;
        ViewMenuCommand(302);
        EXPECT_EQ(ShowSemitoneGuides, c.expected) << "guides from " << int(c.first) << int(c.second) << ": semitones";
        EXPECT_EQ(ShowOctaveGuides, c.expected) << "guides from " << int(c.first) << int(c.second) << ": octaves";
    }
    // The fixture does not reset these switches, so the test leaves them off itself.
    ShowBarLines = ShowBeatMarkers = ShowSemitoneGuides = ShowOctaveGuides = 0;
}

TEST_F(MenuCommandDispatch, EachViewOptionSwitchesOnAndOffAgain) {
    // Pairs a command with the one switch it flips and tells whether flipping it must also ask for
    // a new layout.
    struct Case {
        int32_t id;
        uint8_t* option;
        bool relayout;
    };
    // 304 and 305 are the rows that need a new layout. 300 and 303 flip one half of a pair alone,
    // where 301 and 302 move both halves. 307 is left out because it switches Feps and has no
    // option.
    const Case cases[] = {
        {300, &ShowBarLines, false},    {303, &ShowOctaveGuides, false}, {304, &ShowPlayButton, true},
        {305, &ShowKeyboard, true},     {306, &GreenScreen, false},      {308, &DLSettings.snapToBeatMarkers, false},
        {309, &ShowTimeGuide, false},   {310, &DLSettings.snapToSemitoneGuides, false},   {311, &StraightNotes, false},
        {312, &LightMode, false},       {313, &AuditionEffects, false},  {314, &ShowGuitarChords, false},
    };
    for (const Case& c : cases) {
        *c.option = 0;
        // Both are zeroed before the command, so what is read afterwards can only come from this
        // command.
        RelayoutPending = 0;
        LastGuiActivityMs = 0;
        ViewMenuCommand(c.id);
        EXPECT_EQ(*c.option, 1) << "View command " << c.id << " did not switch its option on";
        EXPECT_EQ(RelayoutPending, c.relayout ? 1 : 0) << "View command " << c.id << ": wrong layout request";
        EXPECT_NE(LastGuiActivityMs, 0u) << "View command " << c.id << " must record GUI activity";
        ViewMenuCommand(c.id);
        EXPECT_EQ(*c.option, 0) << "View command " << c.id << " did not switch its option off again";
    }
    RelayoutPending = 0;
}

TEST_F(MenuCommandDispatch, PanelCommandsSwitchTheirPanelUnderTheSidePanelMutex) {
    // 353 is the Sound Palettes panel (7); 359 the Inputs panel (14).
    GuiPanels.assign(2, GuiPanel{});
    // One panel starts closed and the other open, so the two commands cover both directions.
    GuiPanels[0].id = 7;
    GuiPanels[0].state = kPanelClosed;
    GuiPanels[1].id = 14;
    GuiPanels[1].state = kPanelOpen;
    RelayoutPending = 0;
    ViewMenuCommand(353);
    EXPECT_EQ(GuiPanels[0].state, kPanelOpen) << "the Sound Palettes panel did not open";
    EXPECT_EQ(RelayoutPending, 1) << "a switched panel must ask for a new layout";
    ViewMenuCommand(359);
    EXPECT_EQ(GuiPanels[1].state, kPanelClosed) << "the Inputs panel did not close";
    EXPECT_EQ(calls, (std::vector<std::string>{"togglePanelShown 7", "togglePanelShown 14"}))
        << "each Panels command must switch the panel its table names";

    // A panel that does not exist switches nothing, and the mutex is free afterwards for another thread.
    calls.clear();
    // 350 names panel 1, which is not among the two made above: the call is still recorded, but it
    // finds no panel to switch.
    ViewMenuCommand(350);
    EXPECT_EQ(calls, Only("togglePanelShown 1")) << "the Feps command must name the Feps panel";
    EXPECT_FALSE(MutexHeldByThisThread(&SidePanelsMutex)) << "the side-panel mutex was kept";
    // Starts at -1, so the expected 0 can only come from the other thread's own attempt.
    std::atomic<int32_t> answer{-1};
    std::thread other([&] {
        // A timeout of 0 makes the attempt answer at once instead of hanging the test when the
        // mutex is taken. 0 means that this thread now owns it and must release it before it ends.
        answer = WaitForMutex(&SidePanelsMutex, 0);
        if (answer == 0) ReleaseMutex(&SidePanelsMutex);
    });
    other.join();
    EXPECT_EQ(answer.load(), 0) << "another thread could not take the side-panel mutex after the command";
    RelayoutPending = 0;
}

TEST_F(MenuCommandDispatch, PanelIdsFollowTheirTable) {
    // Indexed by id minus 350: 353 reads entry 3, panel 7, and 359 reads entry 9, panel 14. 363
    // reads entry 13, which is 0, because that command shows script windows and switches no
    // numbered panel.
    const uint32_t expected[15] = {1, 11, 2, 7, 5, 6, 10, 9, 13, 14, 12, 3, 4, 0, 8};
    for (uint32_t id = 350; id <= 364; ++id) {
        EXPECT_EQ(PanelIdForMenuCommand(id), expected[id - 350]) << "command " << id << " names the wrong panel";
    }
    EXPECT_EQ(PanelIdForMenuCommand(349), 0u) << "ids below the Panels range name no panel";
    EXPECT_EQ(PanelIdForMenuCommand(365), 0u) << "ids above the Panels range name no panel";
}

TEST_F(MenuCommandDispatch, SwitchingFepsAndTheVexmoorPanel) {
    ViewMenuCommand(307);
    // Starting hidden fixes the order of the two calls: the first 363 shows the windows and the
    // second hides them.
    VexmoorPanelShown = 0;
    ViewMenuCommand(363);
    ViewMenuCommand(363);
    EXPECT_EQ(calls, (std::vector<std::string>{"fepSwitchToPrevious", "showNamedFepScriptWindows Vexmoor 1",
                                               "showNamedFepScriptWindows Vexmoor 0"}))
        << "307 must switch Feps and 363 must show, then hide, the Vexmoor windows";
    calls.clear();
    // 299 and 365 lie directly outside the range of 300 to 364, so an error of one at either end
    // would show here.
    ViewMenuCommand(299);
    ViewMenuCommand(365);
    EXPECT_TRUE(calls.empty()) << "ids outside the View range must do nothing";
}

TEST_F(MenuCommandDispatch, TheVexmoorWindowsStayWhileTheMenuBarAsksForThem) {
    VexmoorPanelShown = 1;
    VexmoorWindowsShownForChoice = 1;
    // The command turns the panel off, yet the call must still pass 1, because a choice in the
    // tool's menu also wants the windows. They may be hidden only when neither asks for them.
    ViewMenuCommand(363);
    EXPECT_EQ(calls, (std::vector<std::string>{"showNamedFepScriptWindows Vexmoor 1"}))
        << "hiding the panel hid the windows a choice in the tool's menu asks for";
    // Neither flag is reset by the fixture, and a leftover would change what 363 does in another
    // test.
    VexmoorWindowsShownForChoice = 0;
    VexmoorPanelShown = 0;
}

TEST_F(MenuCommandDispatch, RepeatLastEffectRefusesWhatCannotBeChosenAgain) {
    struct Case {
        const char* what;
        int32_t lastMenu;   // logical index of the last-used menu
        uint8_t enabled;
        uint32_t current;   // its current item
        uint16_t flags;     // that item's flags
        bool runs;
    };
    // Each refusing row breaks one condition of the last row and leaves the others met, so a
    // failure points at the check that is absent. With four items, 0 is the title and 1 to 3 can
    // be chosen, which makes 4 the first index past the end.
    const Case cases[] = {
        {"no menu was used", -1, 1, 2, 0, false},
        {"the menu is disabled", 6, 0, 2, 0, false},
        {"the current item is the title row", 6, 1, 0, 0, false},
        {"the current item lies past the items", 6, 1, 4, 0, false},
        {"the item became disabled", 6, 1, 2, kMenuBarItemDisabled, false},
        {"the item can be chosen", 6, 1, 2, 0, true},
    };
    for (const Case& c : cases) {
        calls.clear();
        ScriptMenuCount = 1;
        // The count covers the fixed controls as well as the one script menu added here.
        MenuBarCount = 1 + kFixedMenuBarControls;
        MenuBarMenu& menu = MenuBarMenus[0];
        // The last-used menu is remembered by logical index and not by its place in the array, so
        // the 6 in the rows has to be matched with this menu's logicalIndex.
        menu.logicalIndex = kFirstScriptMenuLogical;
        menu.itemCount = 4;
        menu.enabled = c.enabled;
        menu.currentItem = c.current;
        // The menus are global and keep their contents between rows, so every item's flags are
        // written again; only item 2, the one that may run, gets the row's flags.
        for (uint32_t i = 0; i < 4; ++i) menu.items[i].flags = i == 2 ? c.flags : 0;
        LastUsedMenuBarMenu = c.lastMenu;
        EditMenuCommand(507);
        EXPECT_EQ(calls, c.runs ? Only("runMenuItem 6 2") : std::vector<std::string>{})
            << "Repeat Last Effect when " << c.what;
    }
}

TEST_F(MenuCommandDispatch, HelpCommands) {
    ClearShownMessages();
    HelpMenuCommand(155);
    HelpMenuCommand(159);
    // These items must do nothing at all: the comparison below allows only the two calls made
    // before this loop.
    for (uint32_t id : {153u, 160u, 161u, 200u, 202u, 203u, 204u, 205u}) HelpMenuCommand(id);
    EXPECT_EQ(calls, (std::vector<std::string>{"showMessageByKey MGS_QDOfflineUpdateInfo", "openFepScriptObjectTreePdf"}))
        << "Check For Updates must show the offline note, the reference its document, the online items nothing";
    CreditsShownAt = -1;
    LastGuiActivityMs = 0;
    const uint32_t before = GetTime100ths();
    HelpMenuCommand(156);
    EXPECT_GE(static_cast<uint32_t>(CreditsShownAt), before) << "the credits did not start now";
    EXPECT_NE(LastGuiActivityMs, 0u) << "the credits must run the frames at full pace";
    CreditsShownAt = -1;
}

// A Resources folder of the test's own: each entry of the program's folder is linked in (the string
// tables among them), except the files named in leftOut; the files named in added are made empty.
std::string ResourcesFixture(const std::string& name, const std::vector<std::string>& added,
                             const std::vector<std::string>& leftOut) {
    // Links keep the string tables readable without copying them, so messages still have their
    // real text.
    const std::string folder = FreshTestFolder(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(ResourcesFolderUtf8())) {
        const std::string file = entry.path().filename().string();
        if (std::find(leftOut.begin(), leftOut.end(), file) == leftOut.end()) {
            fs::create_symlink(entry.path(), fs::path(folder) / file);
        }
    }
    // The stream would follow a link of the same name and overwrite the program's own file. A name
    // that may already exist there must therefore be in leftOut too, as the manual test does.
    for (const std::string& file : added) std::ofstream(fs::path(folder) / file) << "%PDF-1.4\n";
    return folder;
}

// The desktop's opener as a script in folder, which writes what it was asked to open into opened.
std::string FakeOpener(const std::string& folder, const fs::path& opened) {
    // The script carries the name of the desktop's opener, so putting its folder first on PATH is
    // enough to have it run instead.
    const fs::path script = fs::path(folder) / "xdg-open";
    // The path is written to a .part file and then renamed, so a test that sees the final file
    // never reads half of it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part'\nmv '"
                          << opened.string() << ".part' '" << opened.string() << "'\n";
    // A file made by a stream is not executable, and the script could not be started without this.
    fs::permissions(script, fs::perms::owner_all);
    return folder;
}

TEST(ResourceFileOpening, AMissingManualOrReferenceIsToldAndNothingIsOpened) {
    const std::string folder = FreshTestFolder("missing_resource_opener");
    const fs::path opened = fs::path(folder) / "opened.txt";
    FakeOpener(folder, opened);
    const std::string resources = ResourcesFixture("missing_resources", {},
                                                   {"Korvo Manual.pdf", "Korvo Manual_J.pdf", "FepScript Object Tree.pdf"});
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because the text getenv points to may change when setenv replaces the
    // variable. The pointer itself then only tells whether the variable was set.
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    const char* oldResources = std::getenv("KORVO_RESOURCES");
    const std::string savedResources = oldResources != nullptr ? oldResources : "";
    // The folder stands first, so the script is found before an installed opener.
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    setenv("KORVO_RESOURCES", resources.c_str(), 1);
    struct Case {
        const char* item;
        void (*choose)();
        const char16_t* file;
    };
    // The guide's row leaves out the ending of the file name, so it matches whichever language's
    // manual the message names.
    const Case cases[] = {
        {"Help > Reference Guide", [] { HelpMenuCommand(152); }, u"Korvo Manual"},
        {"Help > FepScript Reference", OpenFepScriptObjectTreePdf, u"FepScript Object Tree.pdf"},
    };
    for (const Case& c : cases) {
        ClearShownMessages();
        c.choose();
        ASSERT_EQ(ShownMessageCount(), 1u) << c.item << " with its file missing told the user nothing";
        EXPECT_NE(LastShownMessage().find(c.file), std::u16string::npos) << c.item << ": the message names no file";
        // These words come from the string tables, so a message that showed only its key would
        // fail here.
        EXPECT_NE(LastShownMessage().find(u"not installed"), std::u16string::npos)
            << c.item << ": the message is not the text of its key";
    }
    setenv("PATH", savedPath.c_str(), 1);
    // An unset variable is removed again, since one set to an empty string is not the same as
    // none.
    if (oldResources != nullptr) {
        setenv("KORVO_RESOURCES", savedResources.c_str(), 1);
    } else {
        unsetenv("KORVO_RESOURCES");
    }
    // The opener would have been started at once; give it a moment it does not get.
    EXPECT_FALSE(WaitUntil(1.0, [&] { return fs::exists(opened); })) << "a missing file was handed to the opener";
}

// The desktop's opener as a script on PATH that writes what it was asked to open. The interface
// language is read once per process (an earlier test of this program may have read it), so each
// language runs this test again in a fresh test program, which opens the manual and ends.
constexpr const char* kOpenManualVariable = "KORVO_TEST_OPEN_MANUAL";

TEST(ManualOpening, TheReferenceGuideOpensTheManualOfTheInterfaceLanguage) {
    // Only the started child has this variable: it opens the manual and leaves with 0, the status
    // the parent waits for, before it could start children of its own.
    if (std::getenv(kOpenManualVariable) != nullptr) {
        HelpMenuCommand(152);
        std::exit(0);
    }
    const std::string folder = FreshTestFolder("manual_opener");
    const fs::path opened = fs::path(folder) / "opened.txt";
    FakeOpener(folder, opened);
    // Both manuals are left out and then added, so the folder holds plain files of known content
    // whether or not the program's own folder has them.
    const std::string resources = ResourcesFixture("manual_resources", {"Korvo Manual.pdf", "Korvo Manual_J.pdf"},
                                                   {"Korvo Manual.pdf", "Korvo Manual_J.pdf"});
    struct Case {
        const char* language;
        const char* manual;
    };
    const Case cases[] = {{"en_GB", "Korvo Manual.pdf"}, {"ja_JP", "Korvo Manual_J.pdf"}};
    for (const Case& c : cases) {
        // Without this the second language would find the first one's result and not wait for its
        // own.
        fs::remove(opened);
        const pid_t child = fork();
        // The variables are set in the child alone, so the parent's environment needs no
        // restoring.
        if (child == 0) {
            const char* path = std::getenv("PATH");
            setenv("PATH", (folder + ":" + (path != nullptr ? path : "")).c_str(), 1);
            setenv("LANGUAGE", c.language, 1);
            setenv("KORVO_RESOURCES", resources.c_str(), 1);
            setenv(kOpenManualVariable, "1", 1);
            // With sharding inherited, the one filtered test could fall to another shard; the
            // child would then run nothing and still end with 0.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
            // /proc/self/exe starts this same program again whatever folder it is in. The closing
            // null is cast because a variadic call needs a real pointer there.
            execl("/proc/self/exe", "app_tests",
                  "--gtest_filter=ManualOpening.TheReferenceGuideOpensTheManualOfTheInterfaceLanguage",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without the exit handlers and buffered
            // output copied from the parent, and 127 makes the status check below fail.
            _exit(127);
        }
        ASSERT_GT(child, 0) << "no child process for " << c.language;
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed for " << c.language;
        // The opener can still be running after the child has ended, so its file is waited for
        // separately.
        ASSERT_TRUE(WaitUntil(10.0, [&] { return fs::exists(opened); })) << "nothing was opened for " << c.language;
        std::ifstream stream(opened);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        EXPECT_EQ(fs::path(text).filename().string(), c.manual) << "the wrong manual for " << c.language;
        if (std::string(c.language) == "en_GB") {
            // The build typesets the English manual from docs/, so the file opened is a PDF.
            std::ifstream manual(text, std::ios::binary);
            char head[5] = {};
            manual.read(head, sizeof head);
            // The five bytes have no terminating zero, so the string is built with an explicit
            // length.
            EXPECT_EQ(std::string(head, sizeof head), "%PDF-") << text << " is not the built manual";
        }
    }
}

TEST_F(MenuCommandDispatch, TransportCommandsReachTheTransport) {
    struct Case {
        int32_t id;
        bool live;
        bool plays;
        float timedStop;
        std::vector<std::string> expected;
    };
    // For 256, live input wins over playback: with both active only stopInputLayers is called, and
    // with neither nothing is. For 260, live input with TimedStop at 0 is stopped, while 12.5 lets
    // the same command go on to recordInputLayers. The third argument of stopInputLayers tells the
    // two commands apart: 0 from stop, 1 from record.
    const Case cases[] = {
        {255, false, false, 0.0f, Only("playbackToStart")},
        {256, true, true, 0.0f, Only("stopInputLayers 1 1 0")},
        {256, false, true, 0.0f, Only("stopPlayback 0 1")},
        {256, false, false, 0.0f, {}},
        {257, false, false, 0.0f, Only("togglePlayback")},
        {259, false, false, 0.0f, Only("playbackToNextBar")},
        {260, true, false, 0.0f, Only("stopInputLayers 1 1 1")},
        {260, true, false, 12.5f, Only("recordInputLayers")},
        {260, false, false, 0.0f, Only("recordInputLayers")},
        {261, false, false, 0.0f, Only("openChangeTempoScript")},
    };
    for (const Case& c : cases) {
        calls.clear();
        liveInputActive = c.live;
        somethingPlays = c.plays;
        TimedStop = c.timedStop;
        // The answer says that the id belongs to the transport and not that something happened:
        // 256 gives 1 even when nothing is running.
        EXPECT_EQ(TransportCommand(c.id), 1) << "transport command " << c.id << " must be taken";
        EXPECT_EQ(calls, c.expected) << "transport command " << c.id << (c.live ? " during live input" : "");
    }
    // Cleared first, so the 1 expected below must have been set by the command.
    TimeSigSheetForTrack = 0;
    calls.clear();
    EXPECT_EQ(TransportCommand(262), 1) << "the time-signature command must be taken";
    EXPECT_EQ(TimeSigSheetForTrack, 1) << "the sheet must edit the track's time signature";
    EXPECT_EQ(calls, Only("showTimeSignatureSheet")) << "the time-signature sheet did not show";
    // 254 and 263 border the transport's range of 255 to 262.
    for (int32_t id : {254, 263, 0, -1}) EXPECT_EQ(TransportCommand(id), 0) << "id " << id << " is no transport id";
}

TEST_F(MenuCommandDispatch, LoopStopsWhatPlaysThenFlipsTheLoopSwitch) {
    // The loop switch is a global outside the fixture's reset, so the test puts back the value it
    // found.
    const bool saved = PlaybackLoopingOn;
    PlaybackLoopingOn = true;
    somethingPlays = true;
    TransportCommand(258);
    EXPECT_FALSE(PlaybackLoopingOn) << "the loop switch did not flip off";
    // The second 0 asks for a stop that is not graceful, unlike the stop command, which passes 1
    // there.
    EXPECT_EQ(calls, Only("stopPlayback 0 0")) << "a running playback must stop at once first";
    calls.clear();
    // The fake stop only records its call, so the test itself has to say that playback has ended.
    somethingPlays = false;
    TransportCommand(258);
    EXPECT_TRUE(PlaybackLoopingOn) << "the loop switch did not flip on";
    EXPECT_TRUE(calls.empty()) << "nothing plays, so nothing stops";
    PlaybackLoopingOn = saved;
}

}  // namespace
