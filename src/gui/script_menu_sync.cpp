// The FepScripts' toolbar menus in the menu bar (see menu_bar_model.h): rebuilding the entries of the
// scripts that marked their menus changed, loading their item icons from the FepScripts folder,
// delivering the choices made in the bar, the current item a script sets and the Vexmoor tool's
// choice. Relies on the scripts' records (scripting/host/fep_script_store.h), the calls into scripts
// (scripting/events/builtin_script_calls.h), the PNG textures and the documents mutex. Main thread.
#include <algorithm>

#include "gui/in_window_menus.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_model.h"
#include "gui/toolkit/png_textures.h"
#include "gui/toolkit/texture_exception.h"
#include "gui/toolkit/toolbar_script_menus.h"
#include "scripting/host/vexmoor_tool_menu.h"
#include "platform/folders.h"
#include "platform/mutex.h"
#include "platform/shortcut_text.h"
#include "scripting/events/builtin_script_calls.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/fep_script_store.h"
#include "storage/session_status_values.h"
#include "storage/fep_list_locks.h"

uint8_t VexmoorWindowsShownForChoice = 0;

namespace {

constexpr int32_t kVexmoorWindowsFirst = 6;
constexpr int32_t kVexmoorWindowsLast = 8;

void CopyText(char16_t* destination, const char16_t* source, size_t capacity) {
    size_t n = 0;
    for (; source[n] != 0 && n + 1 < capacity; ++n) destination[n] = source[n];
    destination[n] = 0;
}

int32_t EntryOf(uint32_t scriptId) {
    for (uint32_t i = 0; i < ScriptMenuCount; ++i) {
        if (ScriptMenuEntries[i].scriptId == scriptId) return static_cast<int32_t>(i);
    }
    return -1;
}

// Removes entry position, moving the following entries and their records' current items down.
void RemoveEntry(uint32_t position) {
    for (uint32_t i = position; i + 1 < ScriptMenuCount; ++i) {
        ScriptMenuEntries[i] = std::move(ScriptMenuEntries[i + 1]);
        MenuBarMenus[i].currentItem = MenuBarMenus[i + 1].currentItem;
    }
    --ScriptMenuCount;
    ScriptMenuEntries[ScriptMenuCount] = ScriptMenuEntry{};
}

// Opens a gap at position, moving the following entries and their records' current items up.
void InsertGap(uint32_t position) {
    for (uint32_t i = ScriptMenuCount; i > position; --i) {
        ScriptMenuEntries[i] = std::move(ScriptMenuEntries[i - 1]);
        MenuBarMenus[i].currentItem = MenuBarMenus[i - 1].currentItem;
    }
    ++ScriptMenuCount;
    ScriptMenuEntries[position] = ScriptMenuEntry{};
}

// The icon of an item: loaded only from a plain file name (no "/", not "." or "..") in the
// FepScripts folder, so that a script cannot have any other file read; 0 when it fails to load.
uint32_t LoadItemIcon(const char16_t* fileName) {
    if (!IsPlainScriptIconName(fileName)) return 0;
    char16_t path[4096];
    GetFepScriptsPath(path, fileName);
    uint32_t texture = 0;
    try {
        if (!GLTextureFromPNGFile(path, &texture)) return 0;
    } catch (const QDTextureException&) {
        return 0;
    }
    return texture;
}

void BuildEntry(ScriptMenuEntry& entry, const QDFepScript& script) {
    const uint16_t count = std::min<uint16_t>(script.toolbarItemCount, static_cast<uint16_t>(kMenuBarItemLimit));
    entry.items.assign(count, MenuItemTemplate{});
    entry.mainIcons.assign(count, 0);
    entry.menuIcons.assign(count, 0);
    for (uint16_t i = 0; i < count && i < script.toolbarItems.size(); ++i) {
        const QDFepScript_ToolbarItem& item = script.toolbarItems[i];
        MenuItemTemplate& row = entry.items[i];
        row.command = item.commandId;
        CopyText(row.text, item.text, std::size(row.text));
        CopyText(row.shortcut, item.shortcut, std::size(row.shortcut));
        if (item.imageFile[0] != 0) {
            // The menu windows share the main view's GL context, so one texture serves both.
            entry.mainIcons[i] = LoadItemIcon(item.imageFile);
            entry.menuIcons[i] = entry.mainIcons[i];
        }
    }
    entry.count = count;
    entry.scriptId = static_cast<uint32_t>(script.id);
    entry.hideCurrent = script.toolbarMenuType != 0 ? 1 : 0;
    entry.fresh = 1;
}

void ReleaseEntryIcons(ScriptMenuEntry& entry) {
    for (uint32_t& icon : entry.mainIcons) DeleteTexture(&icon);
    entry.mainIcons.clear();
    entry.menuIcons.clear();
}

// Shows or hides the Vexmoor tool's named windows for a choice of it, unless the Panels menu shows
// the tool's window (then only the flag follows the choice).
void FollowVexmoorChoice(int32_t choice) {
    const bool wanted = choice >= kVexmoorWindowsFirst && choice <= kVexmoorWindowsLast;
    if (wanted == (VexmoorWindowsShownForChoice != 0)) return;
    VexmoorWindowsShownForChoice = wanted ? 1 : 0;
    if (VexmoorPanelShown == 0) ShowNamedFepScriptWindows(u"Vexmoor", wanted);
}

void DeliverPendingChoices() {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning || script->toolbarPendingChoice < 0 || script->toolbarHandler == nullptr) {
            continue;
        }
        const int32_t choice = script->toolbarPendingChoice;
        script->toolbarPendingChoice = -1;
        SetScriptWindowsVisible(true, false);
        if (IsVexmoorScript(*script)) FollowVexmoorChoice(choice);
        CallScriptPanelItem(static_cast<uint32_t>(script->id), script->toolbarHandler, static_cast<uint32_t>(choice));
    }
}

}  // namespace

