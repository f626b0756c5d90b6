// The shell's tool-window placements and start-up dialog flag (see shell_window_state.h). The values
// here are the settings' defaults; the settings loaders replace them at start-up
// (app/general_settings.h). Main thread only.
#include "app/shell_window_state.h"

ToolWindowPlacement DetailWindowPlacement = {0, -16, 0, 200, 300, kAnchorTopRight};
ToolWindowPlacement PaletteWindowPlacement = {0, -16, -16, 0, 0, kAnchorBottomRight};
ToolWindowPlacement RhythmErrorsWindowPlacement = {0, 16, -16, 200, 300, kAnchorBottomLeft};
ToolWindowPlacement MeterWindowPlacement = {0, 200, -78, 400, 256, kAnchorBottomLeft};
bool ShowStartupDialogFlag = true;
