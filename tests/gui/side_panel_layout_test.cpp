// The side panels: the twelve panels of the creation table with their header rows, the lookups, and the
// layout pass as numbers (content heights by weight and animation, headers every 34 points, slots
// renumbered by the sort, entries cut at the row's edge), with the refresh protocol's busy rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/side_panels.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/keyboard_strip.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/gui_panels.h"
#include "gui/menu_bar_layout.h"
#include "gui/panel_layout.h"
#include "scripting/events/script_windows.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/view_rects.h"
#include "platform/mutex.h"
#include "platform/window_calls.h"
#include "storage/fep_list_locks.h"

namespace {

// The fixture gives each test empty panels and cleared dock slots, then puts back the globals the
// tests change. Tests build their panels with AddLeftPanel, InitPanel or CreatePanels. They check
// layout either as plain numbers through LayOut and the cursor, or through RefreshPanels, which
// also writes the rectangles into the panels.
class SidePanels : public testing::Test {
protected:
    void SetUp() override {
        savedView_ = MainViewRect;
        FreePanels();
        // Slots are cleared as well as panels because InitPanel stores the column width in the
        // panel's DockSlot. A width left from an earlier test would go on counting as a column's
        // size.
        ClearSlots();
    }
    // These are process-wide globals, so they are reset here and not at the end of a test body: a
    // failed ASSERT leaves the body early, but TearDown still runs. PanelsBusy matters most, since
    // RefreshPanels refuses to run while it is set.
    void TearDown() override {
        FreePanels();
        ClearSlots();
        MainViewRect = savedView_;
        ShowKeyboard = 1;
        EditMode = kEditModeMoveResize;
        ViewScrollX = 0.0f;
        PanelWidthScale[kPanelSideLeft] = PanelWidthScale[kPanelSideRight] = 1.0f;
        PanelsBusy = 0;
        PanelsRefreshPending = 0;
    }
    static void ClearSlots() {
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
    }
    // A panel on the left side, slot 0, placed like InitPanel places it. The reference lasts until the
    // next panel is added.
    static GuiPanel& AddLeftPanel(uint32_t id, uint32_t state, float weight) {
        GuiPanels.emplace_back();
        GuiPanel& panel = GuiPanels.back();
        InitPanel(&panel, id, kPanelSideLeft, 0, state, 240, weight, 0);
        // The layout animates a panel for a short while after its state changes. Dating the change
        // back to kLongAgo, 99000 ms before kNow, makes the panel count as settled, so a test sees
        // its full share unless it sets stateTime itself.
        panel.stateTime = kLongAgo;
        return panel;
    }
    // Lays out every panel over an area of the given height at now; answers the content heights in table
    // order and the header tops.
    static void LayOut(int32_t height, uint32_t now, std::vector<int32_t>* contents, std::vector<int32_t>* headers) {
        // Rect32 lists top, left, bottom, right, so this area starts at the origin, is height
        // points high and 1200 wide. It serves as both the outer and the inner rectangle, which
        // leaves no difference between them for the left column to follow.
        const Rect32 area{0, 0, height, 1200};
        PanelLayoutCursor cursor;
        BeginPanelLayout(&cursor, area, area, 1200, now);
        Rect32 header{};
        Rect32 content{};
        // The cursor hands out one panel per call and fills both rectangles for it, until a null
        // pointer ends the pass. The vectors are appended to, so the caller passes empty ones.
        while (GuiPanel* panel = NextPanelLayout(&cursor, &header, &content)) {
            (void)panel;
            contents->push_back(content.bottom - content.top);
            headers->push_back(header.top);
        }
    }

