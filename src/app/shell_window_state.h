// Window state the application shell keeps between runs: the placement records of the four floating
// tool windows (stored as settings by the settings sequences) and whether the start-up dialog is shown.
// Main thread only.
#pragma once

#include "platform/tool_windows.h"

// Interim: plain records with their start values; the shell that opens these windows is not built yet.
extern ToolWindowPlacement DetailWindowPlacement;
extern ToolWindowPlacement PaletteWindowPlacement;
extern ToolWindowPlacement RhythmErrorsWindowPlacement;
extern ToolWindowPlacement MeterWindowPlacement;

// Whether the start-up dialog is shown at launch ("Show startup dialog").
extern bool ShowStartupDialogFlag;
