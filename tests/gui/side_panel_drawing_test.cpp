// The side panels' shapes in the vertex batch: an open panel's header, content background and the
// backgrounds of selected and coloured rows only; a collapsed panel's header alone; a hidden panel and
// rows scrolled above the content draw nothing; an open row whose children run past the content still
// draws; the black column behind a slot that shows a panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/frame_steps.h"
#include "gui/gui_panels.h"
#include "gui/gui_vertex_batch.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_drawing.h"
#include "platform/backing_scale.h"

namespace {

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
            panel.rows[i].type = 2;
            panel.rows[i].rect = Rect32{tops[i], 8, tops[i] + 23, 218};
        }
        panel.rows[0].flags = kRowSelected;
        panel.rows[2].flags = kRowSelected;
        panel.rows[2].selectedColour = PanelRgb{200, 100, 50};
    }
    void TearDown() override {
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

}  // namespace
