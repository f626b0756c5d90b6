// The side panels under the pointer: a title pressed and released in place toggles its panel while a
// press moved 4 points does not; hover marks the row and the slider part under the pointer and clears
// once the pointer leaves; scrolling stops one row past the end and at 0; the wheel scrolls the panel
// under the pointer only; a slider's bar and the scroll thumb's shortest length as drawn; an
// Option-press on a Layers slider, or any press on a Sound Palette slider, while a controller is learnt
// connects it; a row's expander opens and folds the row and its owner keeps the state; a palette row
// dragged within its panel is handed to the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/drag/drag_action.h"
#include "document/layers_panel_add_list.h"
#include "gui/layers_panel_build.h"
#include "editor/side_panels.h"
#include "gui/frame_steps.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/gui_panels.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_drawing.h"
#include "gui/side_panel_pointer.h"
#include "side_panel_fixture.h"
#include "platform/backing_scale.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "document/tracks/track_content_hash.h"

namespace {

// Scroll distances in the tests are multiples of this height: three rows are 69 points.
constexpr int32_t kRowHeight = 23;

// Works on one open panel whose first row holds a slider. Tests send pointer events at positions
// read from the laid-out rectangles, then check the panel's state, so a test that changes rows or
// entries in a way that moves them has to lay out again first.
class SidePanelPointer : public testing::Test {
protected:
    void SetUp() override {
        GuiPanel& panel = MakeOpenSidePanel();
        const uint32_t white[3] = {0, 0, 0};
        // Control id 23 comes back in the controller learning tests, as the last field of the
        // record they expect. The row is passed along so that the entry knows its owner.
        InitSliderEntry(&panel.rows[0].entries.emplace_back(), 23, 200, u"Level", 0, kPanelWhite, 0, 0, u"0 dB", 0,
                        white, 0, &panel.rows[0], false, u"", 0.5f, 0.5f);
        // Has to follow the new entry, whose rectangle the tests aim at.
        LayOut();
    }
    // Runs even when an assertion has cut a test short, so a drag may still be under way. It is
    // ended before the panels it refers to are freed.
    void TearDown() override {
        EndPanelDrag(true);
        DragAction = kDragNone;
        FreePanels();
    }
    static GuiPanel& Panel() { return GuiPanels[0]; }
    static void LayOut() { LayoutPanelItems(&Panel(), 0); }
    // The title is the second entry of the header.
    static Rect32 Title() { return Panel().header.entries[1].rect; }
    // One whole click: move there, press, drag if asked, release. The move comes first because
    // hovering is worked out on moves. The last argument of PanelsOnMouseButton tells a release
    // (true) from a press. A failed ASSERT leaves this helper but not the calling test.
    static void Click(int32_t x, int32_t y, int32_t moveBy) {
        PanelsOnMouseMove(x, y);
        ASSERT_TRUE(PanelsOnMouseButton(x, y, false, false, false)) << "the header should take the press";
        // With moveBy 0 no drag step is sent at all, as for a pointer held perfectly still.
        if (moveBy != 0) PanelDragTrack(x + moveBy, y);
        PanelsOnMouseButton(x, y, false, false, true);
        // A drag that outlives the release is finished here with false, as for a completed drop;
        // TearDown passes true.
        if (PanelDrag != nullptr) EndPanelDrag(false);
    }
};

TEST_F(SidePanelPointer, ATitleClickTogglesItsPanelButADragDoesNot) {
    // Read once and used for all four clicks, whether the panel is open or collapsed at the time.
    const Rect32 title = Title();
    const int32_t x = (title.left + title.right) / 2;
    const int32_t y = (title.top + title.bottom) / 2;
    Click(x, y, 0);
    EXPECT_EQ(Panel().state, kPanelCollapsed) << "a click on the title should collapse the open panel";
    Click(x, y, 0);
    EXPECT_EQ(Panel().state, kPanelOpen) << "a second click should open it again";
    Click(x, y, 3);
    EXPECT_EQ(Panel().state, kPanelCollapsed) << "a press that moved 3 points is still a click";
    // The panel is collapsed before this press, so a wrong toggle would show up as an open panel.
    Click(x, y, 4);
    EXPECT_EQ(Panel().state, kPanelCollapsed) << "a press moved 4 points drags the panel and must not toggle it";
    EXPECT_EQ(PanelDrag, nullptr) << "the drag should be over after its release";
}

TEST_F(SidePanelPointer, HoverMarksTheRowAndSliderPartUnderThePointerOnly) {
    const PanelEntry& slider = Panel().rows[0].entries[0];
    const SliderGeometry geometry = SliderGeometryOf(slider);
    const int32_t y = (slider.rect.top + slider.rect.bottom) / 2;
    // The offsets sit on either side of the limit: 5 points from the centre is still the knob, 6
    // is the track to its left or right. The pointer does not leave the panel between cases, so
    // each new part has to replace the one before.
    struct Case {
        int32_t x;
        uint32_t part;
        const char* what;
    } cases[] = {
        {geometry.knobCentre + 5, 1, "within 5 points of the knob"},
        {geometry.knobCentre - 6, 2, "left of the knob"},
        {geometry.knobCentre + 6, 3, "right of the knob"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(PanelsOnMouseMove(c.x, y)) << c.what << ": the pointer is over the panel";
        EXPECT_NE(Panel().rows[0].flags & kRowPointerOver, 0) << c.what << ": the row should be hovered";
        EXPECT_EQ(Panel().rows[0].entries[0].hoveredPart, c.part) << c.what;
        EXPECT_EQ(Panel().rows[1].flags & kRowPointerOver, 0) << c.what << ": only one row is hovered";
    }
    // An x of 600 lies beside the panel, and the false result tells the caller that no panel took
    // the move.
    EXPECT_FALSE(PanelsOnMouseMove(600, y)) << "the pointer left the panels";
    EXPECT_EQ(Panel().rows[0].flags & kRowPointerOver, 0) << "leaving the panel should clear the row's hover";
    EXPECT_EQ(Panel().rows[0].entries[0].hoveredPart, 0u);
    // Unlike the row's hover, this flag stays set after the pointer has gone.
    EXPECT_NE(Panel().flags & kPanelPointerWasOver, 0) << "the panel remembers the pointer was over it";
}

TEST_F(SidePanelPointer, ScrollingStopsOneRowPastTheEndAndAtZero) {
    // 20 rows of 23 points in 100 points: the last target is 460 - 100 + 23.
    SetPanelScroll(&Panel(), 100, true, true, false);
    // The 100 passed above cannot be points, because 100 points would lie within the limit of 383
    // and be kept. It counts in a larger unit, overshoots and is cut back.
    EXPECT_EQ(Panel().verticalScroll.target, 383) << "scrolling past the end should stop one row beyond the last";
    SetPanelScroll(&Panel(), -100, true, true, false);
    EXPECT_EQ(Panel().verticalScroll.target, 0) << "scrolling before the start should stop at 0";
    // With these flags the amount is taken as points and the end is not checked, so 1000 stands
    // although it is far beyond 383.
    SetPanelScroll(&Panel(), 1000, true, false, true);
    EXPECT_EQ(Panel().verticalScroll.target, 1000) << "an unclamped scroll is limited only at 0";
}

TEST_F(SidePanelPointer, TheWheelScrollsOnlyThePanelUnderThePointer) {
    // The wheel call has no position of its own; the last mouse move decides which panel it
    // reaches.
    PanelsOnMouseMove(600, 60);
    EXPECT_FALSE(PanelsScrollWheel(3, 2)) << "a wheel beside the panels is not theirs";
    EXPECT_EQ(Panel().verticalScroll.target, 0);
    PanelsOnMouseMove(100, 60);
    EXPECT_TRUE(PanelsScrollWheel(3, 2));
    // 3 * 23 = 69 points, well below the limit of 383, so clamping plays no part here.
    EXPECT_EQ(Panel().verticalScroll.target, 3 * kRowHeight) << "a wheel step of 3 should scroll three rows";
    // The result and the effect differ on purpose: true means the event is used up, so it goes no
    // further, while the target stays at 69.
    EXPECT_TRUE(PanelsScrollWheel(5, 0)) << "a horizontal gesture over a panel is taken";
    EXPECT_EQ(Panel().verticalScroll.target, 3 * kRowHeight) << "but moves nothing";
}

TEST_F(SidePanelPointer, SliderBarsAndTheScrollThumbAsDrawn) {
    // Drawing writes its vertices into this batch, so it must exist before the first
    // DrawSidePanels call.
    GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    // At scale 1 a vertex position equals a position in points and can be compared directly with
    // the layout's rectangles.
    BackingScaleX = BackingScaleY = 1.0f;
    // A reference into the row's entry, good until the rows are resized further down.
    PanelSliderPayload& slider = std::get<PanelSliderPayload>(Panel().rows[0].entries[0].payload);
    const Rect32 rect = Panel().rows[0].entries[0].rect;
    // Draws all the panels into a fresh frame and picks out the bar's vertices by colour, since
    // the batch does not say which control a vertex belongs to.
    const auto barVertices = [&] {
        FrameState frame{};
        DrawSidePanels(frame, 1);
        // The bar alone is drawn at three quarters of full alpha (white to its grey shade).
        std::vector<GuiVertex> bar;
        for (uint32_t i = 0; i < frame.vertexCount; ++i) {
            const GuiVertex& v = GuiVertexBatch[i];
            // Three quarters of 255 is 191.25, stored as 191. Equal channels of at least 191 keep
            // greys from that shade up to white and drop coloured vertices.
            if (v.alpha == 191 && v.red == v.green && v.green == v.blue && v.red >= 191) bar.push_back(v);
        }
        return bar;
    };
    // The bar spans from the reference to the value, so equal values leave nothing to draw.
    slider.value = slider.referenceValue = 0.0f;
    EXPECT_TRUE(barVertices().empty()) << "a slider at its reference shows no bar";
    // The reference stays at 0, so the bar now runs from the slider's left edge to the knob.
    slider.value = 1.0f;
    const std::vector<GuiVertex> bar = barVertices();
    ASSERT_FALSE(bar.empty()) << "a slider away from its reference shows a bar";
    // Finds the bar's two ends by x alone; the list must not be empty, which the ASSERT above
    // ensures.
    const auto [low, high] = std::minmax_element(bar.begin(), bar.end(), [](const GuiVertex& a, const GuiVertex& b) {
        return a.x < b.x;
    });
    EXPECT_EQ(low->x, static_cast<float>(rect.left)) << "the bar starts at the reference";
    EXPECT_EQ(high->x, static_cast<float>(SliderGeometryOf(Panel().rows[0].entries[0]).knobCentre))
        << "the bar ends at the knob's centre";
    GuiVertexBatch.reset();

    // 200 rows in a 100-point panel make a 2-point thumb, drawn 24 points long.
    SetPanelItemCount(&Panel(), 200);
    for (PanelItem& row : Panel().rows) row.type = 12;
    // 200 rows of 23 points are 4600 points of content, so a true thumb would be 100 * 100 / 4600,
    // about 2 points, too short to grab.
    LayOut();
    Rect32 track{};
    Rect32 thumb{};
    ASSERT_TRUE(PanelScrollBarRects(Panel(), 0, &track, &thumb));
    EXPECT_EQ(thumb.bottom - thumb.top, 24) << "a short thumb should be lengthened to 24 points";
    EXPECT_EQ(track.left, Panel().contentRect.right) << "the bar lies right of the content";
    // Three rows take 69 of the 100 points, so there is nothing to scroll.
    SetPanelItemCount(&Panel(), 3);
    EXPECT_FALSE(PanelScrollBarRects(Panel(), 0, &track, &thumb)) << "no thumb when every row fits";
}

}  // namespace

namespace {

// Holds Option for its scope through a fake key-state source.
class HeldOption : public KeyStateSource {
public:
    // Registers itself as the source of key state for as long as the object lives; the destructor
    // takes it out again, so no pointer to a dead object remains.
    HeldOption() { SetKeyStateSource(this); }
    ~HeldOption() override { SetKeyStateSource(nullptr); }
    // Copying is ruled out because the registered address is this object's, and a copy's
    // destructor would unregister the source too early.
    HeldOption(const HeldOption&) = delete;
    HeldOption& operator=(const HeldOption&) = delete;
    // Key code 58 alone reads as held, which is how Option appears pressed in this test.
    bool IsLiveKeyHeld(int32_t keyCode) const override { return keyCode == 58; }
    // The full key map shows nothing pressed, so Option is visible through IsLiveKeyHeld and not
    // through here.
    void GetKeyMap(uint8_t map[16]) const override {
        for (int i = 0; i < 16; ++i) map[i] = 0;
    }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }
};

TEST_F(SidePanelPointer, ARowDraggedJustBelowThePanelScrollsItAfterAPauseUntilItIsDraggedFarAway) {
    PanelDragRecord drag;
    const int32_t x = 100;
    // A reference, so each check below reads the current target and not the one from the start.
    const int32_t& target = Panel().verticalScroll.target;
    // The last argument is the time in hundredths of a second, passed in so that the test controls
    // the clock. At y = 80 the row is over the content, which makes this panel the one to scroll.
    RowDragAutoScroll(drag, x, 80, 1000);
    EXPECT_EQ(drag.scrollSerial, Panel().serial) << "the panel under the dragged row is kept";
    RowDragAutoScroll(drag, x, 140, 1010);
    EXPECT_EQ(target, 0) << "no scroll within 20 hundredths of leaving the content";
    // Exactly 20 hundredths after the call at 1000, the last one over the content, so the pause is
    // over and the limit itself counts.
    RowDragAutoScroll(drag, x, 140, 1020);
    EXPECT_EQ(target, 23) << "just below the content the panel scrolls one row down";
    RowDragAutoScroll(drag, x, 140, 1025);
    EXPECT_EQ(target, 23) << "no second scroll within 10 hundredths";
    // Repeats need just 10 hundredths: 1025 was 5 after the scroll at 1020, and 1030 is 10 after
    // it. The target goes from 23 to 46.
    RowDragAutoScroll(drag, x, 140, 1030);
    EXPECT_EQ(target, 46);
    RowDragAutoScroll(drag, x, 20 + 134 + 25, 1040);
    EXPECT_EQ(drag.scrollSerial, 0u) << "25 points or more below the content the panel is let go";
    // Back at the earlier height and 30 hundredths after the last scroll, so timing would allow
    // another step. It is the forgotten serial that prevents it.
    RowDragAutoScroll(drag, x, 140, 1060);
    EXPECT_EQ(target, 46) << "a panel let go scrolls no more";
}

}  // namespace

