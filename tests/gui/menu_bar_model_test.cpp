// The menu bar's model without a window: the command state table over made-up program states, the
// titles' layer names, the fixed controls' states with no Fep open, the script menus built from the
// running scripts (at most eight, icons only from plain names), and the current item a script sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/edit_view_menu.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_command_state.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "gui/toolkit/toolbar_script_menus.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/script_menu_shortcuts.h"
#include "storage/fep_list.h"

namespace {

// Inputs where nothing is selected, open or possible.
MenuStateInputs Idle() {
    // Empty braces clear the flags and numbers; the three values set next are those where zero
    // would not describe the idle state.
    MenuStateInputs in{};
    in.selectionEmpty = true;
    in.selectionStart = -1.0f;
    in.selectionEnd = 999999.0f;
    return in;
}

// Each row starts from the idle inputs, changes just what its situation needs and states the
// expected code. The captureless lambdas convert to plain function pointers, so a row can carry
// its own change.
TEST(MenuCommandStates, TheTableAnswersForEachSituation) {
    struct Row {
        uint32_t command;
        void (*set)(MenuStateInputs&);
        bool withPanels;
        uint32_t expected;
        const char* what;
    };
    // The codes as the rows use them: 0 is enabled or without a state, 1 is checked, 2 is
    // unchecked and 3 is disabled. Commands 159 and 1004 sit just outside the range that has
    // states, and both answer 0.
    const Row rows[] = {
        {160, [](MenuStateInputs&) {}, true, 3, "Contact Support is never enabled"},
        {355, [](MenuStateInputs&) {}, true, 3, "panel item 355 is never enabled"},
        {357, [](MenuStateInputs&) {}, true, 3, "panel item 357 is never enabled"},
        {159, [](MenuStateInputs&) {}, true, 0, "commands below 160 have no state"},
        {1004, [](MenuStateInputs&) {}, true, 0, "commands above 1003 have no state"},
        {250, [](MenuStateInputs&) {}, true, 3, "Copy needs a selection"},
        {250, [](MenuStateInputs& in) { in.selectionEmpty = false; }, true, 0, "Copy with a selected range"},
        {252, [](MenuStateInputs& in) { in.canUndo = true; }, true, 0, "Undo with a step to undo"},
        {253, [](MenuStateInputs&) {}, true, 3, "Redo with nothing to redo"},
        {263, [](MenuStateInputs& in) { in.uneditedMainFep = true; }, true, 0, "Undo All with its untouched copy"},
        {265, [](MenuStateInputs& in) { in.uneditedMainFep = true; }, true, 3, "Undo All in Selection needs a selection"},
        {300, [](MenuStateInputs& in) { in.viewFlags[0] = 1; }, true, 1, "bar lines shown"},
        {300, [](MenuStateInputs&) {}, true, 2, "bar lines hidden"},
        {301, [](MenuStateInputs& in) { in.viewFlags[0] = 1; }, true, 1, "beat markers count as shown with bar lines"},
        {308, [](MenuStateInputs&) {}, true, 3, "snapping to beat markers needs them shown"},
        {308, [](MenuStateInputs& in) { in.viewFlags[1] = 1; }, true, 2, "snapping off with beat markers shown"},
        {310, [](MenuStateInputs& in) { in.viewFlags[2] = 1; in.unpitchedMode = true; }, true, 3,
         "snapping to semitones is off in the unpitched mode"},
        {353, [](MenuStateInputs& in) { in.panelShown[3] = 1; }, true, 1, "a shown panel is checked"},
        {353, [](MenuStateInputs& in) { in.panelShown[3] = 1; }, false, 2, "without the panels every panel is unchecked"},
        {402, [](MenuStateInputs& in) { in.fepOpen = true; in.modalPanel = true; }, true, 3,
         "Export waits for an open file panel"},
        {403, [](MenuStateInputs& in) { in.fepperBusy = true; }, true, 0, "Cancel Fepping while fepping"},
        {406, [](MenuStateInputs& in) { in.playing = true; }, true, 3, "Audio Devices while audio plays"},
        {501, [](MenuStateInputs& in) { in.clipboard = true; }, true, 3, "Paste needs a paste position"},
        {501, [](MenuStateInputs& in) { in.clipboard = true; in.pastePosition = true; }, true, 0, "Paste"},
        {502, [](MenuStateInputs& in) { in.fepOpen = true; in.trackCurrent = true; }, true, 3,
         "Select All on a track without notes"},
        {510, [](MenuStateInputs& in) { in.fepOpen = true; in.unpitchedMode = true; }, true, 3,
         "Select All Notes in the unpitched mode"},
        {507, [](MenuStateInputs&) {}, true, 3, "Repeat with no last-used menu"},
        {518, [](MenuStateInputs& in) { in.fepRangeStart = 1.0f; in.fepRangeEnd = 4.0f; in.selectionStart = 0.0f;
                                        // The loop runs from 1 to 4 and the selection from 0 to 2:
                                        // the start marker lies inside the selection while the end
                                        // marker does not, so one marker inside is enough.
                                        in.selectionEnd = 2.0f; }, true, 0, "Split at Loop Marker inside the selection"},
        {518, [](MenuStateInputs& in) { in.fepRangeStart = 0.0f; in.fepRangeEnd = 4.0f; in.selectionStart = 1.0f;
                                        // Here the loop runs from 0 to 4 around a selection from 1
                                        // to 2. Neither marker lies inside it, so there is nowhere
                                        // to split.
                                        in.selectionEnd = 2.0f; }, true, 3, "the loop covers the whole selection"},
        {521, [](MenuStateInputs& in) { in.selectionStart = 1.0f; in.selectionEnd = 1.0f; }, true, 3,
         "Split At an empty range"},
        {521, [](MenuStateInputs& in) { in.selectionStart = 1.0f; in.selectionEnd = 2.0f; }, true, 0, "Split At"},
        {604, [](MenuStateInputs& in) { in.transferAmount = 1.0f; }, true, 0, "transfer higher with an amount"},
        {608, [](MenuStateInputs& in) { in.transferMode1 = true; }, true, 0, "mode 1 at amount 0 allows 608"},
        {608, [](MenuStateInputs& in) { in.transferMode1 = true; in.transferAmount = 2.0f; }, true, 3,
         "mode 1 with an amount refuses 608"},
        {613, [](MenuStateInputs& in) { in.transferMode2 = true; }, true, 0, "Finish in mode 2"},
        {999, [](MenuStateInputs&) {}, true, 0, "an unnamed command is enabled"},
    };
    for (const Row& row : rows) {
        // Fresh inputs for each row keep one row's flags from leaking into the next, so the rows
        // may be reordered or extended freely.
        MenuStateInputs in = Idle();
        row.set(in);
        EXPECT_EQ(MenuCommandStateFrom(row.command, row.withPanels, in), row.expected) << row.what;
    }
}

TEST(MenuTitles, LongLayerNamesAreCutWithAnEllipsis) {
    // The two lengths sit on either side of the limit. A name of 65 units keeps 63 and gains one
    // ellipsis, so the result is again 64 units long.
    const std::u16string exact(64, u'a');
    const std::u16string longer(65, u'b');
    EXPECT_EQ(ShortLayerName(exact.c_str()), exact) << "a 64-character name must show whole";
    EXPECT_EQ(ShortLayerName(longer.c_str()), std::u16string(63, u'b') + u"\u2026")
        << "a 65-character name must show its first 63 characters and an ellipsis";
}

TEST(MenuBarStates, WithNoFepOpenOnlyRecordIsEnabled) {
    // The expected states hold only with no Fep open, so the test stops here if another one left a
    // Fep behind.
    ASSERT_EQ(FepListEntryAt(-1), nullptr);
    ScriptMenuCount = 0;
    MenuBarCount = kFixedMenuBarControls;
    for (uint32_t logical = 0; logical < kFixedMenuBarControls; ++logical) {
        // With no script menus a control's record position equals its logical number, so the same
        // value is passed for both.
        FillFixedMenuBarControl(static_cast<int32_t>(logical), logical);
    }
    EXPECT_EQ(MenuBarMenuAt(kLogicalRewind)->enabled, 0) << "Rewind needs an open Fep";
    EXPECT_EQ(MenuBarMenuAt(kLogicalPlayPause)->enabled, 0) << "Play needs an open Fep";
    EXPECT_EQ(MenuBarMenuAt(kLogicalStop)->enabled, 0) << "Stop with nothing playing";
    EXPECT_EQ(MenuBarMenuAt(kLogicalRecord)->enabled, 1) << "Record is always enabled";
    EXPECT_EQ(MenuBarMenuAt(kLogicalTempo)->items[0].command, 261u);
    EXPECT_EQ(MenuBarMenuAt(kLogicalStop)->items[0].shortcut, std::u16string(u"Space"));
}

// Running scripts with toolbar menus, linked as the installed scripts while the fixture lives.
class ScriptMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // The installed scripts form a linked list with a global head. The fixture sets the real
        // head aside and starts from an empty list, so the menus come only from scripts the test
        // adds.
        saved_ = InstalledFepScripts;
        InstalledFepScripts = nullptr;
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
    }
    void TearDown() override {
        // Puts the real list back before the fixture is destroyed, because scripts_ owns the
        // test's scripts and frees them then; a head still pointing at them would dangle.
        InstalledFepScripts = saved_;
        for (ScriptMenuEntry& entry : ScriptMenuEntries) entry = ScriptMenuEntry{};
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
        ToolbarMenusChanged = 0;
    }
    // Makes a running script with the given number of toolbar items, appends it to the installed
    // list and requests a menu rebuild; the menu itself appears once SyncScriptMenus runs. The
    // fixture owns the script. The returned pointer stays valid as more scripts are added, since
    // the vector moves the owning pointers and not the scripts.
    QDFepScript* AddScript(const char16_t* name, uint16_t items, const char16_t* icon = u"") {
        auto script = std::make_unique<QDFepScript>();
        // Ids count up from 500 in the order of adding, so the eighth script has id 507.
        script->id = static_cast<int32_t>(scripts_.size() + 500);
        script->state = kFepScriptRunning;
        // Stops one unit short of the array's size to leave room for the terminator; longer names
        // are cut. The item texts and icon names below are copied in the same way.
        std::u16string(name).copy(script->name, kFepScriptNameUnits - 1);
        script->toolbarItems.assign(items, QDFepScript_ToolbarItem{});
        for (uint16_t i = 0; i < items; ++i) {
            script->toolbarItems[i].commandId = kToolbarCommandBase + i;
            std::u16string(u"Item").copy(script->toolbarItems[i].text, kToolbarItemTextUnits - 1);
            std::u16string(icon).copy(script->toolbarItems[i].imageFile, kToolbarItemImageUnits - 1);
        }
        script->toolbarItemCount = items;
        // The handler is non-null but points at a plain int, so a test must not reach code that
        // uses it as a Python object.
        script->toolbarHandler = reinterpret_cast<_object*>(&handlerStandIn_);
        // A rebuild is asked for in two places: this flag marks the script whose menu changed, and
        // ToolbarMenusChanged, set below, tells the program that there is work to do.
        script->toolbarMenuChanged = 1;
        // Links the new script behind the last one. This must come before push_back, while back()
        // is still the previous script.
        if (!scripts_.empty()) scripts_.back()->next = script.get();
        if (InstalledFepScripts == nullptr) InstalledFepScripts = script.get();
        scripts_.push_back(std::move(script));
        ToolbarMenusChanged = 1;
        // The local pointer is empty after the move, so the result is read from the vector.
        return scripts_.back().get();
    }
    QDFepScript* saved_ = nullptr;
    std::vector<std::unique_ptr<QDFepScript>> scripts_;
    int handlerStandIn_ = 0;
};

