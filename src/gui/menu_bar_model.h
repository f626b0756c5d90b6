// The model of the in-view menu bar: one MenuBarMenu record per control in display order, first the
// FepScripts' toolbar menus (at most 8, one per script entry of ScriptMenuEntries), then the six fixed
// controls (Rewind, Stop, Play/Pause, Record, the time-signature and the tempo fields). Owns the records,
// the script menu entries, the last-used menu, filling the records and refreshing their states, and
// the script menus' sync with the running scripts (SyncScriptMenus, on every tick of the view timer).
// Relies on the scripts' toolbar records (scripting/host/fep_script_store.h). The records are rebuilt
// under the documents lock; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rectangles.h"

struct QDFepScript;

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

// One row of a static item table, and the form in which a script menu's items are kept.
struct MenuItemTemplate {
    char16_t text[128];     // zero-terminated
    char16_t shortcut[64];  // stored form ("Space", "Ctrl+Tab"); empty for none
    uint32_t command;       // 1 a separator row, 0 a title row
};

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

// The bar's records in display order; MenuBarCount = ScriptMenuCount + 6 of them are in use (0 until
// the first layout).
extern MenuBarMenu MenuBarMenus[kMenuBarRecordLimit];
extern uint32_t MenuBarCount;
extern ScriptMenuEntry ScriptMenuEntries[kScriptMenuLimit];
extern uint32_t ScriptMenuCount;
// The logical index of the menu whose currentItem Repeat runs again; -1 none. Choosing an item of a
// script's toolbar menu records that menu.
extern int32_t LastUsedMenuBarMenu;

// The static rows of the six fixed controls, by logical index.
extern const MenuItemTemplate FixedMenuBarItems[kFixedMenuBarControls];

// The record of a logical index (null when out of range): logical 6 and above gives record logical - 6,
// a fixed index k record k + ScriptMenuCount. MenuBarDisplayIndex gives that record's index, -1 none.
MenuBarMenu* MenuBarMenuAt(int32_t logical);
int32_t MenuBarDisplayIndex(int32_t logical);
// Whether the record is one of the six fixed controls.
bool IsFixedMenuBarControl(const MenuBarMenu& menu);

// Refills record index from its static row (fixed control logical) and refreshes its states.
void FillFixedMenuBarControl(int32_t recordIndex, uint32_t logical);
// Refills record position (a script menu) from ScriptMenuEntries[position].
void FillScriptMenuRecord(uint32_t position);

// Refreshes the enabled flags (and with refreshItems the items' disabled bits from MenuCommandState)
// of record recordIndex, or of every record from the last to the first with -1. withPanels: the caller
// holds the side-panel mutex, so panel commands report their check state.
void RefreshMenuBarStates(int32_t recordIndex, bool refreshItems, bool withPanels);

// Whether the last-used menu can repeat its current item: it is recorded, its currentItem lies in
// 1 .. itemCount - 1, it is enabled and that item is not disabled.
bool RepeatMenuItemAvailable();

// The script's toolbar item record of item index of a script menu record; null when the entry, the
// running script, its item list or the index is missing.
const struct QDFepScript_ToolbarItem* MenuBarScriptItem(const MenuBarMenu& menu, uint32_t index);
// The FepScript of a script menu record, or null.
QDFepScript* MenuBarScript(const MenuBarMenu& menu);
// Whether the record is the menu of the running Vexmoor tool (it has no button in the bar).
bool IsVexmoorMenu(const MenuBarMenu& menu);
// The record of the running Vexmoor tool's menu, or null.
MenuBarMenu* FindVexmoorPanel();

// Rebuilds the script menus of the scripts that marked their menus changed, lays the bar out again,
// then delivers pending menu choices. Runs on every tick of the view timer; nothing while no script
// marked its menu changed and no choice is pending. Takes the documents mutex.
void SyncScriptMenus();

// Sets the current item of the script's menu: false when the script has no menu entry or item is not
// below its item count.
bool SetScriptMenuCurrentItem(QDFepScript* instance, uint32_t item);

// The script whose toolbar menu item has this shortcut (key code and modifier mask as
// ParseShortcutText reads an item's shortcut text): its pending choice is set, the item becomes current
// and the bar's menus close. Null when no item matches.
QDFepScript* FindScriptMenuShortcut(int32_t key, int32_t modifiers);

// Whether a script item's icon file name is a plain name (not empty, no "/" or "\\", not "." or "..");
// icons are loaded only from such names in the FepScripts folder.
bool IsPlainScriptIconName(const char16_t* name);

// Whether the Vexmoor tool's named windows are shown for a choice of its items 6, 7 or 8.
extern uint8_t VexmoorWindowsShownForChoice;
