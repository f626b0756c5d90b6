// The menu bar's pointer tracking (see menu_bar_tracking.h). Relies on the bar's records
// (gui/menu_bar_model.h) and layout (gui/menu_bar_layout.h), the meter (gui/transport_controls.h), the
// popup menu, the menu windows and the transport's menu commands, which the application runs
// (DocumentChange::TransportCommandAsked). Main thread only.
#include "gui/menu_bar_tracking.h"

#include <algorithm>

#include "document/document_changes.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/in_window_menus.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_window.h"
#include "gui/popup_menu.h"
#include "gui/transport_controls.h"
#include "platform/clocks.h"
#include "document/tracks/layer_operations.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/fep_script_store.h"

namespace {

// Turns pointer moves and button events into menu bar actions in two stages that share marks kept
// in MenuBarMenus. Moves write the marks: hoverPart for a button, openedByPointer and hoveredItem
// for an open drop-down. Button events act on those marks and not on their own coordinates, so the
// move to a position has to be handled before the press or release there. A press opens or closes
// a drop-down or runs a button, a release picks the hovered row, and chosen items run through
// ExecuteMenuBarItem. A negative openTime means closed.
constexpr int32_t kMenuBarWindow = 0;
constexpr int32_t kMainView = 3;

bool HasButton(const MenuBarMenu& menu) { return menu.buttonRect.right > menu.buttonRect.left; }

bool DropDownMoved(const MenuBarMenu& menu) {
    const Rect32& a = menu.dropRect;
    const Rect32& b = menu.fullDropRect;
    return a.top != b.top || a.left != b.left || a.bottom != b.bottom || a.right != b.right;
}

// Opens the record's drop-down: its full rectangle, menu window 0 over it when enabled, now as its
// opening time, the menu windows redrawn and the record's item states refreshed.
void OpenDropDown(int32_t index, uint32_t now) {
    MenuBarMenu& menu = MenuBarMenus[index];
    // Set before the window is placed, because PositionMenuWindow is given dropRect. A disabled
    // record gets no window but still counts as open through openTime.
    menu.dropRect = menu.fullDropRect;
    if (menu.enabled != 0) PositionMenuWindow(menu.dropRect, kMenuBarWindow);
    menu.openTime = static_cast<int32_t>(now);
    RequestMenuBarRedraw();
    RefreshMenuBarStates(index, true, true);
}

// Chooses the hovered item of an open drop-down on release; false when the record has none open
// under the pointer.
bool ChooseOnRelease(MenuBarMenu& menu) {
    if (menu.openTime < 0 || menu.enabled == 0 || menu.openedByPointer == 0) return false;
    // True means the release is used up even though nothing runs: off the rows, on a row with
    // command 1 or on a disabled row, the drop-down stays open.
    if (menu.hoveredItem < 0) return true;
    const MenuBarItem& item = menu.items[menu.hoveredItem];
    if (item.command == 1) return true;
    // A disabled row passes during MIDI learn so that ExecuteMenuBarItem can still connect the
    // controller to its command.
    if ((item.flags & kMenuBarItemDisabled) != 0 && !IsMidiLearnActive()) return true;
    // Commands 600 to 611 keep the drop-down open: choosing 611 leaves it as it is, choosing 612
    // closes it first.
    if (item.command < 600 || item.command > 611) CloseMenuBarMenus(1);
    ExecuteMenuBarItem(&menu, menu.hoveredItem);
    return true;
}

}  // namespace

int32_t ClearMenuBarHover() {
    int32_t previous = -1;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        if (MenuBarMenus[i].hoverPart != 0 && previous < 0) previous = static_cast<int32_t>(i);
        MenuBarMenus[i].hoverPart = 0;
    }
    PointerOverMenuBar = 0;
    return previous;
}

bool MenuBarPointerMove(int32_t x, int32_t y, int32_t previousRecord, bool meterFlag, int32_t window) {
    if (window == 2) return false;
    const bool inside = PtInRectXY(x, y, MenuBarRect);
    // A point outside the bar still counts as over it when its y is smaller than the bar's top:
    // with top 40, y 30 goes on at any x, while y 50 outside the bar answers false.
    if (!inside && y >= MenuBarRect.top) return false;
    PointerOverMenuBar = 1;
    int32_t found = -1;
    for (uint32_t i = 0; i < MenuBarCount && found < 0; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        if (menu.logicalIndex == kLogicalRecord) {
            HoveredMeterBand = -1;
            const Rect32 meter = MeterRect(menu.buttonRect);
            if (meterFlag && y >= meter.top && y < meter.bottom) HoveredMeterBand = MeterBandAt(meter, x);
        }
        if (PtInRectXY(x, y, menu.buttonRect)) found = static_cast<int32_t>(i);
    }
    if (found < 0) return true;
    MenuBarMenu& menu = MenuBarMenus[found];
    menu.hoverPart = 1;
    const uint32_t now = GetTime100ths();
    // For a script menu every move over its button restarts the hover time. A fixed control
    // restarts it only on arrival from another record: with found 8, a previousRecord of 7
    // restarts it, -1 or 8 does not.
    if (!IsFixedMenuBarControl(menu) || (previousRecord != -1 && previousRecord != found)) MenuBarHoverStart = now;
    // Rows that can be hovered start at item 1, so a menu with fewer than two items has nothing to
    // list; open menus are closed instead of switched.
    if (menu.itemCount < 2) {
        CloseMenuBarMenus(1);
        ClosePopupMenu();
        return true;
    }
    bool otherOpen = false;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        if (static_cast<int32_t>(i) != found && MenuBarMenus[i].openTime >= 0) otherOpen = true;
    }
    // Hovering alone opens nothing; it moves an already open drop-down to this record, closing the
    // others before the new one gets its openTime.
    if (otherOpen) {
        CloseMenuBarMenus(1);
        ClosePopupMenu();
        OpenDropDown(found, now);
    }
    return true;
}