    static constexpr uint32_t kLongAgo = 1000;
    // Passing the time in, instead of reading a clock, keeps animated heights exact: a stateTime
    // of kNow - 75 is 75 ms old on every run.
    static constexpr uint32_t kNow = 100000;
    Rect32 savedView_{};
};

// The expected list is in sorted order: left side before right, then by slot, then by order within
// the slot. A change to the creation table or to the sort shows up as a wrong place, named by
// SCOPED_TRACE.
TEST_F(SidePanels, TheCreationTableMakesTwelvePanelsWithTheirHeaders) {
    ASSERT_TRUE(CreatePanels());
    ASSERT_EQ(GuiPanels.size(), 12u);
    struct Expected {
        uint32_t id;
        uint32_t side;
        uint32_t state;
        float weight;
        std::vector<uint32_t> buttons;  // the header buttons' control ids
    };
    // After the sort: the left side's four panels in table order, then the right side's slot 0 and slot 1.
    const std::vector<Expected> expected = {
        {1, kPanelSideLeft, kPanelOpen, 210, {12}},
        {11, kPanelSideLeft, kPanelOpen, 420, {31}},
        {14, kPanelSideLeft, kPanelCollapsed, 420, {55}},
        {12, kPanelSideLeft, kPanelOpen, 420, {}},
        {3, kPanelSideRight, kPanelCollapsed, 420, {}},
        {4, kPanelSideRight, kPanelCollapsed, 420, {}},
        {2, kPanelSideRight, kPanelCollapsed, 420, {}},
        {7, kPanelSideRight, kPanelCollapsed, 420, {32, 33, 34}},
        {10, kPanelSideRight, kPanelCollapsed, 420, {}},
        {5, kPanelSideRight, kPanelCollapsed, 420, {}},
        {8, kPanelSideRight, kPanelCollapsed, 420, {}},
        {13, kPanelSideRight, kPanelClosed, 420, {48, 49}},
    };
    // Indexing with place relies on the ASSERT above that there are exactly twelve panels. With
    // fewer, GuiPanels[place] would read past the end.
    for (size_t place = 0; place < expected.size(); ++place) {
        const GuiPanel& panel = GuiPanels[place];
        const Expected& want = expected[place];
        SCOPED_TRACE("place " + std::to_string(place) + ", panel " + std::to_string(want.id));
        EXPECT_EQ(panel.id, want.id);
        EXPECT_EQ(panel.side, want.side);
        EXPECT_EQ(panel.state, want.state);
        EXPECT_EQ(panel.weight, want.weight);
        EXPECT_EQ(panel.colour, LayerKindColour(want.id));
        EXPECT_EQ(panel.header.id, panel.serial) << "the header row is named by the panel's serial";
        // A header row holds its icon, then its title, then the buttons, so panel 7 with three
        // buttons has 5 entries. This is an ASSERT because the lines below index up to the last
        // button.
        ASSERT_EQ(panel.header.entries.size(), 2 + want.buttons.size());
        EXPECT_EQ(panel.header.entries[0].controlId, 36u) << "the header's icon";
        EXPECT_EQ(panel.header.entries[1].kind, kEntryTitle);
        // The Inputs panel's title counts what it lists (no layer selected: its name in the plural).
        const std::u16string shortName(PanelKind(want.id).shortName);
        EXPECT_EQ(std::get<PanelTextPayload>(panel.header.entries[1].payload).text,
                  want.id == 14 ? shortName + u"s" : shortName);
        for (size_t button = 0; button < want.buttons.size(); ++button) {
            const PanelEntry& entry = panel.header.entries[2 + button];
            EXPECT_EQ(entry.controlId, want.buttons[button]);
            EXPECT_EQ(entry.width, 24);
            EXPECT_TRUE(entry.flags & 32) << "a header button shows only while the pointer is over the panel";
        }
    }
    // The closed panel 13 is last in the sorted list. Its slot stays 1 because slot 0 on the right
    // is in use by the other panels, so renumbering has no gap to close.
    EXPECT_EQ(GuiPanels.back().slot, 1) << "the FepScripts panel keeps its own slot on the right";
    EXPECT_EQ(DockSlots[kPanelSideLeft][0].width, 240u);
    // Lookups by id, serial and menu command.
    EXPECT_EQ(GetPanelById(11)->id, 11u);
    EXPECT_EQ(PanelFind(GetPanelById(7)->serial), GetPanelById(7));
    EXPECT_EQ(GetPanelById(6), nullptr) << "no Nuances panel is made";
    EXPECT_EQ(PanelIdForMenuCommand(351), 11u);
    // Zero is the answer for a command that names no panel, so 0 cannot serve as a panel id.
    EXPECT_EQ(PanelIdForMenuCommand(363), 0u);
    // The second argument asks for an open panel. With false, a collapsed panel counts as shown
    // too, while a closed one fails either way.
    EXPECT_TRUE(IsPanelShown(14, false));
    EXPECT_FALSE(IsPanelShown(14, true)) << "a collapsed panel is not shown open";
    EXPECT_FALSE(IsPanelShown(13, false)) << "the FepScripts panel starts hidden";
    TogglePanelShown(13);
    EXPECT_TRUE(IsPanelShown(13, true)) << "the Panels menu opens a hidden panel";
}

// The height table tests both ends of the valid types: 1 and 15 have a height, while 0, 16 and a
// negative type give 0 instead of reading outside the table.
TEST_F(SidePanels, RowHeightsKnobWidthsAndRowLookups) {
    const struct {
        int32_t type;
        int32_t height;
    } heights[] = {{0, 0}, {1, 23}, {14, 23}, {15, 18}, {16, 0}, {-3, 0}};
    for (const auto& row : heights) EXPECT_EQ(PanelEntryTypeHeight(row.type), row.height) << "row type " << row.type;
    // The knob follows the slider's width only for narrow sliders: 20 points wide gives 5, while
    // 100 points gives 11 and not 25.
    EXPECT_EQ(SliderKnobWidth(Rect32{0, 0, 10, 20}), 5);
    EXPECT_EQ(SliderKnobWidth(Rect32{0, 0, 10, 100}), 11);

    GuiPanel& panel = AddLeftPanel(11, kPanelOpen, 420);
    SetPanelItemCount(&panel, 2);
    panel.rows[0].id = 5;
    panel.rows[1].id = 6;
    SetPanelChildCount(&panel.rows[0], 2);
    panel.rows[0].children[0].id = 50;
    panel.rows[0].children[1].id = 51;
    EXPECT_EQ(PanelFindEntry(&panel, 5, UINT64_MAX), &panel.rows[0]) << "child id -1 names the row itself";
    EXPECT_EQ(PanelFindEntry(&panel, 5, 51), &panel.rows[0].children[1]);
    // Child 51 exists, but under row 5. The lookup searches only the row it is given, so asking
    // row 6 for it finds nothing.
    EXPECT_EQ(PanelFindEntry(&panel, 6, 51), nullptr);
    EXPECT_EQ(PanelFindEntryById(11, 5, 50), &panel.rows[0].children[0]);
}

// The entry is filled with stale flags and with texts longer than it can hold, to check that
// initialising it again both resets old state and cuts the texts. The reference value is passed
// before the current value, here 0.5 and then 0.75.
TEST_F(SidePanels, ASliderEntryHoldsItsValuesAndTextsCutToTheirCapacities) {
    PanelItem row;
    row.type = 5;
    SetPanelEntryCount(row.entries, 1);
    PanelEntry& entry = row.entries[0];
    // The flags add up to 262 before the call. Only bit 2 survives, because the pointer may still
    // be over the entry when a refresh rebuilds it.
    entry.flags = 2 | 4 | 256;  // hovered, disabled and a filled bar from an earlier use
    const std::u16string longText(200, u'x');
    const uint32_t colour[3] = {10, 20, 30};
    ASSERT_TRUE(InitSliderEntry(&entry, 64, -1, longText.c_str(), 7, PanelRgb{1, 2, 3}, 0, 0xF001, u"-3 dB", 1, colour,
                                2, &row, false, longText.c_str(), 0.5f, 0.75f));
    EXPECT_EQ(entry.kind, kEntrySlider);
    EXPECT_EQ(entry.flags, 2) << "initialising keeps the hover flag and clears flags 4 to 256";
    const auto& slider = std::get<PanelSliderPayload>(entry.payload);
    EXPECT_FLOAT_EQ(slider.value, 0.75f);
    EXPECT_FLOAT_EQ(slider.referenceValue, 0.5f);
    // The capacity counts the terminating zero, so the 200 units given are cut to 63 here and to
    // 127 for the tool tip.
    EXPECT_EQ(slider.label.size(), 63u) << "a label holds 64 units with its end";
    EXPECT_EQ(slider.toolTip.size(), 127u) << "a tool tip holds 128 units with its end";
    EXPECT_EQ(slider.valueText, u"-3 dB");
    EXPECT_EQ(slider.glyph, 0xF001);
    EXPECT_EQ(slider.glyphColour, kPanelLightBlue);
    EXPECT_EQ(slider.valueFont, 2u);
    EXPECT_EQ(slider.colour[2], 30u);
    EXPECT_EQ(slider.controllerColour, PanelRgb{}) << "no controller is assigned";
    EXPECT_EQ(slider.fittedWidth, 1u);
}

// Along a side of 700 points a settled panel takes 9 for the gap, 25 for its header and its
// content, and 9 points stay free at the end. One open panel therefore gets 700 - 43 = 657 points,
// from 34 to 691.
TEST_F(SidePanels, ContentHeightsFollowWeightsAndTheAnimation) {
    const int32_t side = 700;
    // One open settled panel: the whole side less 43.
    {
        AddLeftPanel(1, kPanelOpen, 210);
        std::vector<int32_t> contents, headers;
        LayOut(side, kNow, &contents, &headers);
        EXPECT_EQ(contents, (std::vector<int32_t>{side - 43}));
        EXPECT_EQ(headers, (std::vector<int32_t>{9}));
        FreePanels();
        ClearSlots();
    }
    // All collapsed: no content, headers every 34 points.
    {
        for (uint32_t id : {1, 11, 12}) AddLeftPanel(id, kPanelCollapsed, 420);
        std::vector<int32_t> contents, headers;
        LayOut(side, kNow, &contents, &headers);
        EXPECT_EQ(contents, (std::vector<int32_t>{0, 0, 0}));
        // Each collapsed panel advances the next header by its own 25 points and a 9-point gap: 9,
        // 43, 77.
        EXPECT_EQ(headers, (std::vector<int32_t>{9, 43, 77}));
        FreePanels();
        ClearSlots();
    }
    // Two open panels, the first opened 75 ms ago: it counts half its weight and gets half its share.
    {
        AddLeftPanel(1, kPanelOpen, 400);
        AddLeftPanel(11, kPanelOpen, 400);
        // Only the first panel is still opening. Its smaller weight also enlarges the share worked
        // out below, so the animation affects both panels' heights.
        GuiPanels[0].stateTime = kNow - 75;
        std::vector<int32_t> contents, headers;
        LayOut(side, kNow, &contents, &headers);
        const int32_t weights = 200 + 400 + 9;
        // The 68 is two headers of 25 with their 9-point gaps. 400 * 632 / 609 is about 415.1, so
        // the share is 415 and the half-opened panel shows 207.
        const int32_t share = static_cast<int32_t>(400.0 * (side - 68) / weights + 0.5);
        ASSERT_EQ(contents.size(), 2u);
        EXPECT_EQ(contents[0], share / 2) << "a panel half opened shows half its share";
        EXPECT_EQ(headers[1], 9 + 25 + share / 2 + 9);
        // The last open panel gets what is left rather than a rounded share, so the column ends
        // exactly at its margin: 700 - 241 - 43 = 416, and its content runs from 275 to 691.
        EXPECT_EQ(contents[1], side - (25 + share / 2 + 9) - 43) << "the last panel takes the rest";
    }
}

// On the top and bottom sides panels run horizontally, so the roles swap: the 25-point header size
// is a width, weights divide the 600 points of the inner rectangle, and the slot's width of 100 is
// a depth.
TEST_F(SidePanels, TopAndBottomPanelsFollowEachOtherFromTheLeft) {
    // Top slot 0 (100 points deep): an open panel, then a collapsed one; bottom slot 0: one open panel.
    // The panels run along the inner rectangle's width, 300 to 900.
    GuiPanels.resize(3);
    InitPanel(&GuiPanels[0], 1, kPanelSideTop, 0, kPanelOpen, 100, 420, 0);
    InitPanel(&GuiPanels[1], 11, kPanelSideTop, 0, kPanelCollapsed, 100, 420, 0);
    InitPanel(&GuiPanels[2], 12, kPanelSideBottom, 0, kPanelOpen, 100, 420, 0);
    for (GuiPanel& panel : GuiPanels) panel.stateTime = kLongAgo;
    PanelLayoutCursor cursor;
    BeginPanelLayout(&cursor, Rect32{0, 0, 700, 1200}, Rect32{0, 300, 700, 900}, 1200, kNow);
    std::vector<std::pair<Rect32, Rect32>> laid;
    Rect32 header{};
    Rect32 content{};
    while (NextPanelLayout(&cursor, &header, &content) != nullptr) laid.emplace_back(header, content);
    ASSERT_EQ(laid.size(), 3u);
    // The collapsed panel adds no weight, yet its header and gap are still in the 68. 420 * 532 /
    // 429 is about 520.8, so the share is 521, the first content runs from 334 to 843 and the
    // second header from 864 to 889.
    const int32_t share = static_cast<int32_t>(420.0 * (600 - 68) / (420 + 9) + 0.5);
    const auto same = [](const Rect32& a, const Rect32& b) {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    };
    EXPECT_TRUE(same(laid[0].first, Rect32{9, 309, 91, 334})) << "the first header is a strip at the left end";
    EXPECT_TRUE(same(laid[0].second, Rect32{9, 334, 91, 334 + share - 12})) << "its content follows to the right";
    EXPECT_TRUE(same(laid[1].first, Rect32{9, 309 + 25 + share + 9, 91, 309 + 25 + share + 9 + 25}))
        << "the next header follows after a 9-point gap";
    EXPECT_EQ(laid[1].second.right - laid[1].second.left, 0) << "a collapsed panel has no content";
    // The bottom slot fills the last 100 points, 600 to 700, and 9 are kept free on either side:
    // 609 to 691. Its panels start again from the left at 309, whatever the top slot holds.
    EXPECT_TRUE(same(laid[2].first, Rect32{609, 309, 691, 334})) << "a bottom panel sits against the bottom edge";
    EXPECT_TRUE(same(DockSlots[kPanelSideTop][0].handleRect, Rect32{91, 300, 100, 900}))
        << "the top slot's handle is at its lower edge";
}

// The slots 3, 0, 3 have a gap that the sort closes: 0 stays and 3 becomes 1. Within the shared
// slot, orders 5 and 2 become 1 and 0, so panel 12 comes before panel 1.
TEST_F(SidePanels, SortingRenumbersSlotsAndOrders) {
    for (uint32_t id : {1, 11, 12}) AddLeftPanel(id, kPanelOpen, 420);
    GuiPanels[0].slot = 3;
    GuiPanels[1].slot = 0;
    GuiPanels[2].slot = 3;
    GuiPanels[0].order = 5;
    GuiPanels[2].order = 2;
    SortPanels();
    const std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> expected = {{11, 0, 0}, {12, 1, 0}, {1, 1, 1}};
    for (size_t place = 0; place < expected.size(); ++place) {
        EXPECT_EQ(std::make_tuple(GuiPanels[place].id, GuiPanels[place].slot, GuiPanels[place].order), expected[place])
            << "place " << place;
    }
}

// A positive width is fixed, 0 takes the space left over, and a negative width takes a share of it
// in proportion. With 20 and 30 fixed, 264 of the 314 points remain: the first 0 gets them all and
// the second none, while -1 and -3 split them into 66 and 198.
TEST_F(SidePanels, EntriesShareTheRowAndAreCutAtItsEdge) {
    const struct {
        std::vector<int16_t> widths;
        std::vector<std::pair<int32_t, int32_t>> spans;  // left and right of each entry
    } cases[] = {
        // A 320-point row: insets 3 and 3, 314 inside.
        {{20, 0, 0, 30}, {{3, 23}, {23, 287}, {287, 287}, {287, 317}}},
        {{20, -1, -3, 30}, {{3, 23}, {23, 89}, {89, 287}, {287, 317}}},
        {{200, 200}, {{3, 203}, {203, 320}}},
        {{400, 10}, {{3, 320}, {320, 320}}},
    };
    for (const auto& row : cases) {
        PanelItem item;
        item.type = 7;
        item.rect = Rect32{0, 0, 23, 320};
        SetPanelEntryCount(item.entries, static_cast<uint32_t>(row.widths.size()));
        for (size_t index = 0; index < row.widths.size(); ++index) {
            InitSpacerEntry(&item.entries[index], row.widths[index], &item);
        }
        // Entries that are too wide are not shrunk to the inset at 317 but cut at the row's edge:
        // 203 + 200 would end at 403 and stops at 320. An entry starting beyond the edge ends up
        // empty at 320.
        LayoutRowEntries(&item);
        for (size_t index = 0; index < row.spans.size(); ++index) {
            EXPECT_EQ(std::make_pair(item.entries[index].rect.left, item.entries[index].rect.right), row.spans[index])
                << "entry " << index << " of a row with " << row.widths.size() << " entries";
        }
    }
}

// RefreshPanels(1) asks for a full refresh and RefreshPanels(2) is the timer's tick. While
// PanelsBusy is set both return false, but the full one leaves PanelsRefreshPending at 1, so the
// request is not lost and the first free tick carries it out.
TEST_F(SidePanels, AFullRefreshWhileBusyWaitsForTheNextTick) {
    ASSERT_TRUE(CreatePanels());
    MainViewRect = Rect32{0, 0, 700, 1200};
    PanelsBusy = 1;
    EXPECT_FALSE(RefreshPanels(1)) << "a refresh while another runs must not run";
    EXPECT_EQ(PanelsRefreshPending.load(), 1) << "the refresh should stay asked for";
    EXPECT_FALSE(RefreshPanels(2)) << "the timer's tick must not run while busy";
    PanelsBusy = 0;
    EXPECT_TRUE(RefreshPanels(2));
    EXPECT_EQ(PanelsRefreshPending.load(), 0) << "the next tick should have served the refresh";
    EXPECT_EQ(GetPanelById(1)->headerRect.top, kMenuBarHeight + 9) << "the refresh should have laid the panels out";
    EXPECT_GT(GetPanelById(1)->contentRect.bottom, GetPanelById(1)->contentRect.top);
    // The left column is 240 points wide: the keyboard strip begins 4 points right of it and 4 inside.
    EXPECT_EQ(KeyboardStripRect.left, 248) << "the keyboard strip should follow the left panels";
    EXPECT_EQ(GetPanelById(1)->headerRect.left, 8) << "the left column begins 9 points in from the area's edge";
    EXPECT_LT(GetPanelById(1)->headerRect.right, KeyboardStripRect.left) << "a panel reaches into the editing area";
    // The editor's scroll bars are laid out again in the area the panels leave.
    const Rect32 savedBounds = StoredViewBounds;
    // The scroll bars are laid out from StoredViewBounds, so it is given the same view before a
    // second full refresh. TearDown does not reset this global, hence the copy saved above.
    StoredViewBounds = MainViewRect;
    ASSERT_TRUE(RefreshPanels(1));
    const Rect32 inside = ViewRectInsidePanels(MainViewRect);
    EXPECT_GE(TimeScrollBarRect.left, inside.left) << "the time scroll bar runs under the left panels";
    EXPECT_LE(TimeScrollBarRect.right, inside.right) << "the time scroll bar runs under the right panels";
    EXPECT_LE(PitchScrollBarRect.right, inside.right) << "the pitch scroll bar lies under the right panels";
    StoredViewBounds = savedBounds;
}

// The base is 27 points. The keyboard strip adds 30, or 52 in unpitched mode, and each slot with
// an open or collapsed panel adds its width times the side's scale. Two slots at half scale give
// 57 + 120 + 120 = 297, the same as one at full width.
TEST_F(SidePanels, TheMainAreaBeginsRightOfTheShownLeftPanels) {
    const struct {
        const char* what;
        uint8_t keyboard;
        uint32_t mode;
        float scroll;
        bool withScroll;
        std::vector<std::pair<uint32_t, uint32_t>> leftPanels;  // slot and state
        float scale;
        int32_t left;
    } cases[] = {
        {"no panel, no keyboard", 0, kEditModeMoveResize, 0.0f, false, {}, 1.0f, 27},
        {"the keyboard strip", 1, kEditModeMoveResize, 0.0f, false, {}, 1.0f, 57},
        {"the unpitched strip", 1, kEditModeUnpitched, 0.0f, false, {}, 1.0f, 79},
        {"the scroll left out", 1, kEditModeMoveResize, 100.5f, false, {}, 1.0f, 57},
        {"time 0 scrolled away", 1, kEditModeMoveResize, 100.5f, true, {}, 1.0f, -43},
        {"an open left panel", 1, kEditModeMoveResize, 0.0f, false, {{0, kPanelOpen}}, 1.0f, 297},
        {"a collapsed left panel", 1, kEditModeMoveResize, 0.0f, false, {{0, kPanelCollapsed}}, 1.0f, 297},
        {"a hidden left panel", 1, kEditModeMoveResize, 0.0f, false, {{0, kPanelClosed}}, 1.0f, 57},
        {"two slots", 1, kEditModeMoveResize, 0.0f, false, {{0, kPanelOpen}, {1, kPanelOpen}}, 1.0f, 537},
        {"two slots at half width", 1, kEditModeMoveResize, 0.0f, false, {{0, kPanelOpen}, {1, kPanelOpen}}, 0.5f, 297},
    };
    for (const auto& c : cases) {
        // The cases share one set of globals, so each starts with no panels and cleared slots;
        // otherwise the columns of the case before would add to its result.
        FreePanels();
        ClearSlots();
        for (const auto& [slot, state] : c.leftPanels) {
            GuiPanels.emplace_back();
            InitPanel(&GuiPanels.back(), 11, kPanelSideLeft, slot, state, 240, 420, 0);
        }
        ShowKeyboard = c.keyboard;
        EditMode = c.mode;
        ViewScrollX = c.scroll;
        PanelWidthScale[kPanelSideLeft] = c.scale;
        // A scroll of 100.5 counts only when asked for, and the result is a whole number: 57 -
        // 100.5 gives -43. A negative left edge is valid and means the start lies outside the
        // view.
        EXPECT_EQ(MainAreaLeft(c.withScroll), c.left) << c.what;
    }
    // The area the panels leave free: below the menu bar (26 points) and the docked script-window strip
    // less 2, 4 points inside the view's sides, then each side's shown columns and 4.
    FreePanels();
    ClearSlots();
    GuiPanels.resize(3);
    InitPanel(&GuiPanels[0], 1, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
    InitPanel(&GuiPanels[1], 3, kPanelSideRight, 0, kPanelCollapsed, 200, 420, 0);
    InitPanel(&GuiPanels[2], 13, kPanelSideRight, 1, kPanelClosed, 240, 420, 0);
    PanelWidthScale[kPanelSideLeft] = PanelWidthScale[kPanelSideRight] = 1.0f;
    const Rect32 inside = ViewRectInsidePanels(Rect32{0, 0, 700, 1200});
    EXPECT_EQ(inside.left, 248) << "the left column and 4 points on either side";
    // Slot 0's 200 points and 4 more are taken off the right side, which gives 992. Slot 1 holds
    // only a closed panel, so its 240 points stay in the editing area.
    EXPECT_EQ(inside.right, 1200 - 4 - 204) << "a hidden panel's slot must leave no column";
    EXPECT_EQ(inside.top, 26 - 2) << "the panels' area starts under the menu bar";
    EXPECT_EQ(inside.bottom, 700) << "the editor's bottom bars take no height of the panels' area";
    const uint32_t strip = DockAreaHeight;
    DockAreaHeight = 30;
    EXPECT_EQ(ViewRectInsidePanels(Rect32{0, 0, 700, 1200}).top, 26 + 30 - 2)
        << "a strip of docked script windows pushes the area further down";
    DockAreaHeight = strip;
}

// Unlike a refresh while busy, this one returns true although it only leaves the request pending,
// so a caller cannot take true to mean that the panels are already laid out.
TEST_F(SidePanels, AFullRefreshUnderTheDocumentsLockWaitsForTheNextTick) {
    ASSERT_TRUE(CreatePanels());
    MainViewRect = Rect32{0, 0, 700, 1200};
    // Clearing the rectangle gives the test a mark: a top of 0 after the call shows that no layout
    // ran, since a layout would set it below the menu bar.
    GetPanelById(1)->headerRect = Rect32{};
    // A project read asks for the refresh while it holds the documents lock, which ranks after the
    // side-panel mutex: taking that mutex there would break the lock order.
    ASSERT_EQ(WaitForMutex(&DocumentsMutex, kWaitForever), 0);
    EXPECT_TRUE(RefreshPanels(1));
    EXPECT_FALSE(MutexHeldByThisThread(&SidePanelsMutex)) << "the refresh must not keep the side-panel mutex";
    ReleaseMutex(&DocumentsMutex);
    EXPECT_EQ(PanelsRefreshPending.load(), 1) << "the refresh should wait for the next tick";
    EXPECT_EQ(GetPanelById(1)->headerRect.top, 0) << "nothing should be laid out under the documents lock";
    // The documents lock has been released by now, so the tick may take the side-panel mutex
    // first, in the required order, and do the waiting layout.
    EXPECT_TRUE(RefreshPanels(2));
    EXPECT_EQ(GetPanelById(1)->headerRect.top, kMenuBarHeight + 9) << "the next tick should lay the panels out";
}

}  // namespace
