// The menu bar's records, their filling and state refresh (see menu_bar_model.h). The script menus'
// sync lives in gui/script_menu_sync.cpp. Relies on MenuCommandState (gui/menu_command_state.h), the
// transport's queries (audio_io/playback/transport.h), the input-layer recording state
// (document/analysis/input_layer_recording.h) and the FepList. Main thread.
#include "gui/menu_bar_model.h"

#include <algorithm>

#include "audio_io/input_device_layers.h"
#include "audio_io/playback/transport.h"
#include "document/analysis/input_layer_recording.h"
#include "document/tracks/track_table.h"
#include "gui/menu_command_state.h"
#include "gui/toolkit/menu_text.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/vexmoor_tool_menu.h"
#include "storage/fep_list.h"

// Keeps the menu bar's records: fills them from the fixed table or the script entries, refreshes
// which are enabled, and finds the script behind a menu. Script menus come first in MenuBarMenus
// and the fixed controls follow, so a control's position shifts with the number of scripts.
// Logical numbers do not shift, and MenuBarDisplayIndex turns them into positions. The layout
// calls the fill functions, which reset hover and open state, while a frame step runs the refresh.
// This variable holds a logical number, with -1 for none.
int32_t LastUsedMenuBarMenu = -1;

// The order is the contract: a row's index is the control's logical number. The last two texts are
// placeholders whose width sizes the fields.
const MenuItemTemplate FixedMenuBarItems[kFixedMenuBarControls] = {
    {u"Rewind to Beginning", u"", 255},
    {u"Stop Playback", u"Space", 256},
    {u"Play/Pause from Cursor/Loophead", u"Space", 257},
    {u"Record To Cursor/Loophead", u"R", 260},
    {u"8/8", u"", 262},
    {u"888 BPM", u"", 261},
};

namespace {

// Capacity counts the terminator and must be at least 1. A longer text is cut, so "Space" with
// capacity 4 becomes "Spa", and a null source gives an empty text.
void CopyText(char16_t* destination, const char16_t* source, size_t capacity) {
    size_t n = 0;
    for (; source != nullptr && source[n] != 0 && n + 1 < capacity; ++n) destination[n] = source[n];
    destination[n] = 0;
}

void CopyItem(MenuBarItem* item, const MenuItemTemplate& row) {
    CopyText(item->text, row.text, std::size(item->text));
    ShortcutText(item->shortcut, row.shortcut);
    item->command = row.command;
    item->flags = 0;
}

bool FepOpen() {
    const FepListEntry* entry = FepListEntryAt(-1);
    return entry != nullptr && entry->track >= 0 && DLTrackRecord(entry->track) != nullptr;
}

// Rewind and Play/Pause: a current track of the table that is loaded, and no live input recording.
bool TransportTrackReady() {
    return DLCurrentTrack >= 0 && DLTrackRecord(-1) != nullptr && FepOpen() && !InputLayerRecordingActive(false, false);
}

}  // namespace

MenuBarMenu* MenuBarMenuAt(int32_t logical) {
    const int32_t index = MenuBarDisplayIndex(logical);
    return index >= 0 ? &MenuBarMenus[index] : nullptr;
}

// With two script menus, logical 0 is at position 2 and kFirstScriptMenuLogical + 1 at position 1.
// A number without a record gives -1.
int32_t MenuBarDisplayIndex(int32_t logical) {
    if (logical < 0) return -1;
    const int32_t scripts = static_cast<int32_t>(ScriptMenuCount);
    const int32_t index = logical >= static_cast<int32_t>(kFirstScriptMenuLogical)
                              ? logical - static_cast<int32_t>(kFirstScriptMenuLogical)
                              : logical + scripts;
    // Without this check a script number past the last script menu would land on one of the fixed
    // controls.
    if (logical >= static_cast<int32_t>(kFirstScriptMenuLogical) && index >= scripts) return -1;
    return index < static_cast<int32_t>(MenuBarCount) ? index : -1;
}

bool IsFixedMenuBarControl(const MenuBarMenu& menu) { return menu.logicalIndex < kFirstScriptMenuLogical; }

void FillFixedMenuBarControl(int32_t recordIndex, uint32_t logical) {
    if (recordIndex < 0 || recordIndex >= static_cast<int32_t>(kMenuBarRecordLimit) || logical >= kFixedMenuBarControls) {
        return;
    }
    MenuBarMenu& menu = MenuBarMenus[recordIndex];
    menu.itemCount = 1;
    // Relies on the fields coming last in the logical numbering.
    menu.kind = logical >= kLogicalTimeSignature ? kMenuKindField : kMenuKindButton;
    menu.logicalIndex = logical;
    CopyItem(&menu.items[0], FixedMenuBarItems[logical]);
    menu.currentItem = 0;
    menu.showsCurrent = 0;
    menu.hoverPart = 0;
    menu.openedByPointer = 0;
    menu.hoveredItem = -1;
    menu.openTime = -1;
    menu.enabled = 1;
    // Comes last because it needs the kind, item and logical number, and may overrule the enabled
    // value just set. It has no effect unless MenuBarCount already covers this position.
    RefreshMenuBarStates(recordIndex, true, true);
}

