// The docked side panels' share of the main view (see panel_area.h). Main task.
#include "gui/toolkit/panel_area.h"

#include <algorithm>

#include "gui/toolkit/menu_bar_geometry.h"
#include "gui/toolkit/script_dock_strip.h"

float PanelWidthScale[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

bool PanelShown(const GuiPanel& panel) {
    return (panel.state == kPanelCollapsed || panel.state == kPanelOpen) && (panel.flags & kPanelSuppressed) == 0;
}

// Searches the panel table, not the docking slots, so a slot that has a width but no shown panel
// answers false.
bool SlotShowsPanel(uint32_t side, uint32_t slot) {
    return std::any_of(GuiPanels.begin(), GuiPanels.end(), [&](const GuiPanel& panel) {
        return panel.side == side && panel.slot == slot && PanelShown(panel);
    });
}

// Adds up all left and right slot widths, whether or not a panel shows in them. A window of 1200
// allows 800: widths of 1000 give 0.8, widths of 500 give 1.0. A sum of 0 gives 1.0 and avoids
// dividing by zero.
float SetPanelWidthScale(int32_t windowWidth) {
    uint64_t widths = 0;
    for (uint32_t side : {kPanelSideLeft, kPanelSideRight}) {
        for (const DockSlot& slot : DockSlots[side]) widths += slot.width;
    }
    const int32_t allowed = 2 * windowWidth / 3;
    const float scale = widths == 0 ? 1.0f : std::min(1.0f, static_cast<float>(allowed) / static_cast<float>(widths));
    PanelWidthScale[kPanelSideLeft] = scale;
    PanelWidthScale[kPanelSideRight] = scale;
    return scale;
}

int32_t PanelsTop() { return kMenuBarHeight; }

int32_t EditorBottomBarsHeight() { return 0; }

Rect32 ViewRectInsidePanels(const Rect32& rectangle) {
    Rect32 inside = rectangle;
    inside.top += PanelsTop() + static_cast<int32_t>(DockAreaHeight) - 2;
    inside.bottom -= EditorBottomBarsHeight();
    inside.left += 4;
    inside.right -= 4;
    for (uint32_t side = 1; side <= 4; ++side) {
        const float sideScale = side <= 2 ? PanelWidthScale[side] : 1.0f;
        int32_t total = 0;
        for (uint32_t slot = 0; slot < 8; ++slot) {
            if (SlotShowsPanel(side, slot)) {
                // The fraction is dropped after each slot, not once at the end: at scale 0.8 two
                // slots of 201 give 160, then 320, where scaling their sum would give 321.
                total = static_cast<int32_t>(sideScale * static_cast<float>(DockSlots[side][slot].width) + total);
            }
        }
        // The 4 extra points are added once per side, however many of its slots show a panel.
        if (total != 0) total += 4;
        if (side == kPanelSideLeft) inside.left += total;
        if (side == kPanelSideRight) inside.right -= total;
        if (side == kPanelSideTop) inside.top += total;
        if (side == kPanelSideBottom) inside.bottom -= total;
    }
    return inside;
}
