// The in-view menu bar's records as the frame, the pointer and the scripts read them: one MenuBarMenu per
// control of the bar with its items, its hover and its open drop-down (the open/closed state the
// editor's cursor and hover ask about), the script menus' entries, and the pointer's presence over the
// bar. The model that fills them (the script menus,
// the fixed controls) is gui/menu_bar_model.h, the pointer tracking that changes them
// gui/menu_bar_tracking.h. Main thread only; rebuilt under the documents lock.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rectangles.h"

// Item flag bit: the item is disabled.
constexpr uint16_t kMenuBarItemDisabled = 8;
// Most items of one menu, most script menus, and the records of the bar at most.
constexpr uint32_t kMenuBarItemLimit = 128;
constexpr uint32_t kScriptMenuLimit = 8;
constexpr uint32_t kFixedMenuBarControls = 6;
constexpr uint32_t kMenuBarRecordLimit = kScriptMenuLimit + kFixedMenuBarControls;
// Kinds of MenuBarMenu::kind.
constexpr uint32_t kMenuKindDropDown = 0;
constexpr uint32_t kMenuKindButton = 3;
constexpr uint32_t kMenuKindField = 4;
// Logical indexes of the fixed controls; script menus are kFirstScriptMenuLogical plus their position.
constexpr uint32_t kLogicalRewind = 0;
constexpr uint32_t kLogicalStop = 1;
constexpr uint32_t kLogicalPlayPause = 2;
constexpr uint32_t kLogicalRecord = 3;
constexpr uint32_t kLogicalTimeSignature = 4;
constexpr uint32_t kLogicalTempo = 5;
constexpr uint32_t kFirstScriptMenuLogical = 6;
// Command ids of script menu items: this plus the script's own item number.
constexpr uint32_t kScriptMenuCommandBase = 10000;

// One item of a menu of the bar.
struct MenuBarItem {
    char16_t text[128];
    char16_t shortcut[64];  // the displayed form (ShortcutText)
    uint32_t command;       // script items: kScriptMenuCommandBase + the script's item number
    uint16_t flags;         // kMenuBarItemDisabled, set by RefreshMenuBarStates
};

// One menu (control) of the bar. For a drop-down, item 0 is its title row and the list shows items 1
// onward. A drop-down is open while openTime is 0 or more.
struct MenuBarMenu {
    MenuBarItem items[kMenuBarItemLimit];
    uint32_t itemCount;
    uint32_t currentItem;     // the item chosen last or set by its script
    uint32_t hoverPart;       // 1 while the pointer is over the button
    uint8_t openedByPointer;  // the pointer is inside the open drop-down
    int32_t hoveredItem;      // item under the pointer in the open drop-down, -1 none
    int32_t openTime;         // GetTime100ths when the drop-down opened; -1 closed
    Rect32 buttonRect;        // the button in the bar, view points
    Rect32 dropRect;          // the drop-down list, view points
    Rect32 fullDropRect;      // dropRect as the last layout computed it
    uint8_t enabled;
    uint8_t showsCurrent;     // a script menu shows currentItem's text and icon as its title
    uint32_t kind;            // kMenuKind*
    uint32_t logicalIndex;    // kLogical* for the fixed controls, kFirstScriptMenuLogical + position
    float rowScale;           // 1.0; below when the drop-down was shrunk to fit above the scroll bar
};

// The bar's records in display order; MenuBarCount = ScriptMenuCount + 6 of them are in use (0 until
// the first layout).
extern MenuBarMenu MenuBarMenus[kMenuBarRecordLimit];
extern uint32_t MenuBarCount;

// One row of a static item table, and the form in which a script menu's items are kept.
struct MenuItemTemplate {
    char16_t text[128];     // zero-terminated
    char16_t shortcut[64];  // stored form ("Space", "Ctrl+Tab"); empty for none
    uint32_t command;       // 1 a separator row, 0 a title row
};

// One script menu, in display order in ScriptMenuEntries.
struct ScriptMenuEntry {
    std::vector<MenuItemTemplate> items;  // one per item
    std::vector<uint32_t> mainIcons;      // per item: its icon in the main view's context, 0 none
    std::vector<uint32_t> menuIcons;      // per item: its icon in its menu window's context, 0 none
    uint32_t scriptId;                    // the FepScript's id
    uint16_t count;
    uint8_t fresh;                        // (re)built and not yet taken over by the bar
    uint8_t hideCurrent;                  // the menu's showsCurrent is its negation
};

// The script menus' entries in display order; ScriptMenuCount of them are in use.
extern ScriptMenuEntry ScriptMenuEntries[kScriptMenuLimit];
extern uint32_t ScriptMenuCount;

// Whether a drop-down of the bar is open (and, with mustBeEnabled, its menu is enabled).
bool AnyMenuBarMenuOpen(bool mustBeEnabled);

// The menu window that shows the bar's drop-down lists.
constexpr int32_t kMenuBarWindowKind = 0;

// GetTime100ths of the last hover change over the bar; the rulers read it too.
extern uint32_t MenuBarHoverStart;
// Set while the pointer lies over the bar (or above its top); cleared by ClearMenuBarHover.
extern uint8_t PointerOverMenuBar;
