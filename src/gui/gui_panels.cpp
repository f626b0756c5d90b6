// The side panels' records (see gui_panels.h). Main thread.
#include "gui/gui_panels.h"

std::vector<GuiPanel> GuiPanels;

GuiPanel* GetPanelById(uint32_t id) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.id == id) return &panel;
    }
    return nullptr;
}
