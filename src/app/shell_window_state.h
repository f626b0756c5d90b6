// Window state the application shell keeps between runs: the placement records of the four floating
// tool windows (stored as settings by the settings sequences) and whether the start-up dialog is shown.
// Main thread only.
#pragma once

#include "platform/tool_windows.h"

// Placements of the tool windows, kept with the settings from one run to the next (app/general_settings.h,
// app/editor_settings.h); no window of this program is placed from them.
extern ToolWindowPlacement DetailWindowPlacement;
extern ToolWindowPlacement PaletteWindowPlacement;
extern ToolWindowPlacement RhythmErrorsWindowPlacement;
extern ToolWindowPlacement MeterWindowPlacement;

// Whether the start-up dialog is shown at launch ("Show startup dialog").
extern bool ShowStartupDialogFlag;
