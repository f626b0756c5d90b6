// The main menu ("QDMainMenu"): a tree of Tk menus (File, Edit, Audio, View, Panels, Help) built from
// the selector table (app/shell/menu_selectors.h), since Linux has no screen menu bar. F10 in the main
// window posts it at the window's top left; posting runs the controller's menuBarClick and validates
// every item; highlighting an item and closing the menu reach the controller's menu delegate calls;
// choosing an item runs its action. The main window's keys are offered to the menu's key equivalents
// before the view sees them. Main thread; the Tk calls go to the Tk root's interpreter.
#pragma once

#include <cstdint>
#include <string>

class QDWindowController;

// The Tk path of the menu tree's top menu.
constexpr const char* kMainMenuPath = ".korvo_menu";

// Builds the menu tree for the controller and starts offering the main window's keys to it. False
// (and nothing built) without a Tk root.
bool BuildMainMenu(QDWindowController* controller);
// Removes the menu tree and stops offering keys.
void DestroyMainMenu();

// Posts the menu tree at the screen point (x, y). False when there is no menu tree.
bool PostMainMenu(int32_t x, int32_t y);
// Posts the menu tree at the main window's top left.
bool PostMainMenuAtWindow();

// Validates every item (fresh titles, enabled and check states) and shows the result in the tree.
void ValidateMainMenu();

// The key equivalent of an editor key code: when an item of the menu has it, its action is run once
// the run loop is idle and the answer is true, so the key goes no further; otherwise false.
bool MainMenuPerformKeyEquivalent(int32_t keyCode);

// The Tk path of the cascade that holds the selector's item and the item's index in it; false for a
// selector the tree does not hold.
bool MainMenuEntryOf(const char* selector, std::string* menuPath, int32_t* index);
