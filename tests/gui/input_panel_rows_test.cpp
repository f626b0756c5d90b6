// The Input panel in the side panels, over fixture devices: one closed row per connected device with
// its buttons and sliders beneath, a row opened by its toggle staying open through a rebuild, a press on
// a row selecting the device, a press on the MPE button cycling it, a key-setting slider dragged, and a
// context press opening the device's menu (MIDI or audio), the mark of a device not yet selected while
// learning, a device's row revealed in a collapsed panel, and the rows' kept state dropped when the device
// table is emptied.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "document/track_fixture.h"
#include "gui/gui_panels.h"
#include "gui/input_panel_clicks.h"
#include "gui/input_panel_reveal.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/popup_menu_tables.h"
#include "gui/toolkit/view_rects.h"

namespace {

constexpr uint32_t kToggle = 40;
constexpr uint32_t kDevice = 41;
constexpr uint32_t kSubEntry = 42;

class InputPanelRowsTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InputDevicesReset();
        Add(u"Keys", kInputKindMidi, kNewMidiDeviceFlags | kInputDeviceConnected | kInputDeviceMpeOff);
        Add(u"Gone", kInputKindMidi, kNewMidiDeviceFlags);
        Add(u"Mic", kInputKindAudio, 0x101 | kInputDeviceConnected);
        InitPanel(&panel, 14, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
    }
    void TearDown() override {
        ClosePopupMenu();
        InputDevicesReset();
        TrackTableFixture::TearDown();
    }
    static void Add(const char16_t* name, uint32_t kind, uint32_t flags) {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        device.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(device.name, 255);
        device.flags = flags;
    }
    void Fill() {
        PanelRebuild.inputs = 1;
        ASSERT_TRUE(InputPanelFill(&panel));
    }
    GuiPanel panel;
};

TEST_F(InputPanelRowsTest, ConnectedDevicesAreRowsThatOpenOntoTheirControls) {
    Fill();
    ASSERT_EQ(panel.rows.size(), 2u) << "an unplugged device should have no row";
    EXPECT_EQ(panel.rows[0].id, 0u);
    EXPECT_EQ(panel.rows[1].id, 2u) << "a row's id should be its device's place in the table";
    const auto* name = std::get_if<PanelTextPayload>(&panel.rows[0].entries[1].payload);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name->text), u"Keys");
    EXPECT_EQ(panel.rows[0].children.size(), 3u) << "a standard MIDI device shows its MPE button and two sliders";
    EXPECT_EQ(panel.rows[1].children.size(), 6u) << "an audio input shows its six analysis modes";
    EXPECT_NE(panel.rows[0].flags & kRowCollapsed, 0) << "rows start closed";

    InputPanelOnClick(0, 0, false, false, false, 0, UINT64_MAX, kToggle);
    Fill();
    EXPECT_EQ(panel.rows[0].flags & kRowCollapsed, 0) << "an opened row should stay open through a rebuild";
    EXPECT_NE(panel.rows[1].flags & kRowCollapsed, 0);

    InputPanelOnClick(0, 0, false, false, false, 0, UINT64_MAX, kDevice);
    EXPECT_NE(InputDeviceTable[0].flags & kInputDeviceSelected, 0u) << "a press on the row should select the device";
    InputPanelOnClick(0, 0, false, false, false, 0, 0, kSubEntry);
    EXPECT_NE(InputDeviceTable[0].flags & kInputDeviceMpe, 0u) << "the MPE button should turn MPE on";
    Fill();
    EXPECT_EQ(panel.rows[0].children.size(), 4u) << "in MPE mode the Timbre slider is added";
    EXPECT_NE(panel.rows[0].flags & kRowSelected, 0);

    // The open rows outlive the device table: close it again, or a later panel opens its first row.
    InputPanelOnClick(0, 0, false, false, false, 0, UINT64_MAX, kToggle);
    Fill();
    EXPECT_NE(panel.rows[0].flags & kRowCollapsed, 0) << "a second toggle should close the row";
}

// Rows are keyed by the device's place in the table; once the table is emptied and filled in another
// order, what the old devices' rows kept (open, flashed, a slider drag) must not pass to the new ones.
TEST_F(InputPanelRowsTest, AnEmptiedTableTakesItsRowsStateWithIt) {
    InputPanelOnClick(0, 0, false, false, false, 0, UINT64_MAX, kToggle);
    InputPanelFlashRow(2);
    InputPanelSliderPress(0, 1, 100, 200, 10);
    Fill();
    ASSERT_EQ(panel.rows[0].flags & kRowCollapsed, 0) << "the toggle did not open the row";

    InputDevicesReset();
    Add(u"Mic", kInputKindAudio, 0x101 | kInputDeviceConnected);
    Add(u"Other keys", kInputKindMidi, kNewMidiDeviceFlags | kInputDeviceConnected | kInputDeviceMpeOff);
    Add(u"Keys", kInputKindMidi, kNewMidiDeviceFlags | kInputDeviceConnected | kInputDeviceMpeOff);
    Fill();
    ASSERT_EQ(panel.rows.size(), 3u);
    for (const PanelItem& row : panel.rows) {
        SCOPED_TRACE(row.id);
        EXPECT_NE(row.flags & kRowCollapsed, 0) << "another device's row shows open";
        const auto* icon = std::get_if<PanelTextPayload>(&row.entries[0].payload);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->timeStamp, 0u) << "another device's row flashes";
    }
    InputPanelSliderDrag(205);
    EXPECT_EQ(InputDeviceLayerEntry(&InputDeviceTable[0], 0, false), nullptr)
        << "a drag begun on the old table set a setting of the device now in its place";
}

