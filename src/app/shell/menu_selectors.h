// The main menu's items: every selector of the main window controller with its command id, the way its
// action reaches the commands, the menu it sits in, its label and its key equivalent (an editor key
// code that runs the same command in the editing view). The menu tree, the item validation and the
// actions are all built from this one table. Constant data: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// How a selector's action reaches its command.
enum class MenuActionRoute : uint8_t {
    View,         // ViewMenuCommand inside a command bracket
    Help,         // HelpMenuCommand inside a command bracket
    Edit,         // EditMenuCommand inside a command bracket
    File,         // FileMenuCommand inside a command bracket
    SwitchFep,    // FepSwitchToPrevious inside a command bracket
    ScriptHelp,   // OpenFepScriptObjectTreePdf, without a bracket
    Preferences,  // ShowPreferencesDialog inside a command bracket
    CloseWindow,  // the main window's close, as its close button (no command id)
};

// The menus of the main menu, in the order they are shown.
enum class MainMenuName : uint8_t { File, Edit, Audio, View, Panels, Help };
constexpr int kMainMenuCount = 6;

struct MenuSelector {
    const char* selector;     // the action's selector name, as the item names it
    uint32_t commandId;       // the command id the action hands on
    MenuActionRoute route;
    MainMenuName menu;
    const char* label;        // the title until a fresh one is set
    int32_t keyEquivalent;    // an editor key code, 0 for none
    bool separatorBefore;     // a separator line above the item
};

// Every item of the main menu, menu by menu, in the order shown.
std::span<const MenuSelector> MainMenuSelectors();

// The row of the selector, or null for a selector the table does not hold.
const MenuSelector* FindMenuSelector(const char* selector);

// The row whose key equivalent is the editor key code, or null.
const MenuSelector* FindMenuKeyEquivalent(int32_t keyCode);

// The menu's title as shown ("File", "Edit", ...).
const char* MainMenuTitle(MainMenuName menu);

// The text shown for an editor key code as a key equivalent ("Ctrl+Shift+S"); empty for code 0.
std::string KeyEquivalentText(int32_t keyCode);
