// The main window controller's menu handling over fake dispatchers: every item of the menu table
// reaches its dispatcher with its id, inside a command bracket unless its row says otherwise; the
// validation turns the menu model's states into enabled and check states and fresh titles, and keeps
// the online Help items disabled; the hover help follows the highlighted item; the window frame is
// stored top-down, truncated, with tops above the display kept.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/colour_panel.h"
#include "app/shell/main_window_controller.h"
#include "gui/toolkit/main_window_state.h"
#include "app/shell/menu_commands.h"
#include "app/shell/menu_selectors.h"
#include "editor/view/view_options.h"
#include "gui/gui_panels.h"
#include "gui/menu_command_state.h"
#include "platform/window_calls.h"
#include "scripting/host/command_contexts.h"

namespace {

// One call that arrived at a fake dispatcher, with the command bracket's state at that moment. The
// state has to be noted during the call, because the bracket is closed again when the controller
// returns.
struct Reached {
    std::string dispatcher;
    uint32_t id;
    bool bracketed;
};
// The fakes are lambdas without captures, so they leave their records in these globals. The
// fixture empties this one before each test, and the routing test empties it again for each row.
std::vector<Reached> reached;
// The answer the fake menu model gives for every command id, whatever its second argument.
int32_t fakeState = 0;
// One colour change that reached the layer, with its undo request and the bracket's state at that
// moment.
struct ColourSet {
    uint16_t layer;
    RGBColor colour;
    bool storeUndo;
    bool bracketed;
};
std::vector<ColourSet> colourSets;

// TkLoopActive is 0 inside a command bracket and 1 while the run loop idles, so a zero here means
// the command was bracketed.
void Reach(const std::string& dispatcher, uint32_t id) { reached.push_back({dispatcher, id, TkLoopActive == 0}); }

MainWindowCalls FakeWindowCalls() {
    // Starts from the default calls, so an entry not replaced below keeps its default instead of
    // being empty.
    MainWindowCalls fake = DefaultMainWindowCalls();
    fake.fileMenuCommand = [](uint32_t id) { Reach("File", id); };
    fake.editMenuCommand = [](uint32_t id) { Reach("Edit", id); };
    fake.viewMenuCommand = [](int32_t id) { Reach("View", static_cast<uint32_t>(id)); };
    fake.helpMenuCommand = [](uint32_t id) { Reach("Help", id); };
    // This call and the next two take no id, so each fake supplies the one its menu row must
    // carry. If a row's commandId changes in the table, the number here has to change with it.
    fake.fepSwitchToPrevious = [] { Reach("FepSwitchToPrevious", 307); };
    fake.openFepScriptObjectTreePdf = [] { Reach("OpenFepScriptObjectTreePdf", 159); };
    fake.showPreferencesDialog = [] { Reach("ShowPreferencesDialog", 406); };
    fake.menuCommandState = [](uint32_t, bool) { return static_cast<uint32_t>(fakeState); };
    fake.setLayerColour = [](uint16_t layer, RGBColor colour, bool storeUndo) {
        colourSets.push_back({layer, colour, storeUndo, TkLoopActive == 0});
    };
    return fake;
}

class MainMenuWiring : public testing::Test {
protected:
    void SetUp() override {
        reached.clear();
        fakeState = 0;
        fake = FakeWindowCalls();
        // Passes a pointer to the member, so the fake table has to live as long as it is
        // installed. The returned pointer is kept for TearDown.
        previous = SetMainWindowCalls(&fake);
        // The menu actions arrive while the run loop idles.
        EndAppCommand();
    }
    // Undoes SetUp in reverse: the bracket is opened again for whatever runs next, then the
    // earlier calls go back in before the fake table is destroyed with the fixture.
    void TearDown() override {
        BeginAppCommand(true, false);
        SetMainWindowCalls(previous);
    }
    MainWindowCalls fake{};
    const MainWindowCalls* previous = nullptr;
    QDWindowController controller{nullptr};
};

TEST_F(MainMenuWiring, EveryItemReachesItsDispatcherWithItsId) {
    // CloseWindow is left out because the loop skips it. Any other route missing here makes at()
    // throw, so a new route cannot pass unnoticed.
    const std::map<MenuActionRoute, std::string> dispatcherOf = {
        {MenuActionRoute::View, "View"},
        {MenuActionRoute::Help, "Help"},
        {MenuActionRoute::Edit, "Edit"},
        {MenuActionRoute::File, "File"},
        {MenuActionRoute::SwitchFep, "FepSwitchToPrevious"},
        {MenuActionRoute::ScriptHelp, "OpenFepScriptObjectTreePdf"},
        {MenuActionRoute::Preferences, "ShowPreferencesDialog"},
    };
    // Quit closes the window as its close button does and has no command id.
    std::set<uint32_t> ids;
    for (const MenuSelector& row : MainMenuSelectors()) {
        if (row.route == MenuActionRoute::CloseWindow) continue;
        // Emptied for each row, so a size of 1 below means this item alone ran one command, not
        // none and not two.
        reached.clear();
        controller.performMenuAction(row.selector);
        ASSERT_EQ(reached.size(), 1u) << row.selector << " must run exactly one command";
        EXPECT_EQ(reached[0].dispatcher, dispatcherOf.at(row.route)) << row.selector << " reached the wrong command";
        EXPECT_EQ(reached[0].id, row.commandId) << row.selector << " passed the wrong id";
        EXPECT_EQ(reached[0].bracketed, row.route != MenuActionRoute::ScriptHelp)
            << row.selector << (row.route == MenuActionRoute::ScriptHelp ? " must run without a command bracket"
                                                                          : " must run inside a command bracket");
        // Checked after every item, since a bracket left open would make the following rows look
        // bracketed whatever they did.
        EXPECT_EQ(TkLoopActive, 1) << row.selector << " left its command bracket open";
        EXPECT_TRUE(ids.insert(row.commandId).second) << "two items share the id " << row.commandId;
        EXPECT_EQ(QDWindowController::getQDMenuAction(row.selector), row.commandId)
            << "the id of " << row.selector;
    }
    // Counts the distinct ids gathered above, without the CloseWindow rows. Adding or removing a
    // command in the table means changing this number.
    EXPECT_EQ(ids.size(), 82u) << "the menu must hold every command of the selector table";
    reached.clear();
    controller.performMenuAction("orderFrontStandardAboutPanel:");
    EXPECT_TRUE(reached.empty()) << "an unknown selector must run nothing";
    EXPECT_EQ(QDWindowController::getQDMenuAction("orderFrontStandardAboutPanel:"), 0u)
        << "an unknown selector must give id 0";
}

// Each state is tried on an unchecked and a checked item. One start would not be enough: with
// state 3 an unchecked item stays unchecked, which looks the same as clearing the mark until the
// checked item is seen to keep its own.
TEST_F(MainMenuWiring, ValidationFollowsTheMenuModelsStates) {
    struct Case {
        int32_t state;
        bool enabled;
        bool checkedAfterOff;  // starting unchecked
        bool checkedAfterOn;   // starting checked
    };
    // State 1 sets the check mark and 2 clears it, while 0, 3 and 4 leave it as it was; only 3
    // disables the item.
    const Case cases[] = {
        {0, true, false, true}, {1, true, true, true}, {2, true, false, false}, {3, false, false, true},
        {4, true, false, true},
    };
    const MenuSelector* grid = FindMenuSelector("menuViewBarlines:");
    const MenuSelector* credits = FindMenuSelector("menuHelpCredits:");
    for (const Case& c : cases) {
        fakeState = c.state;
        for (const MenuSelector* row : {grid, credits}) {
            MainMenuItem off{row, u"x"};
            off.checked = false;
            // The answer is given twice, as the return value and in the item's enabled field, and
            // the two must agree.
            EXPECT_EQ(controller.validateMenuItem(off), c.enabled) << row->selector << " with state " << c.state;
            EXPECT_EQ(off.enabled, c.enabled) << row->selector << " with state " << c.state;
            EXPECT_EQ(off.checked, c.checkedAfterOff) << row->selector << " unchecked, state " << c.state;
            MainMenuItem on{row, u"x"};
            on.checked = true;
            controller.validateMenuItem(on);
            EXPECT_EQ(on.checked, c.checkedAfterOn) << row->selector << " checked, state " << c.state;
        }
    }
    EXPECT_EQ(TkLoopActive, 1) << "validation left its command bracket open";
}

TEST_F(MainMenuWiring, TheOnlineHelpItemsAreNeverEnabled) {
    const std::set<std::string> online = {"menuHelpOnlineFAQs:", "menuHelpFacebook:",      "menuHelpTwitter:",
                                          "menuHelpInstagram:",  "menuHelpWebHome:",       "menuHelpWatchTutorial:",
                                          "menuHelpYouTube:"};
    // State 3 is left out because it disables every item and would prove nothing about the online
    // ones.
    for (int32_t state : {0, 1, 2}) {
        fakeState = state;
        for (const MenuSelector& row : MainMenuSelectors()) {
            MainMenuItem item{&row, u"x"};
            const bool enabled = controller.validateMenuItem(item);
            // Works in both directions: the seven online items must be disabled, and all other
            // rows must stay enabled in these states.
            EXPECT_EQ(enabled, online.count(row.selector) == 0) << row.selector << " with state " << state;
        }
    }
}

TEST_F(MainMenuWiring, ItemsThatFollowTheDocumentGetFreshTitles) {
    const std::map<std::string, std::u16string> fresh = {
        {"menuHelpReferenceGuide:", u"Manual"},
        {"menuAudioRepeatLastEffectOrFepScript:", u"Repeat: Last Effect/FepScript"},
        {"menuAudioAssignLastInstrument:", u"Repeat: Move Selection To Layer"},
        {"menuAudioShowHideGroupedNotes:", u"Hide Grouped Audio"},
        {"menuFileUpdateSource:", u"Update Source"},
        {"menuViewSemitoneGuides:", u"Semitone Guides"},
        {"menuViewOctaveGuides:", u"Octave Guides"},
        {"menuAudioSplitAt:", u"Split Selection"},
    };
    for (const MenuSelector& row : MainMenuSelectors()) {
        // The placeholder title shows whether validation wrote one: rows missing from the map
        // above must still read "stale" afterwards.
        MainMenuItem item{&row, u"stale"};
        controller.validateMenuItem(item);
        const auto found = fresh.find(row.selector);
        EXPECT_EQ(item.title, found != fresh.end() ? found->second : u"stale") << "the title of " << row.selector;
    }
}

TEST_F(MainMenuWiring, TheHoverHelpFollowsTheHighlightedItem) {
    controller.menuWillHighlightItem("copy:");
    EXPECT_EQ(HighlightedMenuCommand, 250u) << "the highlighted Copy item must be seen as 250";
    controller.menuWillHighlightItem(nullptr);
    EXPECT_EQ(HighlightedMenuCommand, 0u) << "with no item highlighted the hover help must see 0";
    // Highlights a real item first, so that menuDidClose has something to clear; the null
    // highlight above has already left 0.
    controller.menuWillHighlightItem("menuPanelsLoops:");
    controller.menuDidClose();
    EXPECT_EQ(HighlightedMenuCommand, 0u) << "a closed menu must leave no highlighted command";
}

TEST_F(MainMenuWiring, TheColourPanelStoresOneUndoStepWhileItStaysOpen) {
    // The fixture's SetUp does not empty this list, so the test does it before counting.
    colourSets.clear();
    ColourPanelTarget = 12;
    // Marks the panel as just opened. The first update uses the mark up and asks for an undo step;
    // the second finds 0 and asks for none, so a drag through many colours is undone at once.
    ColourPanelActive = 1;
    controller.colorUpdate(1.0, 0.5, 0.0);
    controller.colorUpdate(0.25, 0.999999, 0.1);
    ASSERT_EQ(colourSets.size(), 2u) << "each colour change must reach the layer";
    EXPECT_EQ(colourSets[0].layer, 12) << "the colour went to the wrong layer";
    EXPECT_EQ(colourSets[0].colour.red, 65535) << "a full red component must give 65535";
    // 0.5 times 65535 is 32767.5, which rounding would make 32768. Likewise 0.999999 gives about
    // 65534.93 and must end as 65534, not 65535.
    EXPECT_EQ(colourSets[0].colour.green, 32767) << "components are truncated, not rounded";
    EXPECT_EQ(colourSets[0].colour.blue, 0) << "a zero component must give 0";
    EXPECT_EQ(colourSets[1].colour.green, 65534) << "components are truncated, not rounded";
    EXPECT_TRUE(colourSets[0].storeUndo) << "the first change while the panel is open must store an undo step";
    EXPECT_FALSE(colourSets[1].storeUndo) << "later changes while the panel stays open must not store another";
    EXPECT_TRUE(colourSets[0].bracketed && colourSets[1].bracketed) << "the colour must change inside a command bracket";
    EXPECT_EQ(ColourPanelActive, 0) << "the panel's undo mark must be spent";
}

TEST(MainMenuKeys, EachEditingItemsKeyIsTheEditorsKeyForTheSameCommand) {
    for (const MenuSelector& row : MainMenuSelectors()) {
        if (row.keyEquivalent == 0) continue;
        // The search must lead back to this very row. If two rows had the same key, one of them
        // would get the other's address.
        EXPECT_EQ(FindMenuKeyEquivalent(row.keyEquivalent), &row) << "two items share the key of " << row.selector;
        EXPECT_FALSE(KeyEquivalentText(row.keyEquivalent).empty()) << "the key of " << row.selector << " shows no text";
        // Commands for which the editor has no key of its own give 0 and are not compared.
        if (row.route == MenuActionRoute::Edit && EditCommandKeyCode(row.commandId) != 0) {
            EXPECT_EQ(row.keyEquivalent, EditCommandKeyCode(row.commandId))
                << "the item " << row.selector << " and the editor's key would run different commands";
        }
    }
    struct Case {
        int32_t code;
        const char* text;
    };
    // 19 is the control code of S; adding 256 gives 275 and brings Shift, adding 512 gives 531 and
    // brings Alt. 775 is 7, the control code of G, plus both, yet reads Alt+G without Ctrl or
    // Shift, so the added values cannot simply be named one by one.
    const Case cases[] = {{19, "Ctrl+S"}, {275, "Ctrl+Shift+S"}, {531, "Ctrl+Alt+S"}, {775, "Alt+G"},
                          {76, "L"},      {127, "Delete"},       {426, "Ctrl+Tab"},   {0, ""}};
    for (const Case& c : cases) EXPECT_EQ(KeyEquivalentText(c.code), c.text) << "the text of key code " << c.code;
    // Rows without a key carry 0 themselves, so a plain search for 0 would find one of them.
    EXPECT_EQ(FindMenuKeyEquivalent(0), nullptr) << "key code 0 must be no key equivalent";
    EXPECT_EQ(FindMenuKeyEquivalent(458), nullptr) << "F10 posts the menu and is no item's key";
}

TEST(MainWindowFrame, FramesAreStoredTopDownAndTruncated) {
    struct Case {
        double x, y, width, height;
        Rect32 expected;  // top, left, bottom, right
    };
    // In the second case the bottom is 20.6 + 700.2 = 720.8, cut to 720, and the top 720 - 700.2 =
    // 19.8, cut to 19 rather than 20. The right edge comes from the uncut left: 10.7 + 960.5 =
    // 971.2 gives 971. In the third, -30.5 becomes -30, so cutting goes towards zero.
    const Case cases[] = {
        {100.0, 50.0, 960.0, 685.0, {50, 100, 735, 1060}},
        // The bottom is truncated first and the top taken from it.
        {10.7, 20.6, 960.5, 700.2, {19, 10, 720, 971}},
        {-30.5, -40.25, 1000.0, 700.0, {-41, -30, 659, 969}},
        {0.0, -700.0, 960.0, 685.0, {-700, 0, -15, 960}},
    };
    for (const Case& c : cases) {
        QDWindowController::setWindowRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(StoredWindowFrame.top, c.expected.top) << "top of the frame at y " << c.y;
        EXPECT_EQ(StoredWindowFrame.left, c.expected.left) << "left of the frame at x " << c.x;
        EXPECT_EQ(StoredWindowFrame.bottom, c.expected.bottom) << "bottom of the frame at y " << c.y;
        EXPECT_EQ(StoredWindowFrame.right, c.expected.right) << "right of the frame at x " << c.x;
    }
    // The stored frame is a global, so it is set back to zeros for the tests that follow.
    StoredWindowFrame = Rect32{};
}

}  // namespace

