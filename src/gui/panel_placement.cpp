// The side panels' placement in the status file (see panel_placement.h). Main task.
#include "gui/panel_placement.h"

#include <algorithm>
#include <cmath>

#include "editor/side_panels.h"
#include "gui/gui_panels.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "platform/mutex.h"

namespace {

// The file numbers the four docking sides from 0; the panel table from 1 (kPanelSideLeft).
constexpr uint32_t kFirstSide = kPanelSideLeft;
// The narrowest a slot holding panels is made (a size drag keeps the same limit).
constexpr uint32_t kMinimumSlotWidth = 30;

bool StoredPlaceInRange(const StatusPanelPlacement& stored) {
    return stored.shown <= kPanelOpen && stored.dockArea < kStatusDockAreas && stored.slot < kStatusDockSlots &&
           std::isfinite(stored.size) && stored.size > 0.0f;
}

}  // namespace

void GatherPanelPlacement(SessionStatusValues* values) {
    if (values == nullptr || !MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    if (!GuiPanels.empty()) {
        values->panels.clear();
        for (const GuiPanel& panel : GuiPanels) {
            if (panel.side < kFirstSide || panel.side >= kFirstSide + kStatusDockAreas) continue;
            StatusPanelPlacement stored{};
            stored.panelId = static_cast<uint8_t>(panel.id);
            stored.shown = static_cast<uint8_t>(panel.state);
            stored.dockArea = static_cast<uint8_t>(panel.side - kFirstSide);
            stored.slot = panel.slot;
            stored.order = panel.order;
            stored.extra = panel.placed;
            stored.size = panel.weight;
            values->panels.push_back(stored);
        }
        for (int area = 0; area < kStatusDockAreas; ++area) {
            for (int slot = 0; slot < kStatusDockSlots; ++slot) {
                const DockSlot& dock = DockSlots[area + kFirstSide][slot];
                values->dockSlots[area][slot] = StatusDockSlot{static_cast<int32_t>(dock.width), dock.placedCount};
            }
        }
    }
    ReleaseMutex(&SidePanelsMutex);
}

void ApplyPanelPlacement(const SessionStatusValues& values) {
    if (values.panels.empty() || !MutexOrderAllows(&SidePanelsMutex)) return;
    SidePanelsLock();
    for (GuiPanel& panel : GuiPanels) panel.flags &= static_cast<uint16_t>(~kPanelPlacementRestored);
    for (const StatusPanelPlacement& stored : values.panels) {
        GuiPanel* panel = GetPanelById(stored.panelId);
        if (panel == nullptr || !StoredPlaceInRange(stored)) continue;
        panel->state = stored.shown;
        panel->side = stored.dockArea + kFirstSide;
        panel->slot = stored.slot;
        panel->order = stored.order;
        panel->placed = stored.extra;
        panel->weight = stored.size;
        panel->flags |= kPanelPlacementRestored;
    }
    for (int area = 0; area < kStatusDockAreas; ++area) {
        for (int slot = 0; slot < kStatusDockSlots; ++slot) {
            const int32_t extent = values.dockSlots[area][slot].extent;
            if (extent > 0) DockSlots[area + kFirstSide][slot].width = static_cast<uint32_t>(extent);
        }
    }
    // A panel the file did not place (one added since) goes after the placed panels of its slot, and a
    // slot that holds a panel is never narrower than a size drag allows.
    for (GuiPanel& panel : GuiPanels) {
        if (panel.side < kFirstSide || panel.side > kPanelSideBottom || panel.slot >= kStatusDockSlots) continue;
        DockSlot& dock = DockSlots[panel.side][panel.slot];
        dock.width = std::max(dock.width, kMinimumSlotWidth);
        if ((panel.flags & kPanelPlacementRestored) != 0) continue;
        uint8_t after = 0;
        for (const GuiPanel& other : GuiPanels) {
            const bool placedHere = (other.flags & kPanelPlacementRestored) != 0 && other.side == panel.side &&
                                    other.slot == panel.slot;
            if (placedHere) after = std::max<uint8_t>(after, static_cast<uint8_t>(other.order + 1));
        }
        panel.order = std::max(panel.order, after);
    }
    SortPanels();
    ReleaseMutex(&SidePanelsMutex);
    AskPanelsRefresh();
}
