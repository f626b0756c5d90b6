// The Vexmoor tool menu's state (see vexmoor_tool_menu.h). Main thread.
#include "gui/vexmoor_tool_menu.h"

void SyncVexmoorToolMenu() {}
