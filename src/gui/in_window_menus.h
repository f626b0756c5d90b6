// The drawn interface's own menus as the rest of the program reaches them: closing the menu-bar menus,
// and the effect menus whose last choice the Repeat command runs again.
// Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Item flag: the item is disabled.
constexpr uint32_t kGuiMenuItemDisabled = 8;

// One in-window effect menu: whether the user chose from it, what, and its items' flags.
struct GuiEffectMenu {
    bool hasLastChoice = false;
    int32_t lastChoice = 0;              // index of the item chosen last
    int32_t itemCount = 0;
    std::vector<uint32_t> itemFlags{};   // per item, kGuiMenuItemDisabled among them
};

// Interim: plain records until the in-window menus are built; the menus and tests fill them.
extern std::vector<GuiEffectMenu> GuiEffectMenus;
// Index in GuiEffectMenus of the effect menu used last; -1 none.
extern int32_t LastEffectMenuIndex;

// Runs the item of the menu as if the user had chosen it.
// Interim: the menus' items have no actions yet; nothing runs.
void RunMenuItem(int32_t menu, int32_t item);

// Closes every open menu-bar menu and drop-down of the drawn interface (hide: also hides the menu
// windows). Returns whether anything was open.
// Interim: the in-window menus are not built, so none is ever open.
bool CloseMenuBarMenus(int32_t hide);