TEST_F(ScriptMenus, AtMostEightMenusAndTheNinthIsLeftOut) {
    for (int i = 0; i < 9; ++i) AddScript(u"Tool", 3);
    SyncScriptMenus();
    EXPECT_EQ(ScriptMenuCount, 8u) << "a ninth script menu must not be made";
    EXPECT_EQ(MenuBarCount, 14u) << "the bar holds the eight menus and the six controls";
    // The eighth menu belongs to the eighth script, so menus are taken in the list's order and it
    // is the last script that goes without.
    EXPECT_EQ(ScriptMenuEntries[7].scriptId, static_cast<uint32_t>(scripts_[7]->id));
    EXPECT_EQ(MenuBarMenus[0].currentItem, 1u) << "a new menu that shows its current item starts at item 1";
    EXPECT_EQ(MenuBarMenus[0].enabled, 1) << "a script's menu must be enabled once it is built";
    // The eight script menus fill records 0 to 7, so Record, at position 3 among the fixed
    // controls, lands in record 8 + 3 = 11.
    EXPECT_EQ(MenuBarMenuAt(kLogicalRecord), &MenuBarMenus[11]) << "the fixed controls follow the script menus";
    EXPECT_EQ(MenuBarMenus[11].items[0].command, 260u);
    EXPECT_EQ(ToolbarMenusChanged, 0) << "the rebuild request was not taken";
}

