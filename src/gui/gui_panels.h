// The side panels' records as the menu commands reach them: each panel's id and open state. Guarded by
// the side-panel mutex (editor/side_panels.h). Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Open states of GuiPanel::openState.
constexpr uint32_t kPanelClosed = 0;
constexpr uint32_t kPanelOpen = 2;

struct GuiPanel {
    uint32_t id;
    uint32_t openState;
};

// Interim: the side panels are not built; the table stays empty unless a test fills it.
extern std::vector<GuiPanel> GuiPanels;

// The panel with that id, or null.
GuiPanel* GetPanelById(uint32_t id);
