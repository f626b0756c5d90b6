// The tool menu of the Vexmoor FepScript, which shows the editing tool in use: kept in step when a
// FepScript gives up its control of the view. Defined with the menu bar's script menus
// (gui/script_menu_sync.cpp). Main thread.
#pragma once

// Sets the running Vexmoor tool's pending menu choice to its menu's current item (its command less
// 10000, at least 0), so the tool hears the choice again on the view timer's next tick. Nothing while
// the tool has no menu in the bar.
void SyncVexmoorToolMenu();