bool IsPlainScriptIconName(const char16_t* name) {
    if (name == nullptr || name[0] == 0) return false;
    size_t n = 0;
    for (; name[n] != 0; ++n) {
        if (name[n] == u'/' || name[n] == u'\\') return false;
    }
    if (name[0] == u'.' && (n == 1 || (n == 2 && name[1] == u'.'))) return false;
    return true;
}

void SyncScriptMenus() {
    if (ToolbarMenusChanged != 0) {
        ToolbarMenusChanged = 0;
        WaitForMutex(&DocumentsMutex, kWaitForever);
        for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
            if (script->toolbarMenuChanged == 0) continue;
            script->toolbarMenuChanged = 0;
            int32_t position = EntryOf(static_cast<uint32_t>(script->id));
            if (position >= 0) {
                ReleaseEntryIcons(ScriptMenuEntries[position]);
                RemoveEntry(static_cast<uint32_t>(position));
            }
            const bool wanted = script->state == kFepScriptRunning && script->toolbarHandler != nullptr &&
                                script->toolbarItemCount > 0;
            // A ninth menu is not made: the script's menu is left out.
            if (!wanted || ScriptMenuCount >= kScriptMenuLimit) continue;
            if (position < 0) position = static_cast<int32_t>(ScriptMenuCount);
            InsertGap(static_cast<uint32_t>(position));
            BuildEntry(ScriptMenuEntries[position], *script);
        }
        ReleaseMutex(&DocumentsMutex);
        LayoutMenuBar(false, -1);
        for (uint32_t i = 0; i < ScriptMenuCount; ++i) {
            const QDFepScript* script = FindFepScriptById(static_cast<int32_t>(ScriptMenuEntries[i].scriptId));
            if (script != nullptr && script->toolbarSelectedIndex >= 0 &&
                static_cast<uint32_t>(script->toolbarSelectedIndex) < MenuBarMenus[i].itemCount) {
                MenuBarMenus[i].currentItem = static_cast<uint32_t>(script->toolbarSelectedIndex);
            }
        }
    }
    DeliverPendingChoices();
}

bool SetScriptMenuCurrentItem(QDFepScript* instance, uint32_t item) {
    if (instance == nullptr || instance->toolbarHandler == nullptr || instance->toolbarItemCount == 0) return false;
    const int32_t position = EntryOf(static_cast<uint32_t>(instance->id));
    // A menu the bar has not taken over yet takes the item when it is built.
    if (position < 0 || instance->toolbarMenuChanged != 0) return item < instance->toolbarItemCount;
    MenuBarMenu& menu = MenuBarMenus[position];
    if (item >= menu.itemCount) return false;
    menu.currentItem = item;
    return true;
}