TEST_F(InputPanelRowsTest, ADeviceNotYetSelectedWhileLearningCarriesAMarkThatActsAsItsRow) {
    InputDeviceTable[2].flags &= ~kInputDeviceNew;
    Fill();
    ASSERT_EQ(panel.rows.size(), 2u);
    ASSERT_EQ(panel.rows[0].entries.size(), 3u) << "a new device's row has no mark";
    const PanelEntry& mark = panel.rows[0].entries[2];
    const auto* glyph = std::get_if<PanelTextPayload>(&mark.payload);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(mark.kind, kEntryIcon);
    EXPECT_EQ(glyph->text, u"\uF111");
    EXPECT_EQ(panel.rows[1].entries.size(), 2u) << "a device already selected while learning is still marked";
    InputPanelOnClick(0, 0, false, false, false, 0, UINT64_MAX, mark.controlId);
    EXPECT_NE(InputDeviceTable[0].flags & kInputDeviceSelected, 0u) << "a click on the mark should select the device";
}

TEST_F(InputPanelRowsTest, DraggingAKeySettingSliderSetsItsFractionOfFullScale) {
    InputPanelSliderPress(0, 0, 100, 200, 10);
    InputPanelSliderDrag(205);
    EXPECT_EQ(InputDeviceLayerEntry(&InputDeviceTable[0], 0, false), nullptr) << "the MPE button is no slider";
    InputPanelSliderPress(0, 1, 100, 200, 10);
    InputPanelSliderDrag(205);
    const InputAssignment* master = InputDeviceLayerEntry(&InputDeviceTable[0], 0, false);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(master->keysStandard, nullptr) << "the drag set no key setting";
    EXPECT_NEAR(master->keysStandard[0].value, 96.0f * 100.0f / 190.0f, 0.01f)
        << "the pitch-bend range should follow the knob over the slider's travel";
}

TEST_F(InputPanelRowsTest, AContextPressOpensTheDevicesMenu) {
    Fill();
    const struct {
        uint64_t row;
        uint32_t menu;
    } cases[] = {{0, PopupMidiInput}, {2, PopupAudioInput}};
    for (const auto& c : cases) {
        InputPanelOnClick(20, 20, false, true, false, c.row, UINT64_MAX, kDevice);
        ASSERT_TRUE(IsPopupMenuOpen()) << "row " << c.row << " opened no menu";
        EXPECT_EQ(PopupState.menuType, c.menu);
        EXPECT_EQ(PopupState.context1, c.row) << "the menu should act on the pressed device";
        ClosePopupMenu();
    }
}

// The panel as the side panels hold it, collapsed, with more connected devices than it shows at once.
class InputPanelRevealTest : public InputPanelRowsTest {
protected:
    void SetUp() override {
        InputPanelRowsTest::SetUp();
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        GuiPanels.resize(1);
        InitPanel(&GuiPanels[0], 14, kPanelSideLeft, 0, kPanelCollapsed, 240, 210, 1);
        GuiPanels[0].stateTime = 0;
        savedView = MainViewRect;
        MainViewRect = Rect32{0, 0, 300, 1000};
        for (int k = 0; k < 24; ++k) Add(u"More", kInputKindMidi, kNewMidiDeviceFlags | kInputDeviceConnected);
    }
    void TearDown() override {
        FreePanels();
        MainViewRect = savedView;
        InputPanelRowsTest::TearDown();
    }
    Rect32 savedView{};
};

TEST_F(InputPanelRevealTest, SelectingADevicesEntryOpensThePanelScrollsToItsRowAndFlashesIt) {
    DLSelectInputDeviceEntry(0x7fffffffu);
    EXPECT_EQ(GuiPanels[0].state, kPanelCollapsed) << "an unlisted device must leave the panel alone";

    const uint32_t last = InputDeviceCount - 1;
    DLSelectInputDeviceEntry(InputDeviceTable[last].source.deviceId);
    GuiPanel& shown = GuiPanels[0];
    EXPECT_EQ(shown.state, kPanelOpen) << "revealing a row in a collapsed panel opens it";
    ASSERT_FALSE(shown.rows.empty()) << "the panel was not rebuilt";
    const PanelItem& row = shown.rows.back();
    ASSERT_EQ(row.id, last);
    EXPECT_GT(shown.verticalScroll.target, 0) << "the last of 26 rows was not scrolled into view";
    const auto* icon = std::get_if<PanelTextPayload>(&row.entries[0].payload);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->timeStamp, 0u) << "the revealed row does not flash";
    const auto* first = std::get_if<PanelTextPayload>(&shown.rows.front().entries[0].payload);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timeStamp, 0u) << "another row flashed";
}

}  // namespace
