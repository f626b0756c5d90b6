// The side panels' shapes in the vertex batch: an open panel's header, content background and the
// backgrounds of selected and coloured rows only; a collapsed panel's header alone; a hidden panel and
// rows scrolled above the content draw nothing; an open row whose children run past the content still
// draws; the black column behind a slot that shows a panel. The texture pass's icons, cells and slider
// cells; a dragged panel drawn at the pointer with only its content background left in place; a dragged
// row staying under the pointer while its panel scrolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/frame_steps.h"
#include "audio_io/input_layers/learn_slider_entries.h"
#include "gui/gui_panels.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/panel_colours.h"
#include "gui/toolkit/panel_area.h"
#include "gui/side_panel_drawing.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/skin_textures.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"

namespace {

bool SameRect(const Rect32& a, const Rect32& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class SidePanelDrawing : public testing::Test {
protected:
    void SetUp() override {
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        PanelWidthScale[kPanelSideLeft] = 1.0f;
        // A Layers panel on the left laid out by hand: header 9..34, content 34..300; rows of 23 points.
        GuiPanels.resize(1);
        GuiPanel& panel = GuiPanels[0];
        InitPanel(&panel, 11, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        panel.stateTime = 0;
        panel.headerRect = Rect32{9, 8, 34, 230};
        panel.contentRect = Rect32{34, 8, 300, 218};
        SetPanelItemCount(&panel, 3);
        const int32_t tops[3] = {11, 34, 57};  // the first row scrolled above the content
        for (int i = 0; i < 3; ++i) {
            panel.rows[i].id = static_cast<uint64_t>(i + 1);
            panel.rows[i].type = 2;
            panel.rows[i].rect = Rect32{tops[i], 8, tops[i] + 23, 218};
        }
        panel.rows[0].flags = kRowSelected;
        panel.rows[2].flags = kRowSelected;
        panel.rows[2].selectedColour = PanelRgb{200, 100, 50};
    }
    void TearDown() override {
        PanelDrag.reset();
        FreePanels();
        GuiVertexBatch.reset();
    }

    static std::vector<GuiVertex> Shapes() {
        FrameState frame{};
        DrawSidePanels(frame, 1);
        return std::vector<GuiVertex>(GuiVertexBatch.get(), GuiVertexBatch.get() + frame.vertexCount);
    }
    // Whether any vertex of the colour (any alpha when alpha is -1) lies with its y in [top, bottom].
    static bool Drawn(const std::vector<GuiVertex>& vertices, PanelRgb colour, int alpha, float top, float bottom) {
        return std::any_of(vertices.begin(), vertices.end(), [&](const GuiVertex& v) {
            return v.red == colour.r && v.green == colour.g && v.blue == colour.b &&
                   (alpha < 0 || v.alpha == alpha) && v.y >= top && v.y <= bottom;
        });
    }
    static float Lowest(const std::vector<GuiVertex>& vertices) {
        float lowest = 0.0f;
        for (const GuiVertex& v : vertices) lowest = std::max(lowest, v.y);
        return lowest;
    }
};

TEST_F(SidePanelDrawing, AnOpenPanelDrawsItsHeaderContentAndMarkedRows) {
    const GuiPanel& panel = GuiPanels[0];
    const std::vector<GuiVertex> shapes = Shapes();
    EXPECT_TRUE(Drawn(shapes, panel.colour, 255, 9, 31)) << "the header should start in the panel's colour";
    EXPECT_TRUE(Drawn(shapes, ScaleColour(panel.colour, 0.1f), 255, 34, 34))
        << "the content should fill from a dark shade of the panel's colour";
    EXPECT_TRUE(Drawn(shapes, PanelRgb{200, 100, 50}, 0x7F, 57, 80)) << "a selected row should be filled";
    EXPECT_FALSE(Drawn(shapes, kPanelLightBlue, 0x7F, 0, 400)) << "the row above the content must not be drawn";
    // The row between has neither a colour nor a selection: nothing half-transparent lies over it.
    EXPECT_FALSE(std::any_of(shapes.begin(), shapes.end(), [](const GuiVertex& v) {
        return v.alpha == 0x7F && v.y > 35 && v.y < 56;
    })) << "a plain row has no background";
}

TEST_F(SidePanelDrawing, AnOpenRowWhoseChildrenRunPastTheContentIsStillDrawn) {
    PanelItem& row = GuiPanels[0].rows[2];
    ASSERT_TRUE(SetPanelChildCount(&row, 20));
    for (int k = 0; k < 20; ++k) row.children[k].rect = Rect32{80 + 23 * k, 8, 103 + 23 * k, 218};
    row.rect.bottom = row.children.back().rect.bottom;  // the layout spans an open row over its children
    EXPECT_TRUE(Drawn(Shapes(), PanelRgb{200, 100, 50}, 0x7F, 57, 80)) << "the open row itself lies in the content";
}

TEST_F(SidePanelDrawing, CollapsedAndHiddenPanelsDrawLess) {
    GuiPanels[0].state = kPanelCollapsed;
    const std::vector<GuiVertex> collapsed = Shapes();
    ASSERT_FALSE(collapsed.empty()) << "a collapsed panel still shows its header";
    EXPECT_LE(Lowest(collapsed), 31.0f) << "a collapsed panel draws nothing below its header";
    GuiPanels[0].state = kPanelClosed;
    EXPECT_TRUE(Shapes().empty()) << "a hidden panel draws nothing";
}

TEST_F(SidePanelDrawing, ASlotThatShowsAPanelHasABlackColumn) {
    DockSlots[kPanelSideLeft][0].handleRect = Rect32{0, 230, 700, 239};
    const std::vector<GuiVertex> shapes = Shapes();
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const GuiVertex& v) {
        return v.red == 0 && v.green == 0 && v.blue == 0 && v.alpha == 255 && v.x == -1.0f && v.y == 700.0f;
    })) << "the column should reach from the handle's right edge back over the slot's width";
    GuiPanels[0].state = kPanelClosed;
    EXPECT_TRUE(Shapes().empty()) << "a slot without a shown panel has no column";
}

