// The model of the in-view menu bar: one MenuBarMenu record per control in display order, first the
// FepScripts' toolbar menus (at most 8, one per script entry of ScriptMenuEntries), then the six fixed
// controls (Rewind, Stop, Play/Pause, Record, the time-signature and the tempo fields). Fills the records
// and the script menu entries (gui/toolkit/menu_bar_records.h) and refreshes their states; owns the
// last-used menu and the script menus' sync with the running scripts (SyncScriptMenus, on every tick of
// the view timer). Relies on the scripts' toolbar records (scripting/host/fep_script_store.h). The
// records are rebuilt under the documents lock; main thread only.
#pragma once

#include <cstdint>

#include "gui/toolkit/menu_bar_records.h"

struct QDFepScript;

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

// Whether a script item's icon file name is a plain name (not empty, no "/" or "\\", not "." or "..");
// icons are loaded only from such names in the FepScripts folder.
bool IsPlainScriptIconName(const char16_t* name);

// Whether the Vexmoor tool's named windows are shown for a choice of its items 6, 7 or 8.
extern uint8_t VexmoorWindowsShownForChoice;