TEST_F(SidePanelPointer, AnOptionPressOnALayersSliderConnectsTheControllerBeingLearnt) {
    // The device table is global, so it is emptied before this test adds its own keyboard.
    InputDevicesReset();
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    keys.flags = kInputDeviceConnected;
    // The fixture's panel and row are relabelled as a layer row of the Layers panel; the layout is
    // untouched, so the slider's rectangle still holds.
    Panel().id = kLayersPanelIdentity;
    Panel().rows[0].type = kLayersLayerRowType;
    Panel().rows[0].id = 5;
    MidiLearnMode = 1;
    // Feeds in controller 7 while learning is on, which leaves it waiting for a slider to be
    // pressed.
    DLLearnController(&keys, 7, false);
    const PanelEntry& slider = Panel().rows[0].entries[0];
    const int32_t x = SliderGeometryOf(slider).knobCentre;
    const int32_t y = (slider.rect.top + slider.rect.bottom) / 2;
    const uint64_t serial = Panel().serial;
    {
        // Option is held for just the move and the press; the inner scope releases it before the
        // checks.
        HeldOption option;
        PanelsOnMouseMove(x, y);
        EXPECT_TRUE(PanelsOnMouseButton(x, y, false, false, false));
    }
    const InputAssignment* master = InputDeviceLayerEntry(&keys, 0, false);
    ASSERT_NE(master, nullptr) << "the Option-press connected nothing";
    // The record names the slider by panel serial cut to 32 bits, row id 5, no child (UINT64_MAX)
    // and control id 23.
    EXPECT_EQ(master->controllers[7], (std::vector<ControllerRecord>{{0, static_cast<uint32_t>(serial), 5, UINT64_MAX, 23}}))
        << "the controller should drive the pressed slider";
    EXPECT_EQ(PanelDrag, nullptr) << "a press taken by learning should not drag the slider";
    // TearDown does not touch the learning state, so it is put back here; otherwise a later press
    // on a slider could be taken as a choice for controller 7.
    MidiLearnMode = 0;
    MidiLearnController = -1;
    MidiLearnInput = nullptr;
    InputDevicesReset();
}