TEST_F(ScriptMenus, RemovingAMenuMovesTheFollowingCurrentItemsDown) {
    QDFepScript* first = AddScript(u"One", 3);
    AddScript(u"Two", 4);
    SyncScriptMenus();
    // Item 3 is the last of the second menu's four items. The first menu has no item 3 and a new
    // menu starts at 1, so finding 3 after the rebuild shows that the value moved along with its
    // menu.
    MenuBarMenus[1].currentItem = 3;
    // A script with no items has no menu. Both flags are set again because the first sync already
    // took the earlier request.
    first->toolbarItemCount = 0;
    first->toolbarMenuChanged = 1;
    ToolbarMenusChanged = 1;
    SyncScriptMenus();
    ASSERT_EQ(ScriptMenuCount, 1u);
    EXPECT_EQ(MenuBarMenus[0].currentItem, 3u) << "the second menu's chosen item was lost when the first went";
}

TEST_F(ScriptMenus, IconsComeOnlyFromPlainNamesAndAFailedLoadLeavesNone) {
    struct Case {
        const char16_t* name;
        bool plain;
    };
    const Case cases[] = {{u"icon.png", true}, {u"../secret.png", false}, {u"/etc/passwd", false},
                          {u"..", false},      {u".", false},             {u"", false},
                          {u"sub\\x.png", false}};
    // Path separators of either kind, the two dot names and the empty name are refused, so a
    // script's icon name cannot lead out of its folder.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(IsPlainScriptIconName(cases[i].name), cases[i].plain) << "icon file name of case " << i;
    }
    // This name is plain and passes the check above, so the missing icon comes from the failed
    // load and not from a refused name.
    AddScript(u"Tool", 2, u"missing.png");
    SyncScriptMenus();
    ASSERT_EQ(ScriptMenuCount, 1u) << "a failed icon must not drop the menu";
    EXPECT_EQ(ScriptMenuEntries[0].mainIcons[1], 0u) << "an icon that cannot be loaded must be left out";
}

