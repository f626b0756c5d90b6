// The menu bar's pointer tracking: hovering the buttons and the meter, opening, switching and closing
// drop-downs, the rows under the pointer, choosing an item on release and running a chosen item
// (transport commands at once, script items as a pending choice the next timer tick delivers). Sets
// MenuBarHoverStart and PointerOverMenuBar (gui/toolkit/menu_bar_records.h). Relies on the bar's records
// and layout, the popup menu, the menu windows and the transport (TransportCommand). Main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/menu_bar_records.h"

// Clears every record's hoverPart and PointerOverMenuBar; answers the record that was hovered, -1 none.
int32_t ClearMenuBarHover();

// A pointer move in the main view (window 3; 2 is ignored) at x, y (view points): hovers the button
// under it, records the meter band with meterFlag, and switches an open drop-down to the hovered menu.
// previousRecord: the record hovered before, -1 none. True when the pointer is over the bar.
bool MenuBarPointerMove(int32_t x, int32_t y, int32_t previousRecord, bool meterFlag, int32_t window);

// A pointer move in menu window 0 at x, y (its own points): the open drop-down's hovered row. True when
// the pointer is inside an open, enabled drop-down.
bool DropDownPointerMove(int32_t x, int32_t y, int32_t window);

// A button event (isUp false: press in the main view; true: release in any view). True when the bar
// used it up. now: GetTime100ths of the event.
bool MenuBarButtonEvent(int32_t x, int32_t y, uint32_t now, bool isUp, int32_t window);

// Whether MIDI learn is connecting a controller (learn state 2 with a controller chosen): a fixed
// control's click then connects it to the control's command.
bool MenuBarLearnsControllers();

// Runs item of menu as chosen (item below 0: nothing): a fixed control runs its transport command and
// makes the item current (while MenuBarLearnsControllers with no layer of the current track selected,
// it connects the learnt controller to the command instead); a script item becomes current (when the menu shows it), its script's pending
// choice is set and the menu becomes the last-used menu.
void ExecuteMenuBarItem(MenuBarMenu* menu, int32_t item);
