// The editing view's context menu (popup type 18): built at each opening from the variant that fits the
// selection (one note, several notes, a group, a time selection, nothing selected), followed by the
// running Vexmoor FepScript's menu entries; its rows are disabled when their menu-bar command is, and
// its commands run the editor's key codes and the few commands of their own. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/popup_menu_tables.h"

// Builds the menu for the selection under PopupMenuMutex and opens it at the pointer.
void OpenEditMenu();
// The variant OpenEditMenu chooses now.
EditMenuVariant ChooseEditMenuVariant();
// Disables every row (from the first while rows have a text) whose EditCommandState is 3.
void PrepareEditMenu(PopupMenuItem* items);
// Closes the menu and runs the row's command; false when no editing-view array exists or for a Vexmoor
// row, else true.
bool EditViewMenuCommand(int32_t row);

// The menu-bar command id of an editing-view command (0 for 714 and the Vexmoor rows).
uint32_t EditCommandMenuBarId(uint32_t command);
// MenuCommandState(EditCommandMenuBarId(command), 1); 0 for commands without a menu-bar id.
int32_t EditCommandState(uint32_t command);