void FillScriptMenuRecord(uint32_t position) {
    if (position >= ScriptMenuCount) return;
    ScriptMenuEntry& entry = ScriptMenuEntries[position];
    MenuBarMenu& menu = MenuBarMenus[position];
    // Entries beyond the record's capacity are left out.
    menu.itemCount = std::min<uint32_t>(entry.count, kMenuBarItemLimit);
    menu.kind = kMenuKindDropDown;
    menu.showsCurrent = entry.hideCurrent != 0 ? 0 : 1;
    // The default choice is set once per fresh entry; later refills keep the user's choice, since
    // fresh is cleared here.
    if (entry.fresh != 0) {
        menu.currentItem = menu.showsCurrent != 0 ? 1 : 0;
        entry.fresh = 0;
    }
    for (uint32_t i = 0; i < menu.itemCount; ++i) CopyItem(&menu.items[i], entry.items[i]);
    menu.hoverPart = 0;
    menu.openedByPointer = 0;
    menu.hoveredItem = -1;
    menu.openTime = -1;
    // As for the fixed controls, filling enables the menu (the Vexmoor tool's follows the open Fep).
    menu.enabled = 1;
    menu.logicalIndex = kFirstScriptMenuLogical + position;
}

void RefreshMenuBarStates(int32_t recordIndex, bool refreshItems, bool withPanels) {
    // Asked once, as the answer is the same for the whole loop.
    const bool fepOpen = FepOpen();
    const int32_t last = static_cast<int32_t>(MenuBarCount) - 1;
    const int32_t first = recordIndex < 0 ? 0 : recordIndex;
    // An empty bar gives last = -1 and the loop does not run. A position past the end does nothing
    // either: for 9 with last 7 the loop would start at 7, already below first.
    const int32_t end = recordIndex < 0 ? last : std::min(recordIndex, last);
    for (int32_t i = end; i >= first; --i) {
        MenuBarMenu& menu = MenuBarMenus[i];
        if (!IsFixedMenuBarControl(menu)) {
            // Among script menus just this one follows the document; the others keep the value
            // from their fill, and item flags of script menus are not refreshed here.
            if (IsVexmoorMenu(menu)) menu.enabled = fepOpen ? 1 : 0;
            continue;
        }
        if (refreshItems) {
            for (uint32_t k = 0; k < menu.itemCount; ++k) {
                MenuBarItem& item = menu.items[k];
                // Clears the low four state bits first, so an item disabled earlier can become
                // available again. A command state of 3 is the one that disables.
                item.flags = static_cast<uint16_t>(item.flags & ~0xFu);
                if (MenuCommandState(item.command, withPanels) == 3) item.flags |= kMenuBarItemDisabled;
            }
        }
        switch (menu.logicalIndex) {
            case kLogicalRewind:
            case kLogicalPlayPause:
                menu.enabled = TransportTrackReady() ? 1 : 0;
                break;
            case kLogicalStop: {
                bool isCurrent = false;
                // Playback counts for Stop when it is the current one; playback of something else
                // does not enable the button.
                const bool playing = DLIsPlayingOrRecording(1, &isCurrent, nullptr, nullptr) && isCurrent;
                // An armed input layer also enables Stop, as long as no live input recording is
                // active.
                menu.enabled = playing || (DLIsInputLayerArmed() && !InputLayerRecordingActive(false, false)) ? 1 : 0;
                break;
            }
            case kLogicalRecord:
                menu.enabled = 1;
                break;
            // The two fields keep the enabled value that FillFixedMenuBarControl gave them.
            default:
                break;
        }
    }
}

bool RepeatMenuItemAvailable() {
    const MenuBarMenu* menu = MenuBarMenuAt(LastUsedMenuBarMenu);
    if (menu == nullptr || menu->enabled == 0) return false;
    // Item 0 is the title and cannot be repeated. With four items the accepted range is 1 to 3,
    // which also rules out a choice left over from a longer list.
    if (menu->currentItem < 1 || menu->currentItem + 1 > menu->itemCount) return false;
    return (menu->items[menu->currentItem].flags & kMenuBarItemDisabled) == 0;
}

// Goes from the logical number to the entry and looks the script up by its id at each call, so no
// script pointer is held in the record. Callers must handle null, which fixed controls also give.
QDFepScript* MenuBarScript(const MenuBarMenu& menu) {
    if (IsFixedMenuBarControl(menu)) return nullptr;
    const uint32_t position = menu.logicalIndex - kFirstScriptMenuLogical;
    if (position >= ScriptMenuCount) return nullptr;
    return FindFepScriptById(static_cast<int32_t>(ScriptMenuEntries[position].scriptId));
}

const QDFepScript_ToolbarItem* MenuBarScriptItem(const MenuBarMenu& menu, uint32_t index) {
    const QDFepScript* script = MenuBarScript(menu);
    // Checks both the script's stated count and the real size of its list, as the index must lie
    // within both. The result points into that list and is valid while the list stays unchanged.
    if (script == nullptr || index >= script->toolbarItemCount || index >= script->toolbarItems.size()) return nullptr;
    return &script->toolbarItems[index];
}

bool IsVexmoorMenu(const MenuBarMenu& menu) {
    const QDFepScript* script = MenuBarScript(menu);
    return script != nullptr && IsVexmoorScript(*script);
}

MenuBarMenu* FindVexmoorPanel() {
    // Script menus occupy the first positions, so the search can end there. The second limit
    // matters when ScriptMenuCount has grown but the bar has not been laid out again.
    for (uint32_t i = 0; i < ScriptMenuCount && i < MenuBarCount; ++i) {
        const QDFepScript* script = MenuBarScript(MenuBarMenus[i]);
        // A Vexmoor menu whose script is not running is passed over, and the search goes on to the
        // next.
        if (script != nullptr && script->state == kFepScriptRunning && IsVexmoorMenu(MenuBarMenus[i])) {
            return &MenuBarMenus[i];
        }
    }
    return nullptr;
}
