// Docking panels and sizing their slots with the pointer: a panel dropped as the only member of its slot
// removes the emptied slot and the side's later slots move down; a panel dropped beside a slot makes a
// new one and opens; a divider drag never leaves either neighbour less than 92 points of content and
// moves nothing in a slot no longer than its headers; a slot's width stops at 30 points and at the room
// two thirds of the window leave beside the other slots.
#include <gtest/gtest.h>

#include "editor/drag/drag_action.h"
#include "gui/gui_panels.h"
#include "gui/panel_docking.h"
#include "gui/toolkit/panel_area.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/view_rects.h"

namespace {

class PanelDocking : public testing::Test {
protected:
    void SetUp() override {
        FreePanels();
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        savedView_ = MainViewRect;
        MainViewRect = Rect32{0, 0, 800, 1200};
        PanelWidthScale[kPanelSideLeft] = PanelWidthScale[kPanelSideRight] = 1.0f;
        // Two panels stacked in the left slot 0, one alone in left slot 1 (narrower), one collapsed on the
        // right.
        GuiPanels.resize(4);
        InitPanel(&GuiPanels[0], 12, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        InitPanel(&GuiPanels[1], 12, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        InitPanel(&GuiPanels[2], 12, kPanelSideLeft, 1, kPanelOpen, 200, 420, 0);
        InitPanel(&GuiPanels[3], 12, kPanelSideRight, 0, kPanelCollapsed, 240, 420, 0);
        for (GuiPanel& panel : GuiPanels) panel.stateTime = 0;
    }
    void TearDown() override {
        EndPanelDrag(true);
        DragAction = kDragNone;
        FreePanels();
        MainViewRect = savedView_;
    }
    static GuiPanel* BySerial(uint64_t serial) { return PanelFind(serial); }
    // A size drag of the side's slot (position kDockSlotTop: its width) started at (0, 0).
    static PanelDragRecord& SizeDrag(uint8_t slot, uint8_t position, float start) {
        BeginPanelDrag(kPanelDragSize, 0, 0, start, 0, UINT64_MAX, UINT64_MAX, nullptr, 0);
        PanelDrag->dockSide = kPanelSideLeft;
        PanelDrag->dockSlot = slot;
        PanelDrag->dockPosition = position;
        return *PanelDrag;
    }

private:
    Rect32 savedView_{};
};

TEST_F(PanelDocking, TheOnlyPanelOfASlotDroppedElsewhereRemovesItsSlot) {
    const uint64_t lone = GuiPanels[2].serial;
    const uint64_t first = GuiPanels[0].serial;
    DropPanel(BySerial(lone), kPanelSideLeft, 0, kDockSlotTop);
    GuiPanel* moved = BySerial(lone);
    EXPECT_EQ(moved->slot, 0) << "the panel goes into slot 0";
    EXPECT_EQ(moved->order, 0) << "dropped at the top it comes first";
    EXPECT_EQ(BySerial(first)->order, 1) << "the slot's other panels move down one place";
    EXPECT_EQ(DockSlots[kPanelSideLeft][1].width, 0u) << "the emptied slot is removed";
    EXPECT_EQ(DockSlots[kPanelSideLeft][0].width, 240u) << "the target slot keeps its width";
}

TEST_F(PanelDocking, APanelDroppedBesideASlotMakesANewSlotAndOpens) {
    const uint64_t collapsed = GuiPanels[3].serial;
    const uint64_t lone = GuiPanels[2].serial;
    DropPanel(BySerial(collapsed), kPanelSideLeft, 1, kDockNewSlot);
    GuiPanel* moved = BySerial(collapsed);
    EXPECT_EQ(moved->side, kPanelSideLeft);
    EXPECT_EQ(moved->slot, 1) << "the new slot takes the place asked for";
    EXPECT_EQ(moved->state, kPanelOpen) << "a collapsed panel dropped into a new slot opens";
    EXPECT_EQ(BySerial(lone)->slot, 2) << "the slot that was there moves one place out";
    EXPECT_EQ(DockSlots[kPanelSideLeft][2].width, 200u) << "the moved slot keeps its width";
    EXPECT_EQ(DockSlots[kPanelSideRight][0].width, 0u) << "the right side's emptied slot is removed";
    EXPECT_GE(DockSlots[kPanelSideLeft][1].width, 30u);
}

TEST_F(PanelDocking, ADividerDragKeepsBothNeighboursAtLeast92PointsOfContent) {
    // W = 420 + 420 + 9; the room is 800 less 25 per visible panel.
    const float least = 92.0f * 849.0f / 750.0f;
    PanelDragRecord& up = SizeDrag(0, 0, GuiPanels[0].weight);
    TrackSizeDrag(up, 0, -5000);
    EXPECT_NEAR(GuiPanels[0].weight, least, 0.01f) << "the panel above keeps its shortest content";
    EXPECT_NEAR(GuiPanels[1].weight, 840.0f - least, 0.01f) << "the weight moves to the panel below";
    up.previousY = -5000;
    TrackSizeDrag(up, 0, 5000);
    EXPECT_NEAR(GuiPanels[1].weight, least, 0.5f) << "the panel below keeps its shortest content";

    MainViewRect = Rect32{0, 0, 50, 1200};
    const float above = GuiPanels[0].weight;
    up.previousY = 0;
    TrackSizeDrag(up, 0, 30);
    EXPECT_EQ(GuiPanels[0].weight, above) << "a slot no longer than its headers shares nothing out";
}

TEST_F(PanelDocking, ASlotsWidthStopsAt30PointsAndAtTheRoomBesideTheOtherSlots) {
    PanelDragRecord& drag = SizeDrag(0, kDockSlotTop, 240.0f);
    TrackSizeDrag(drag, -1000, 0);
    EXPECT_EQ(DockSlots[kPanelSideLeft][0].width, 30u) << "a slot is never narrower than 30 points";
    TrackSizeDrag(drag, 5000, 0);
    // Two thirds of 1200 less the other shown slots: 200 on the left, the collapsed panel's 240 on the right.
    EXPECT_EQ(DockSlots[kPanelSideLeft][0].width, 800u - 200u - 240u) << "a slot stops at the room left";
}

}  // namespace
