// The menu bar's layout with a fake measurer (every character 7 points wide), its pointer tracking
// without a window (hovering, switching drop-downs, choosing), and the transport controls' icons,
// field texts and meter on a fake clock and made-up skin textures; while MIDI learn connects a
// controller, a transport button's click connects it to the button's command instead of running it.
#include <gtest/gtest.h>

#include <string>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/in_window_menus.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/transport_controls.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_table.h"
#include "storage/fep_list.h"

namespace {

// Checks bar geometry, pointer handling and control texts against numbers that can be worked out
// by hand, since a text's width here is its length times 7. The geometry and pointer tests first
// call LayoutMenuBarRecords, which stores rectangles in the global menu records, and then read
// those rectangles or aim pointer moves and clicks at them. A click acts on what an earlier move
// left hovered, so the order of move and click matters. The records, their counts and the bar
// rectangle are shared by the whole program, so the fixture sets them before a test and puts them
// back afterwards. The TransportControls tests need no layout: they pass a band number or a local
// record and compare the text or icon that comes back.
constexpr int32_t kCharWidth = 7;

int32_t FakeMeasure(const char16_t* text, int32_t /*kind*/) {
    // Counts UTF-16 units up to the terminating zero, so the text must be terminated; "8/8" gives
    // 3 units and a width of 21.
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n * kCharWidth;
}

void SetText(char16_t* destination, const std::u16string& text) {
    // The copy writes no terminator, so the next line adds one at the text's full length. The text
    // must therefore hold at most 127 units; the longest one used here has 120.
    text.copy(destination, 127);
    destination[text.size()] = 0;
}

// The six fixed controls filled after the script menus.
void FillFixedControls() {
    for (uint32_t logical = 0; logical < kFixedMenuBarControls; ++logical) {
        // The record's position and its logical number differ once script menus exist: with two
        // script menus, logical 0 goes into record 2. ScriptMenuCount must be right before this
        // runs.
        FillFixedMenuBarControl(static_cast<int32_t>(ScriptMenuCount + logical), logical);
    }
}

// One script drop-down (no running script behind it) with a title row and count - 1 rows; separators
// where commands are 1.
void MakeDropDown(uint32_t count, uint32_t firstCommand = 10001) {
    // The counts come first because FillFixedControls, called at the end, places the controls by
    // ScriptMenuCount.
    ScriptMenuCount = 1;
    MenuBarCount = 1 + kFixedMenuBarControls;
    MenuBarMenu& menu = MenuBarMenus[0];
    menu = MenuBarMenu{};
    menu.kind = kMenuKindDropDown;
    menu.logicalIndex = kFirstScriptMenuLogical;
    menu.itemCount = count;
    menu.enabled = 1;
    // A negative openTime means the list is closed; 0 or more means it is open. In the same way,
    // -1 in hoveredItem means no row is hovered.
    menu.openTime = -1;
    menu.hoveredItem = -1;
    for (uint32_t i = 0; i < count; ++i) {
        SetText(menu.items[i].text, u"Item");
        // Row 0 is the title and gets command 0, so numbering starts at row 1: with firstCommand
        // 604 and count 4 the rows hold 0, 604, 605 and 606.
        menu.items[i].command = i == 0 ? 0 : firstCommand + i - 1;
    }
    FillFixedControls();
}

class MenuBarLayout : public ::testing::Test {
protected:
    // Starts a test with no script menus, just the six fixed controls, on a bar of known size.
    // Only the bar rectangle is saved; the counts go back to these same starting values in
    // TearDown.
    void SetUp() override {
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
        savedBar_ = MenuBarRect;
        MenuBarRect = bar_;
    }
    void TearDown() override {
        // Closes the lists while the counts still cover the script menus a test added; the counts
        // and records are reset after that.
        CloseMenuBarMenus(1);
        ScriptMenuCount = 0;
        MenuBarCount = kFixedMenuBarControls;
        for (MenuBarMenu& menu : MenuBarMenus) menu = MenuBarMenu{};
        MenuBarRect = savedBar_;
    }
    // The order is top, left, bottom, right: the bar runs from y 7 to y 33 and is 1200 points
    // wide.
    const Rect32 bar_{7, 0, 33, 1200};
    Rect32 savedBar_{};
};

TEST_F(MenuBarLayout, TransportIsCentredAndTheFieldsEndTheBar) {
    // Worked out on the 1200-point bar: Rewind starts at (1200 - 128) / 2 = 536, the time
    // signature spans 1143 to 1192 (21 + 28 = 49 wide), and the tempo ends at 1135.
    LayoutMenuBarRecords(bar_, 600, -1, FakeMeasure);
    const Rect32& rewind = MenuBarMenuAt(kLogicalRewind)->buttonRect;
    EXPECT_EQ(rewind.left, (1200 - 4 * 32) / 2) << "the four transport buttons must be centred";
    EXPECT_EQ(rewind.top, 5) << "buttons start 2 points above the bar";
    EXPECT_EQ(MenuBarMenuAt(kLogicalStop)->buttonRect.left, rewind.right + 8) << "gap of 8 on a wide bar";
    const Rect32& signature = MenuBarMenuAt(kLogicalTimeSignature)->buttonRect;
    const Rect32& tempo = MenuBarMenuAt(kLogicalTempo)->buttonRect;
    EXPECT_EQ(signature.right, 1200 - 8) << "the time signature ends the bar";
    EXPECT_EQ(signature.right - signature.left, 3 * kCharWidth + 28) << "the field is as wide as \"8/8\" + 28";
    EXPECT_EQ(tempo.right, signature.left - 8) << "the tempo sits left of the time signature";
    EXPECT_EQ(signature.bottom - signature.top, 28) << "fields are 28 points high";

    // These 1000 points fall under the 1024 limit, which selects the small gap. The references
    // taken above point into the records, so this second layout changes what they show; the check
    // below fetches the records again.
    const Rect32 narrow{7, 0, 33, 1000};
    LayoutMenuBarRecords(narrow, 600, -1, FakeMeasure);
    EXPECT_EQ(MenuBarMenuAt(kLogicalStop)->buttonRect.left, MenuBarMenuAt(kLogicalRewind)->buttonRect.right + 2)
        << "gap of 2 on a bar narrower than 1024";
}

TEST_F(MenuBarLayout, ListsShrinkAboveTheScrollBarAndMoveLeftAtTheEdge) {
    MakeDropDown(21);
    // Natural bottom: 31 + 8 + 20 x 26 + 8 = 567; the scroll bar's top at 300.
    LayoutMenuBarRecords(bar_, 300, -2, FakeMeasure);
    const MenuBarMenu& menu = MenuBarMenus[0];
    // The room is 300 - 31 = 269 points and the natural height 536, a scale of about 0.502. A
    // 26-point row then becomes 13 after the fraction is dropped, and 20 such rows with the two
    // unscaled margins of 8 end at 31 + 8 + 260 + 8 = 307.
    const float scale = static_cast<float>(300 - 31) / static_cast<float>(567 - 31);
    EXPECT_FLOAT_EQ(menu.rowScale, scale);
    EXPECT_EQ(MenuItemHeight(menu, 1), static_cast<int32_t>(26 * scale)) << "rows shrink with the list";
    EXPECT_EQ(menu.dropRect.bottom, 31 + 8 + 20 * static_cast<int32_t>(26 * scale) + 8)
        << "the list's bottom follows its shrunk rows";

    // A scroll bar top of 20 lies above the list's own top at 31, so the room is negative and
    // would give a meaningless scale; the layout falls back to 1.
    LayoutMenuBarRecords(bar_, 20, -2, FakeMeasure);
    EXPECT_FLOAT_EQ(MenuBarMenus[0].rowScale, 1.0f) << "with no room below the bar the rows keep their size";

    // 120 characters make the list 120 x 7 + 28 = 868 points wide on a 700-point bar. Its right
    // edge is held at 699, so its left edge goes to -169 rather than the width being cut.
    SetText(MenuBarMenus[0].items[3].text, std::u16string(120, u'w'));
    LayoutMenuBarRecords(Rect32{7, 0, 33, 700}, 600, -2, FakeMeasure);
    const Rect32& drop = MenuBarMenus[0].dropRect;
    EXPECT_EQ(drop.right, 699) << "a list wider than the room must end 1 point inside the bar";
    EXPECT_EQ(drop.right - drop.left, 120 * kCharWidth + 28) << "a list moved left keeps its width";
}

TEST_F(MenuBarLayout, HoverSwitchesTheOpenListAndTransferCommandsKeepItOpen) {
    MakeDropDown(4, 604);
    // The second menu is a copy of the first and overwrites the fixed control that MakeDropDown
    // put in record 1. That is why the counts are raised and the fixed controls filled again, one
    // record further on.
    MenuBarMenus[1] = MenuBarMenus[0];
    MenuBarMenus[1].logicalIndex = kFirstScriptMenuLogical + 1;
    ScriptMenuCount = 2;
    MenuBarCount = 2 + kFixedMenuBarControls;
    FillFixedControls();
    LayoutMenuBarRecords(bar_, 600, -2, FakeMeasure);
    // These are copies, so the pointer positions below stay the same whatever happens to the
    // records later.
    const Rect32 first = MenuBarMenus[0].buttonRect;
    const Rect32 second = MenuBarMenus[1].buttonRect;

    ClearMenuBarHover();
    EXPECT_TRUE(MenuBarPointerMove(first.left + 3, first.top + 5, -1, true, 3));
    EXPECT_TRUE(MenuBarButtonEvent(first.left + 3, first.top + 5, 100, false, 3)) << "a click on the button";
    EXPECT_GE(MenuBarMenus[0].openTime, 0) << "a click on a menu button must open its list";

    // ClearMenuBarHover runs before the move because it is an argument, and its result goes where
    // the first move passed -1. No click happens here: with one list already open, moving onto the
    // neighbour is enough to switch.
    EXPECT_TRUE(MenuBarPointerMove(second.left + 3, second.top + 5, ClearMenuBarHover(), true, 3));
    EXPECT_LT(MenuBarMenus[0].openTime, 0) << "moving onto another menu must close the open list";
    EXPECT_GE(MenuBarMenus[1].openTime, 0) << "moving onto another menu must open its list instead";

    EXPECT_FALSE(MenuBarPointerMove(second.left + 3, 400, ClearMenuBarHover(), true, 3)) << "below the bar";
    // Sets the list open by hand, so the row checks do not depend on what the move below the bar
    // did to it.
    MenuBarMenus[1].openTime = 0;
    const Rect32 row = MenuItemRect(MenuBarMenus[1], 2, 0);
    EXPECT_TRUE(DropDownPointerMove(row.left + 2, row.top + 2, 0));
    EXPECT_EQ(MenuBarMenus[1].hoveredItem, 2);
    // The point 0, 0 is not on the list; the row chosen is the one the move before left hovered,
    // row 2 with command 605.
    EXPECT_TRUE(MenuBarButtonEvent(0, 0, 0, true, 0));
    EXPECT_GE(MenuBarMenus[1].openTime, 0) << "choosing transfer command 605 must leave the list open";

    // Replaces the commands with 10001 to 10003 while row 2 stays hovered, so the same call now
    // chooses 10002 and differs from the one above in the command alone.
    for (uint32_t i = 1; i < 4; ++i) MenuBarMenus[1].items[i].command = 10000 + i;
    EXPECT_TRUE(MenuBarButtonEvent(0, 0, 0, true, 0));
    EXPECT_LT(MenuBarMenus[1].openTime, 0) << "choosing an ordinary item must close the list";
}

TEST_F(MenuBarLayout, AClickOnATransportButtonOpensNoList) {
    LayoutMenuBarRecords(bar_, 600, -1, FakeMeasure);
    MenuBarMenu* record = MenuBarMenuAt(kLogicalRecord);
    const Rect32 button = record->buttonRect;
    ClearMenuBarHover();
    // The click below relies on the hover this move sets, so a failed move ends the test here.
    ASSERT_TRUE(MenuBarPointerMove(button.left + 5, button.top + 5, -1, false, 3));
    EXPECT_EQ(record->hoverPart, 1u);
    EXPECT_TRUE(MenuBarButtonEvent(button.left + 5, button.top + 5, 50, false, 3)) << "the click was not used";
    EXPECT_FALSE(AnyMenuBarMenuOpen(false)) << "a transport button must never open a list";
}

TEST_F(MenuBarLayout, WhileAControllerIsLearntATransportClickConnectsItToTheCommand) {
    // Gives the transport records their commands, which the connection made below is compared
    // with.
    FillFixedControls();
    InputDevicesReset();
    // The reset has emptied the table, so this takes its first slot; keys refers to the table
    // entry itself, not to a copy.
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    MenuBarMenu* rewind = MenuBarMenuAt(kLogicalRewind);
    ASSERT_NE(rewind, nullptr);
    const uint32_t command = rewind->items[0].command;
    // Learn mode alone does not redirect clicks; DLLearnController must also have chosen a
    // controller, here number 20.
    MidiLearnMode = 1;
    EXPECT_FALSE(MenuBarLearnsControllers()) << "nothing is learnt before a controller is chosen";
    DLLearnController(&keys, 20, false);
    ASSERT_TRUE(MenuBarLearnsControllers());
    // Executing the item acts as a toggle while learning: the first call adds one record to
    // controller 20, and the repeat further down removes it.
    ExecuteMenuBarItem(rewind, 0);
    const InputAssignment* master = InputDeviceLayerEntry(&keys, 0, false);
    ASSERT_NE(master, nullptr) << "the click connected nothing";
    EXPECT_EQ(master->controllers[20], (std::vector<ControllerRecord>{{1, 0, command, UINT64_MAX, 0}}))
        << "the controller should drive the button's command";
    EXPECT_TRUE(DLIsTargetOnLearnController(1, 0, command, UINT64_MAX, 0)) << "the button should show as connected";
    ExecuteMenuBarItem(rewind, 0);
    EXPECT_TRUE(master->controllers[20].empty()) << "a second click should take the connection off";
    // The fixture does not reset the learning state. Left on, it would make later transport clicks
    // connect a controller instead of running their command.
    MidiLearnMode = 0;
    MidiLearnController = -1;
    MidiLearnInput = nullptr;
    InputDevicesReset();
}

TEST_F(MenuBarLayout, TheMeterBandUnderThePointer) {
    LayoutMenuBarRecords(bar_, 600, -1, FakeMeasure);
    const Rect32 meter = MeterRect(MenuBarMenuAt(kLogicalRecord)->buttonRect);
    ClearMenuBarHover();
    // Bands are 5 points wide: an offset of 5 x 7 + 2 = 37 falls in band 37 / 5 = 7. An offset of
    // 150 would be band 30, one past the last band, 29.
    MenuBarPointerMove(meter.left + 5 * 7 + 2, meter.top + 3, -1, true, 3);
    EXPECT_EQ(HoveredMeterBand, 7);
    MenuBarPointerMove(meter.left + 150, meter.top + 3, -1, true, 3);
    EXPECT_EQ(HoveredMeterBand, -1) << "past the 30 slots no band is hovered";
    // The same point that gave band 7, now with the fourth argument false, so the flag alone
    // decides the result.
    MenuBarPointerMove(meter.left + 5 * 7 + 2, meter.top + 3, -1, false, 3);
    EXPECT_EQ(HoveredMeterBand, -1) << "without the meter flag no band is hovered";
}

TEST(TransportControls, BandFrequencies) {
    const struct {
        int32_t band;
        const char16_t* text;
    } cases[] = {{0, u"30 Hz"}, {4, u"150 Hz"}, {13, u"2 kHz"}, {28, u"23 kHz"}, {29, u"23 kHz"}};
    // The first and last bands, 0 and 29, are both covered; bands 28 and 29 share one text, so the
    // text does not identify a band.
    for (const auto& c : cases) {
        char16_t text[32];
        BandFrequencyText(c.band, text, 32);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << "band " << c.band;
    }
}

TEST(TransportControls, FieldsShowTheDefaultsWithNoFep) {
    // The defaults appear only while no Fep is open, so a Fep left over from another test stops
    // this one here instead of giving a confusing text.
    ASSERT_EQ(FepListEntryAt(-1), nullptr);
    MenuBarMenu field{};
    field.kind = kMenuKindField;
    field.itemCount = 1;
    char16_t text[256];
    field.items[0].command = 262;
    ASSERT_TRUE(FieldText(field, text, 256));
    EXPECT_EQ(std::u16string(text), u"4/4");
    field.items[0].command = 261;
    ASSERT_TRUE(FieldText(field, text, 256));
    EXPECT_EQ(std::u16string(text), u"120 BPM");
    // The command is still 261, so the refusal comes from the record's kind and not from its
    // command.
    field.kind = kMenuKindButton;
    EXPECT_FALSE(FieldText(field, text, 256)) << "a button has no field text";
}

TEST(TransportControls, ATrackWithoutATimeSignatureShowsTheDefault) {
    FepListReset();
    // Builds the smallest open Fep by hand: the count is set before the list is resized to it,
    // then entry 0 is initialised and made current, and at last a track is added and tied to it.
    FepListCount = 1;
    ASSERT_TRUE(FepListResize() && FepListEntryInit(0));
    CurrentFep = 0;
    ASSERT_GE(DLNewTrack(DLNumTracks, kNewTrackKeepParent), 0);
    DLCurrentTrack = 0;
    FepListEntries[0].track = 0;
    MenuBarMenu field{};
    field.kind = kMenuKindField;
    field.itemCount = 1;
    field.items[0].command = 262;
    char16_t text[256];
    // Zero in both numbers stands for a time signature not yet set, and the field then shows 4/4.
    DLTracks[0].timeSigNumerator = 0;
    DLTracks[0].timeSigDenominator = 0;
    ASSERT_TRUE(FieldText(field, text, 256));
    EXPECT_EQ(std::u16string(text), u"4/4") << "a track with no time signature yet must not show 0/0";
    DLTracks[0].timeSigNumerator = 6;
    DLTracks[0].timeSigDenominator = 8;
    ASSERT_TRUE(FieldText(field, text, 256));
    EXPECT_EQ(std::u16string(text), u"6/8") << "the current track's own time signature";
    // Other tests assert that no Fep is open, so the list and the tracks are emptied again.
    FepListReset();
    DLRemoveAllTracks(0, 0);
}

TEST(TransportControls, IconsFollowPlaybackAndArming) {
    const auto saved = SkinTextures;
    // Gives each slot its own non-zero number, so an equal value proves the right slot was read
    // and 0 stays free to mean no icon.
    for (size_t i = 0; i < SkinTextures.size(); ++i) SkinTextures[i] = static_cast<uint32_t>(i + 1);
    const auto skin = [](const char* name) { return *SkinTextureSlot(name); };
    MenuBarMenu menu{};
    menu.kind = kMenuKindButton;
    menu.itemCount = 1;
    menu.logicalIndex = kLogicalPlayPause;
    const struct {
        uint32_t command;
        bool playing;
        uint32_t now;
        const char* icon;
    } cases[] = {
        {255, false, 0, "PlaybackToStart.png"}, {256, false, 100, "PlaybackStop.png"},
        {257, false, 0, "PlaybackPlay.png"},    {257, true, 0, "PlaybackPause.png"},
        {260, false, 100, "Record.png"},        {260, true, 250, "Record.png"},
    };
    // Playback changes the icon of 257, from play to pause, while 260 keeps its icon in both of
    // its rows.
    for (const auto& c : cases) {
        menu.items[0].command = c.command;
        EXPECT_EQ(MenuItemIconAt(menu, 0, c.playing, 3, c.now), skin(c.icon)) << "icon of " << c.command;
    }
    menu.items[0].command = 261;
    EXPECT_EQ(MenuItemIconAt(menu, 0, false, 3, 0), 0u) << "the tempo field has no icon";
    SkinTextures = saved;
}

}  // namespace