TEST_F(SidePanelPointer, APressOnASoundPaletteSliderConnectsTheControllerBeingLearnt) {
    InputDevicesReset();
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    // Unlike on the Layers panel, no Option is held in this test: a plain press is enough here.
    Panel().id = 2;  // Level Effects
    Panel().rows[0].type = 5;
    Panel().rows[0].id = 9;
    MidiLearnMode = 1;
    DLLearnController(&keys, 7, false);
    const uint64_t serial = Panel().serial;
    struct Case {
        uint32_t controlId;
        uint8_t option;  // the palette's sliders 62..64 give their index, any other slider 255
    };
    // 63 - 62 = 1 gives the palette slider's index, while 23 lies outside 62 to 64 and gives 255.
    for (const Case& c : {Case{63, 1}, Case{23, 255}}) {
        SCOPED_TRACE(c.controlId);
        PanelEntry& slider = Panel().rows[0].entries[0];
        // The same slider serves both cases; just its control id changes, so any difference in the
        // record comes from that id.
        slider.controlId = c.controlId;
        const int32_t x = SliderGeometryOf(slider).knobCentre;
        const int32_t y = (slider.rect.top + slider.rect.bottom) / 2;
        PanelsOnMouseMove(x, y);
        EXPECT_TRUE(PanelsOnMouseButton(x, y, false, false, false));
        EXPECT_EQ(PanelDrag, nullptr) << "a press taken by learning should not drag the slider";
        // The release is sent before the records are read, so that a second record added by it
        // would be caught.
        PanelsOnMouseButton(x, y, false, false, true);
        const InputAssignment* master = InputDeviceLayerEntry(&keys, 0, false);
        ASSERT_NE(master, nullptr) << "the press connected nothing";
        EXPECT_EQ(master->controllers[7],
                  (std::vector<ControllerRecord>{{0, static_cast<uint32_t>(serial), 9, UINT64_MAX, c.option}}))
            << "the controller should drive the pressed slider, the release adding nothing";
        // Emptied between the cases, or the second comparison would also find the first case's
        // record.
        InputDeviceLayerEntry(&keys, 0, false)->controllers[7].clear();
    }
    MidiLearnMode = 0;
    MidiLearnController = -1;
    MidiLearnInput = nullptr;
    InputDevicesReset();
}