bool DropDownPointerMove(int32_t x, int32_t y, int32_t window) {
    if (window != kMenuBarWindow) return false;
    const int32_t now = static_cast<int32_t>(GetTime100ths());
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        MenuBarMenu& menu = MenuBarMenus[i];
        if (menu.kind == kMenuKindButton || menu.kind == kMenuKindField || menu.enabled == 0) continue;
        if (menu.openTime < 0 || menu.openTime > now) continue;
        // The drop-down in its window's own points: origin 0, 0, then height and width, as Rect32
        // takes bottom before right.
        const Rect32 own{0, 0, menu.dropRect.bottom - menu.dropRect.top, menu.dropRect.right - menu.dropRect.left};
        menu.openedByPointer = PtInRectXY(x, y, own) ? 1 : 0;
        // hoveredItem is left as it was; ChooseOnRelease tests openedByPointer first and so does
        // not use it.
        if (menu.openedByPointer == 0) continue;
        MenuBarHoverStart = static_cast<uint32_t>(now);
        menu.hoveredItem = -1;
        for (uint32_t item = 1; item < menu.itemCount; ++item) {
            if (PtInRectXY(x, y, MenuItemRect(menu, item, window))) {
                menu.hoveredItem = static_cast<int32_t>(item);
                break;
            }
        }
        return true;
    }
    return false;
}

bool MenuBarButtonEvent(int32_t x, int32_t y, uint32_t now, bool isUp, int32_t window) {
    if (window == 2) return false;
    if (!isUp && window == kMainView) {
        for (uint32_t i = 0; i < MenuBarCount; ++i) {
            MenuBarMenu& menu = MenuBarMenus[i];
            if (!HasButton(menu) && !DropDownMoved(menu)) continue;
            if ((menu.enabled == 0 && !IsMidiLearnActive()) || menu.hoverPart == 0) continue;
            ClosePopupMenu();
            if (menu.kind == kMenuKindDropDown) {
                // Read before CloseMenuBarMenus, which closes this menu too; a second press on an
                // open menu therefore leaves it closed.
                const bool wasOpen = menu.openTime >= 0;
                CloseMenuBarMenus(1);
                if (!wasOpen) OpenDropDown(static_cast<int32_t>(i), now);
                return true;
            }
            CloseMenuBarMenus(1);
            ExecuteMenuBarItem(&menu, static_cast<int32_t>(menu.currentItem));
            return true;
        }
    }
    bool openUnderPointer = false;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        if (menu.openTime >= 0 && menu.openedByPointer != 0) openUnderPointer = true;
    }
    if (!openUnderPointer) {
        if (!isUp) {
            // A press elsewhere closes the menus but answers false, so the caller can still handle
            // it.
            CloseMenuBarMenus(1);
            return false;
        }
        for (uint32_t i = 0; i < MenuBarCount; ++i) {
            if (ChooseOnRelease(MenuBarMenus[i])) return true;
        }
        return false;
    }
    // A press inside an open drop-down is used up without effect; the choice waits for the
    // release.
    if (!isUp) return true;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        if (ChooseOnRelease(MenuBarMenus[i])) return true;
    }
    (void)x;
    (void)y;
    return false;
}

bool MenuBarLearnsControllers() { return MidiLearnMode == 2 && MidiLearnController >= 0; }

void ExecuteMenuBarItem(MenuBarMenu* menu, int32_t item) {
    if (menu == nullptr || item < 0 || static_cast<uint32_t>(item) >= menu->itemCount) return;
    const MenuBarItem& row = menu->items[item];
    if (IsFixedMenuBarControl(*menu)) {
        // While a controller is being learnt with no layer selected, the click connects it to the command.
        if (MenuBarLearnsControllers() && DLFirstSelectedLayer(-1) == nullptr) {
            // Comes before the disabled test, so a disabled control can also be connected.
            DLLearnControllerTarget(1, 0, row.command, UINT64_MAX, 0);
            return;
        }
        if ((row.flags & kMenuBarItemDisabled) != 0) return;
        AnnounceDocumentChange({DocumentChange::TransportCommandAsked, -1, -1, static_cast<int32_t>(row.command)});
        menu->currentItem = static_cast<uint32_t>(item);
        return;
    }
    QDFepScript* script = MenuBarScript(*menu);
    if (script == nullptr || MenuBarScriptItem(*menu, static_cast<uint32_t>(item)) == nullptr) return;
    SetScriptWindowsVisible(true, false);
    if (menu->showsCurrent != 0) menu->currentItem = static_cast<uint32_t>(item);
    // The choice is the command's offset from kScriptMenuCommandBase: base + 3 gives 3. The
    // maximum keeps a smaller command from wrapping round in unsigned arithmetic; it gives 0.
    script->toolbarPendingChoice = static_cast<int32_t>(std::max<uint32_t>(row.command, kScriptMenuCommandBase) -
                                                        kScriptMenuCommandBase);
    // Holds the logical index, not the record's position, because RepeatLastTitle looks it up with
    // MenuBarMenuAt.
    LastUsedMenuBarMenu = static_cast<int32_t>(menu->logicalIndex);
}