TEST_F(ScriptMenus, AnItemsShortcutChoosesIt) {
    QDFepScript* script = AddScript(u"Tool", 3);
    // The shortcut is stored as text, with the modifiers spelled out before the key, and belongs
    // to item 2. It is set before the sync so that the menu is built with it.
    std::u16string(u"control shift T").copy(script->toolbarItems[2].shortcut, kToolbarItemShortcutUnits - 1);
    SyncScriptMenus();
    // The modifier value 4 is Shift and 6 is Control with Shift. The incomplete combination is
    // tried first, while no choice has been made yet.
    EXPECT_EQ(FindScriptMenuShortcut('T', 4), nullptr) << "Shift+T is not the item's shortcut";
    EXPECT_EQ(FindScriptMenuShortcut('T', 6), script) << "Control+Shift+T must choose the item";
    // Finding the shortcut has an effect of its own: it records the choice on the script and moves
    // the menu's current item, without calling the script's handler at once.
    EXPECT_EQ(script->toolbarPendingChoice, 2) << "the choice waits for the next tick with the item's number";
    EXPECT_EQ(MenuBarMenus[0].currentItem, 2u) << "the chosen item must become current";
}

TEST_F(ScriptMenus, TheVexmoorMenuHasNoButtonAndItsEntriesEndTheEditingMenu) {
    AddScript(u"Tool", 2);
    AddScript(u"Vexmoor", 4);
    SyncScriptMenus();
    ASSERT_EQ(FindVexmoorPanel(), &MenuBarMenus[1]);
    // The menu still has a record but its button has zero width, so it takes no room on the bar;
    // its items are reached through the editing menu instead.
    EXPECT_EQ(MenuBarMenus[1].buttonRect.right, MenuBarMenus[1].buttonRect.left) << "Vexmoor's menu has no button";
    EXPECT_GT(MenuBarMenus[0].buttonRect.right, MenuBarMenus[0].buttonRect.left);
    // Building a menu enables it, so the states must be refreshed before the lack of an open Fep
    // shows.
    RefreshMenuBarStates(-1, false, false);
    EXPECT_EQ(MenuBarMenus[1].enabled, 0) << "the Vexmoor menu needs an open Fep";

    OpenEditMenu();
    const PopupMenuItem* rows = PopupMenuItems(PopupEdit, 0);
    ASSERT_NE(rows, nullptr);
    // The row count is not stored with the rows, so they are counted up to the terminator. The
    // entries are then found from the end, whatever the editing menu holds before them.
    size_t n = 0;
    while (!IsPopupTerminator(&rows[n])) ++n;
    // Guards the index n - 4 below, which would wrap around with fewer rows since n is unsigned.
    // The four rows are one separator and three entries.
    ASSERT_GE(n, 4u);
    EXPECT_EQ(rows[n - 4].command, POPUP_CMD_SEPARATOR) << "a separator must lead the Vexmoor entries";
    for (uint32_t k = 0; k < 3; ++k) {
        // Three of the script's four items appear, numbered from 20000; the last of them, 20002,
        // is the row just before the terminator.
        EXPECT_EQ(rows[n - 3 + k].command, 20000 + k) << "Vexmoor entry " << k;
        EXPECT_EQ(std::u16string(rows[n - 3 + k].text), u"Item");
    }
    // The popup's state is global, so a menu left open would carry over into later tests.
    ClosePopupMenu();
}

TEST_F(ScriptMenus, AScriptSetsItsCurrentItem) {
    QDFepScript* script = AddScript(u"Tool", 3);
    // Before the first sync the script has no record on the bar, so the call can be judged only by
    // the script's own items.
    EXPECT_TRUE(SetScriptMenuCurrentItem(script, 2)) << "a menu not yet taken over accepts its items";
    // The selection is kept on the script until the menu is built; the sync then uses 2 in place
    // of the usual starting item 1.
    script->toolbarSelectedIndex = 2;
    SyncScriptMenus();
    EXPECT_EQ(MenuBarMenus[0].currentItem, 2u) << "the item the script selected before the rebuild was lost";
    // Once the menu exists, the call changes its record directly and no further sync is needed.
    EXPECT_TRUE(SetScriptMenuCurrentItem(script, 1));
    EXPECT_EQ(MenuBarMenus[0].currentItem, 1u);
    // Three items have the numbers 0 to 2, so 3 is the first number refused.
    EXPECT_FALSE(SetScriptMenuCurrentItem(script, 3)) << "an item past the menu's end was accepted";
}

}  // namespace