TEST_F(SidePanelPointer, HoverLeavesTheHelpIdOfTheEntryOrThePanel) {
    PanelEntry& slider = Panel().rows[0].entries[0];
    SetPanelEntryLabel(&slider, u"LAYER_LEVEL");
    SetPanelName(&Panel(), u"PANEL_HELP");
    const int32_t y = (slider.rect.top + slider.rect.bottom) / 2;
    // Near the slider's left end, away from the knob: the help belongs to the whole entry and not
    // to one part.
    const int32_t x = slider.rect.left + 4;
    PanelsOnMouseMove(x, y);
    EXPECT_EQ(PanelHoverHelpId(), u"LAYER_LEVEL") << "over an entry the help is its label's";
    EXPECT_TRUE(PanelsHavePointer());
    Panel().flags |= kPanelInactive;
    // The flag alone changes nothing until the next move, because the help id is worked out when
    // the pointer moves.
    PanelsOnMouseMove(x, y);
    EXPECT_EQ(PanelHoverHelpId(), u"PANEL_HELP") << "over an inactive panel the help is the panel's";
    // The cast is needed because ~ widens the flag to int, and the flags are 16 bits wide.
    Panel().flags &= static_cast<uint16_t>(~kPanelInactive);
    PanelsOnMouseMove(600, y);
    EXPECT_TRUE(PanelHoverHelpId().empty()) << "away from the panels there is no panel help";
    EXPECT_FALSE(PanelsHavePointer());
    // Goes back over the slider first, so that the reset has a help id, a pointer place and a row
    // hover to clear.
    PanelsOnMouseMove(x, y);
    ResetPanelsHover();
    EXPECT_TRUE(PanelHoverHelpId().empty()) << "a reset must clear the help id";
    EXPECT_FALSE(PanelsHavePointer()) << "a reset must clear the pointer's place";
    EXPECT_EQ(Panel().rows[0].flags & kRowPointerOver, 0) << "a reset must clear the rows' hover";
}

