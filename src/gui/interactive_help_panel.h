// The Interactive Help panel's content (side panel 12): it has no rows of its own, the hover help is
// drawn straight into its content rectangle (gui/hover_help.h). Its rebuild request and its content
// builder, which the panels' refresh (gui/side_panel_refresh.h) runs with the others.
#pragma once

#include <cstdint>

struct GuiPanel;

// The panel's id.
constexpr uint32_t kInteractiveHelpPanelId = 12;

// Raises the Interactive Help panel's rebuild flag and asks the panels for a refresh (AskPanelsRefresh).
// Any thread: the flag is an atomic byte, so no lock ranked after the side-panel mutex is a hindrance.
void RequestInteractiveHelpRebuild();

// The panel's content builder: while its rebuild flag is raised it empties the panel's rows and answers
// whether that went well; otherwise (and without a panel) true. Main task, under the side-panel mutex.
bool InteractiveHelpPanelBuild(GuiPanel* panel);