// The texture pass: an icon's theme texture while its row is not hovered, an Inputs cell's texture at
// half alpha while disabled or once its time stamp is 1000 ms old, a slider's texture in its left cell.
TEST_F(SidePanelDrawing, TheTexturePassDrawsIconsCellsAndSliderCells) {
    uint32_t* louder = SkinTextureSlot("MakeLouder.png");
    uint32_t* stereo = SkinTextureSlot("StereoPosition.png");
    ASSERT_NE(louder, nullptr);
    ASSERT_NE(stereo, nullptr);
    const uint32_t savedLouder = *louder;
    const uint32_t savedStereo = *stereo;
    *louder = 501;
    *stereo = 502;
    GuiPanel& panel = GuiPanels[0];
    panel.flags |= kPanelPointerOverContent;  // no fading while the pointer is over the panel
    PanelItem& row = panel.rows[1];
    row.flags = 0;
    row.entries.resize(3);
    ASSERT_TRUE(InitHeaderEntry(&row.entries[0], 40, &row, nullptr, 1, 20, 0));
    ASSERT_TRUE(InitCellEntry(&row.entries[1], 50, 2, &row, 0));
    const uint32_t white[3] = {0, 0, 0};
    ASSERT_TRUE(InitSliderEntry(&row.entries[2], 62, 100, u"Level", 0, kPanelWhite, 777, 0, u"", 0, white, 0, &row,
                                false, u"", 0.5f, 0.5f));
    row.entries[0].rect = Rect32{34, 8, 57, 28};
    row.entries[1].rect = Rect32{34, 28, 57, 51};
    row.entries[2].rect = Rect32{34, 51, 57, 151};
    const uint32_t now = GetTickCount();
    struct Case {
        const char* what;
        uint16_t rowFlags;
        uint16_t cellFlags;
        uint32_t cellStamp;
        std::vector<PanelTextureDraw> draws;
    };
    const Case cases[] = {
        {"all three at full alpha", 0, 0, 0,
         {{501, Rect32{34, 8, 57, 28}, 255}, {502, Rect32{34, 28, 57, 51}, 255}, {777, Rect32{34, 51, 57, 74}, 255}}},
        {"a hovered row shows the icon's glyph instead", kRowPointerOver, 0, 0,
         {{502, Rect32{34, 28, 57, 51}, 255}, {777, Rect32{34, 51, 57, 74}, 255}}},
        {"a disabled cell is dimmed", 0, 4, 0,
         {{501, Rect32{34, 8, 57, 28}, 255}, {502, Rect32{34, 28, 57, 51}, 128}, {777, Rect32{34, 51, 57, 74}, 255}}},
        {"a cell stamped 2 s ago is dimmed", 0, 0, now - 2000,
         {{501, Rect32{34, 8, 57, 28}, 255}, {502, Rect32{34, 28, 57, 51}, 128}, {777, Rect32{34, 51, 57, 74}, 255}}},
        {"a cell stamped just now is not", 0, 0, now,
         {{501, Rect32{34, 8, 57, 28}, 255}, {502, Rect32{34, 28, 57, 51}, 255}, {777, Rect32{34, 51, 57, 74}, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row.flags = c.rowFlags;
        row.entries[1].flags = c.cellFlags;
        std::get<PanelCellPayload>(row.entries[1].payload).b = c.cellStamp;
        const std::vector<PanelTextureDraw> draws = PanelTextureDraws();
        ASSERT_EQ(draws.size(), c.draws.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].texture, c.draws[i].texture) << "draw " << i;
            EXPECT_TRUE(SameRect(draws[i].rect, c.draws[i].rect)) << "draw " << i;
            EXPECT_EQ(draws[i].alpha, c.draws[i].alpha) << "draw " << i;
        }
    }
    *louder = savedLouder;
    *stereo = savedStereo;
}

// A dragged panel leaves only its content's background in place and is drawn whole at the pointer's
// offset from the drag's start, its textures too.
TEST_F(SidePanelDrawing, ADraggedPanelIsDrawnAtThePointer) {
    GuiPanel& panel = GuiPanels[0];
    PanelItem& row = panel.rows[1];
    row.entries.resize(1);
    const uint32_t white[3] = {0, 0, 0};
    ASSERT_TRUE(InitSliderEntry(&row.entries[0], 62, 100, u"Level", 0, kPanelWhite, 777, 0, u"", 0, white, 0, &row,
                                false, u"", 0.0f, 0.0f));
    row.entries[0].rect = Rect32{34, 8, 57, 108};
    PanelDrag = std::make_unique<PanelDragRecord>();
    PanelDrag->kind = kPanelDragPanel;
    PanelDrag->panelSerial = panel.serial;
    PanelDrag->moved = true;
    PanelDrag->startX = 20;
    PanelDrag->startY = 20;
    PanelDrag->previousX = 120;
    PanelDrag->previousY = 420;
    const std::vector<GuiVertex> shapes = Shapes();
    EXPECT_FALSE(Drawn(shapes, panel.colour, 255, 9, 31)) << "the header must not stay in place";
    EXPECT_TRUE(Drawn(shapes, panel.colour, 255, 409, 431)) << "the header should follow the pointer";
    EXPECT_TRUE(Drawn(shapes, ScaleColour(panel.colour, 0.1f), 255, 34, 34))
        << "the content's background should stay in place";
    EXPECT_TRUE(Drawn(shapes, ScaleColour(panel.colour, 0.1f), 255, 434, 434))
        << "the content's background should come along too";
    const std::vector<PanelTextureDraw> draws = PanelTextureDraws();
    ASSERT_EQ(draws.size(), 1u) << "the slider's texture is drawn once, at the pointer";
    EXPECT_TRUE(SameRect(draws[0].rect, Rect32{434, 108, 457, 131})) << "its left cell, moved by the drag";

    PanelDrag->moved = false;
    EXPECT_TRUE(Drawn(Shapes(), panel.colour, 255, 9, 31)) << "a press that has not moved yet drags nothing";
}

// The dragged row's copy stays under the pointer when its panel scrolls under it during the drag.
TEST_F(SidePanelDrawing, ADraggedRowStaysUnderThePointerWhileItsPanelScrolls) {
    GuiPanel& panel = GuiPanels[0];
    PanelDrag = std::make_unique<PanelDragRecord>();
    PanelDrag->kind = kPanelDragRow;
    PanelDrag->panelSerial = panel.serial;
    PanelDrag->rowId = 2;  // the plain row at 34..57
    PanelDrag->moved = true;
    PanelDrag->startTime = 1234;
    PanelDrag->previousY = 40;
    EXPECT_TRUE(Drawn(Shapes(), kPanelLightBlue, 0x7F, 74, 97)) << "the copy should be 40 points below the row";
    for (PanelItem& row : panel.rows) {
        row.rect.top -= 23;
        row.rect.bottom -= 23;
    }
    const std::vector<GuiVertex> scrolled = Shapes();
    EXPECT_TRUE(Drawn(scrolled, kPanelLightBlue, 0x7F, 74, 97)) << "the copy should not move with the panel";
    EXPECT_FALSE(Drawn(scrolled, kPanelLightBlue, 0x7F, 51, 73)) << "the copy must not follow the scrolled row";
}

// Which sliders a collapsed row's expander speaks for, as a table: set ones (apart from their reference
// or marked set), the row's own and its children's (not under a Layers row), a header all the panel's.
TEST_F(SidePanelDrawing, ACollapsedExpanderMixesTheColoursOfTheSetSlidersItHides) {
    const auto slider = [](PanelItem* row, uint32_t r, uint32_t g, uint32_t b, float value, uint32_t marker) {
        row->entries.emplace_back();
        const uint32_t colour[3] = {r, g, b};
        ASSERT_TRUE(InitSliderEntry(&row->entries.back(), 62, 50, u"", 0, kPanelWhite, 0, 0, u"", 0, colour, 0, row,
                                    false, u"", 0.0f, value));
        std::get<PanelSliderPayload>(row->entries.back().payload).setMarker = marker;
    };
    struct Case {
        const char* what;
        uint32_t rowType;
        bool withChild;
        bool header;
        bool expected;
        PanelRgb colour;
    };
    const Case cases[] = {
        {"a set slider and an unset one: the set one's colour", 2, false, false, true, {200, 0, 0}},
        {"with a child's set slider: the mean of both", 2, true, false, true, {100, 0, 50}},
        {"a Layers row leaves its children out", 7, true, false, true, {200, 0, 0}},
        {"a header speaks for every row of the panel", 2, true, true, true, {100, 0, 50}},
    };
    GuiPanel& panel = GuiPanels[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPanelItemCount(&panel, 1);
        PanelItem& row = panel.rows[0];
        row.type = c.rowType;
        slider(&row, 200, 0, 0, 1.0f, 0);
        slider(&row, 0, 200, 0, 0.0f, 0);
        if (c.withChild) {
            SetPanelChildCount(&row, 1);
            row.children[0].parent = &row;
            slider(&row.children[0], 0, 0, 100, 0.0f, 1);  // marked set at its reference
        }
        PanelRgb colour{};
        EXPECT_EQ(PanelSetSlidersColour(panel, c.header ? panel.header : row, &colour), c.expected);
        EXPECT_EQ(colour, c.colour);
    }
    SetPanelItemCount(&panel, 1);
    PanelRgb colour{};
    EXPECT_FALSE(PanelSetSlidersColour(panel, panel.rows[0], &colour)) << "a row without sliders hides none";
}

// A Sound family panel's scroll hints name the nearest rows with set sliders above and below its visible
// part; other panels keep none.
TEST_F(SidePanelDrawing, ScrollHintsNameTheNearestRowsWithSetSlidersOutOfView) {
    GuiPanel& panel = GuiPanels[0];
    panel.id = 3;  // the Pitch panel
    panel.contentRect = Rect32{100, 8, 200, 218};
    const int32_t tops[] = {30, 60, 120, 210, 240, 270};
    const bool set[] = {true, true, true, false, true, true};
    SetPanelItemCount(&panel, 6);
    for (int i = 0; i < 6; ++i) {
        PanelItem& row = panel.rows[i];
        row.id = static_cast<uint64_t>(10 + i);
        row.type = 5;
        row.rect = Rect32{tops[i], 8, tops[i] + 23, 218};
        row.entries.emplace_back();
        const uint32_t colour[3] = {0, 0, 0};
        ASSERT_TRUE(InitSliderEntry(&row.entries.back(), 62, 50, u"", 0, kPanelWhite, 0, 0, u"", 0, colour, 0, &row,
                                    false, u"", 0.0f, set[i] ? 1.0f : 0.0f));
    }
    UpdatePanelScrollHints(&panel);
    EXPECT_EQ(panel.scrollHints[0].rowId, 11u) << "the nearer of the two set rows above the view";
    EXPECT_EQ(panel.scrollHints[1].rowId, 14u) << "the first set row below the view, past an unset one";
    panel.id = 11;
    UpdatePanelScrollHints(&panel);
    EXPECT_EQ(panel.scrollHints[0].rowId, UINT64_MAX) << "the Layers panel keeps no hints";
    EXPECT_EQ(panel.scrollHints[1].rowId, UINT64_MAX);
}

}  // namespace
