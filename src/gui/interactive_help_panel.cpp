// The Interactive Help panel's rebuild request and content builder (see interactive_help_panel.h).
#include "gui/interactive_help_panel.h"

#include "gui/gui_panels.h"
#include "gui/toolkit/panel_refresh_request.h"

void RequestInteractiveHelpRebuild() {
    PanelRebuild.interactiveHelp = 1;
    AskPanelsRefresh();
}

bool InteractiveHelpPanelBuild(GuiPanel* panel) {
    if (panel == nullptr || PanelRebuild.interactiveHelp == 0) return true;
    return SetPanelItemCount(panel, 0);
}
