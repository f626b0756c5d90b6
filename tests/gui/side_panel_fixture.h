// The one side panel of the side panels' pointer tests: the panels emptied and undocked, then an open
// Interactive Help panel on the left (its rows reach no owner) with a vertical scroll bar, header 9..34
// and content 34..134 points, holding 20 plain rows. The caller lays it out once it has added what it
// needs. Main thread.
#pragma once

#include "gui/gui_panels.h"
#include "gui/toolkit/panel_records.h"

inline GuiPanel& MakeOpenSidePanel() {
    FreePanels();
    for (auto& side : DockSlots) {
        for (DockSlot& slot : side) slot = DockSlot{};
    }
    GuiPanels.resize(1);
    GuiPanel& panel = GuiPanels[0];
    InitPanel(&panel, 12, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
    panel.stateTime = 0;
    panel.headerRect = Rect32{9, 8, 34, 230};
    panel.contentRect = Rect32{34, 8, 134, 218};
    panel.flags |= kPanelVerticalScrollBar;
    SetPanelItemCount(&panel, 20);
    for (PanelItem& row : panel.rows) row.type = 12;
    return panel;
}