namespace {

// Runs without the fixture, so it asks the real menu model and not the fake state.
TEST(MainMenuStates, ViewOptionsAndSidePanelsShowTheirState) {
    ShowBarLines = 0;
    EXPECT_EQ(MenuCommandState(300, true), 2u) << "hidden bar lines must show an unchecked item";
    ViewMenuCommand(300);
    EXPECT_EQ(MenuCommandState(300, true), 1u) << "shown bar lines must show a checked item";
    ViewMenuCommand(300);
    GuiPanels.assign(1, GuiPanel{});
    // Panel 7 is the one behind command 353. Command 350 asks for a different panel, which this
    // list of one does not hold.
    GuiPanels[0].id = 7;
    GuiPanels[0].state = kPanelOpen;
    EXPECT_EQ(MenuCommandState(353, true), 1u) << "an open Sound Palettes panel must show a checked item";
    GuiPanels[0].state = kPanelClosed;
    EXPECT_EQ(MenuCommandState(353, true), 2u) << "a closed panel must show an unchecked item";
    EXPECT_EQ(MenuCommandState(350, true), 2u) << "a panel that does not exist must show an unchecked item";
    EXPECT_EQ(MenuCommandState(353, false), 2u) << "without the panels every panel item must show unchecked";
    GuiPanels.clear();
}

// One validation of a whole menu reads the program once: its answers are the table's for the state at
// its start, for both kinds of question, and the next validation sees what changed meanwhile.
TEST(MainMenuStates, AValidationPassAnswersFromTheStateAtItsStart) {
    ShowBarLines = 0;
    GuiPanels.assign(1, GuiPanel{});
    GuiPanels[0].id = 7;
    GuiPanels[0].state = kPanelOpen;
    {
        // The pass lasts as long as this object, so the inner braces decide when it ends.
        const MenuStatePass pass;
        EXPECT_EQ(MenuCommandState(300, true), 2u) << "the pass must answer as the table does";
        EXPECT_EQ(MenuCommandState(353, true), 1u) << "the pass must read the panels for a question with them";
        // The panel is open here, so the unchecked answer can only come from leaving the panels
        // out.
        EXPECT_EQ(MenuCommandState(353, false), 2u) << "a question without the panels must not read them";
        // Changes the program in the middle of the pass: the next line must still give 2, and the
        // same question after the closing brace must give 1.
        ShowBarLines = 1;
        EXPECT_EQ(MenuCommandState(300, true), 2u) << "within one pass the state at its start must hold";
    }
    EXPECT_EQ(MenuCommandState(300, true), 1u) << "after the pass the change must show";
    {
        // A second pass shows that nothing is carried over: answers kept from the first would
        // still give 2.
        const MenuStatePass pass;
        EXPECT_EQ(MenuCommandState(300, true), 1u) << "the next pass must read the program again";
    }
    ShowBarLines = 0;
    GuiPanels.clear();
}

}  // namespace