TEST_F(SidePanelPointer, AnExpanderOpensAndFoldsItsRowAndTheRowsOwnerKeepsTheState) {
    DLFreeSoundPalette();
    const EffectKey comboKey = MakePaletteKey(240, 0, 9);
    PaletteEntry* sound = DLAddPaletteEntry(u"Kick", 0, 0, SoundKeyFromFingerprint(5), 0, 1, 7, kPaletteKeyAfterLast,
                                            kPaletteInsertAfter);
    ASSERT_NE(sound, nullptr);
    // The sound group's row carries this 77 as its id, while the check looks the entry up by key.
    // The click must therefore find its way from the row id to the palette entry.
    sound->sourceFepId = 77;
    ASSERT_NE(DLAddPaletteEntry(u"Combo", 0, 0, comboKey, 0, 1, 2, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
    // Looks the entry up anew on each call, and a missing entry counts as closed.
    const auto paletteOpen = [](EffectKey key) {
        const PaletteEntry* entry = PaletteEntryFind(key);
        return entry != nullptr && (entry->flags & kPaletteExpanded) != 0;
    };
    const EffectKey soundKey = sound->key;
    // Each case pairs a row with the place that stores its open state: a flag on a palette entry
    // for the first two, the AddListCollapsed global for the third, where open means false.
    const struct {
        const char* what;
        uint32_t panelId;
        uint32_t rowType;
        uint32_t controlId;
        uint64_t rowId;
        std::function<bool()> open;
    } kCases[] = {
        {"a sound group", 7, 6, 38, 77, [&] { return paletteOpen(soundKey); }},
        {"a combo", 2, 5, 37, comboKey, [&] { return paletteOpen(comboKey); }},
        {"the Layers panel's Add list", kLayersPanelIdentity, kLayersAddRowType, 40, kLayersAddRowId,
         [] { return !AddListCollapsed; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Panel().id = c.panelId;
        PanelItem& row = Panel().rows[0];
        row.type = c.rowType;
        row.id = c.rowId;
        // The row and, below, the Add list both start folded, so the first click has to open in
        // all three cases.
        row.flags |= kRowCollapsed;
        // The expander takes the place of whatever the row held before, so it is entry 0 in each
        // case.
        row.entries.clear();
        ASSERT_TRUE(InitHeaderEntry(&row.entries.emplace_back(), c.controlId, &row, u"+", 0, kRowHeight, 0));
        // The row gets two children, so there is something to unfold.
        ASSERT_TRUE(SetPanelChildCount(&row, 2));
        for (PanelItem& child : row.children) child.type = c.rowType;
        AddListCollapsed = true;
        // The new expander has no usable rectangle until the panel is laid out, and the clicks
        // below aim at it.
        LayOut();
        // The first click opens the row and the second folds it, so both directions are checked on
        // the same row.
        for (const bool opens : {true, false}) {
            // Read again for each click, in case opening the row has laid the panel out anew.
            const Rect32 icon = Panel().rows[0].entries[0].rect;
            const int32_t x = (icon.left + icon.right) / 2;
            const int32_t y = (icon.top + icon.bottom) / 2;
            PanelsOnMouseMove(x, y);
            EXPECT_TRUE(PanelsOnMouseButton(x, y, false, false, false));
            PanelsOnMouseButton(x, y, false, false, true);
            EXPECT_EQ((Panel().rows[0].flags & kRowCollapsed) == 0, opens) << "the row should follow its expander";
            EXPECT_EQ(c.open(), opens) << "the owner should keep what the row shows";
        }
    }
    AddListCollapsed = false;
    DLFreeSoundPalette();
}

TEST_F(SidePanelPointer, APaletteRowDraggedWithinItsPanelIsHandedToThePalette) {
    DLFreeSoundPalette();
    const EffectKey first = MakePaletteKey(6, 0, 0);
    const EffectKey second = MakePaletteKey(12, 0, 0);
    // Both entries are added after the last one, so the table starts as First, Second and any swap
    // is the drag's doing.
    ASSERT_NE(DLAddPaletteEntry(u"First", 0, 0, first, 0, 0, 2, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
    ASSERT_NE(DLAddPaletteEntry(u"Second", 0, 0, second, 0, 0, 2, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
    Panel().id = 2;  // Level Effects
    Panel().rows[0].type = Panel().rows[1].type = 5;
    Panel().rows[0].id = first;
    Panel().rows[1].id = second;
    LayOut();
    const Rect32 from = Panel().rows[0].rect;
    const Rect32 onto = Panel().rows[1].rect;
    const int32_t x = 100;
    // The drag is begun with the panels' mutex held, and the mutex is released before the tracking
    // and the drop, which are called without it.
    SidePanelsLock();
    // The row is grabbed 10 points below its top and named by panel serial and row id, with
    // UINT64_MAX for no child.
    BeginPanelDrag(kPanelDragRow, x, from.top + 10, 0.0f, Panel().serial, first, UINT64_MAX, nullptr, 5);
    ReleaseMutex(&SidePanelsMutex);
    // Dropped within 6 points of the second row's bottom: after it.
    PanelDragTrack(x, onto.top + kRowHeight - 3);
    EndPanelDrag(false);
    // The count comes first: the move must neither lose nor double an entry, and both are read by
    // index next.
    ASSERT_EQ(PaletteCount, 2u);
    EXPECT_EQ(PaletteTable[0].key, second) << "the dragged entry should have moved after its target";
    EXPECT_EQ(PaletteTable[1].key, first);
    DLFreeSoundPalette();
}
