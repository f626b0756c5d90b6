// The menu bar's and the view strips' layout (see menu_bar_layout.h). Relies on the menu bar's records
// (gui/menu_bar_model.h), the menus' text measure (gui/toolkit/menu_text.h), the icons of the items
// (gui/transport_controls.h), the main view's client rectangle and the documents lock. Main thread.
#include "gui/menu_bar_layout.h"

#include <algorithm>

#include "gui/toolkit/gui_fonts.h"
#include "gui/in_window_menus.h"
#include "gui/menu_bar_model.h"
#include "gui/toolkit/menu_text.h"
#include "gui/toolkit/text_measure.h"
#include "gui/transport_controls.h"
#include "platform/main_window_slots.h"
#include "platform/mutex.h"
#include "platform/window_changes.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list_locks.h"

// Computes where the strips, buttons, drop-downs and rows lie. LayoutViewStrips must run first,
// because LayoutMenuBar takes the bar's left and right edges from MenuBarRect, whose width is 0
// until then. LayoutMenuBarRecords then fills, measures and places each record in one pass, with
// one cursor moving from the left and another from the right. Row rectangles are not stored:
// MenuItemRect derives them from dropRect and rowScale, for the layout itself and for the drawing,
// so both fields must be current before it is called.
Rect32 MenuBarRect = {kMenuBarTopOffset, 0, kMenuBarTopOffset + kMenuBarHeight, 0};
Rect32 BottomStripRect = {};
int32_t BottomStripHeight = 40;
Rect32 ProgressBarRect = {};
int32_t SliderLabelWidth = 0;

namespace {

// Matches the indent that DrawMenuBarTexts gives the rows when a list has icons.
constexpr int32_t kIconColumn = 26;
constexpr int32_t kShortcutGap = 32;
constexpr int32_t kListPadding = 28;
constexpr int32_t kTransportButtonWidth = 32;
constexpr int32_t kFieldPadding = 28;

// The gap between buttons: 2 points on a bar whose right edge is below 1024, else 8.
int32_t ButtonGap(const Rect32& bar) { return bar.right < 1024 ? 2 : 8; }

// Asks for the icons as the main view shows them while nothing plays.
bool AnyItemHasIcon(const MenuBarMenu& menu, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        if (MenuItemIcon(menu, i, false, 3) != 0) return true;
    }
    return false;
}

}  // namespace

bool LayoutViewStrips() {
    Rect32 client{};
    GetClientRect(kEditingViewHandle, &client);
    LockDocuments(kWaitForever);
    MenuBarRect = Rect32{kMenuBarTopOffset, client.left, kMenuBarTopOffset + kMenuBarHeight, client.right};
    // The strip ends 3 points below the client area, so its height on screen is still
    // BottomStripHeight.
    BottomStripRect = Rect32{client.bottom - BottomStripHeight, client.left, client.bottom + 3, client.right};
    const int32_t centreY = (client.top + client.bottom) / 2;
    const int32_t centreX = (client.left + client.right) / 2;
    ProgressBarRect = Rect32{centreY + 5, centreX - 140, centreY - 5, centreX + 140};
    int32_t width = 0;
    int32_t height = 0;
    // Without the font the width stays 0 and the label gets just the 4 points of padding.
    if (FontRegular != nullptr) GLMeasureText(FontRegular, u"100% R", &width, &height, 0, false);
    SliderLabelWidth = width + 4;
    UnlockDocuments();
    return true;
}

// With a widest text of 90, its shortcut of 30 and an icon in the list, the width is 90 + 30 + 32
// + 26 + 28 = 206.
int32_t MenuListWidth(const MenuBarMenu& menu, uint32_t limit, bool withShortcuts, MenuMeasureFunction measure) {
    const uint32_t count = limit == 0 ? menu.itemCount : std::min(limit, menu.itemCount);
    // The column is added to each item as soon as one measured item has an icon, since the texts
    // are indented together.
    const int32_t icon = AnyItemHasIcon(menu, count) ? kIconColumn : 0;
    int32_t widest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const MenuBarItem& item = menu.items[i];
        int32_t width = measure(item.text, 0);
        if (withShortcuts && item.shortcut[0] != 0) width += measure(item.shortcut, 0) + kShortcutGap;
        widest = std::max(widest, width + icon);
    }
    return widest + kListPadding;
}

int32_t MenuListWidth(const MenuBarMenu& menu, uint32_t limit, bool withShortcuts) {
    return MenuListWidth(menu, limit, withShortcuts, MenuTextWidth);
}

int32_t MenuItemHeight(const MenuBarMenu& menu, uint32_t item) {
    const int32_t base = menu.items[item].command == 1 ? kMenuSeparatorHeight : kMenuRowHeight;
    // Truncated for each row: at scale 0.55 a 26-point row becomes 14 and a 10-point separator 5.
    // A list's height must therefore be summed from its rows, not scaled as a whole.
    return static_cast<int32_t>(static_cast<float>(base) * menu.rowScale);
}

Rect32 MenuItemRect(const MenuBarMenu& menu, uint32_t item, int32_t window) {
    Rect32 rect = menu.dropRect;
    // Moves the list's top-left corner to 0, 0 for a menu window and keeps its size.
    if (window != 3) rect = Rect32{0, 0, rect.bottom - rect.top, rect.right - rect.left};
    rect.top += kMenuDropTopPad;
    rect.left += kMenuDropSidePad;
    rect.right -= kMenuDropSidePad;
    // Starts at 1 because the title has no row. With a 26-point row and a separator ahead of it,
    // item 3 begins 36 points below the top padding.
    for (uint32_t i = 1; i < item && i < menu.itemCount; ++i) rect.top += MenuItemHeight(menu, i);
    // An item past the end gets an empty rectangle just below the last row.
    rect.bottom = rect.top + (item < menu.itemCount ? MenuItemHeight(menu, item) : 0);
    return rect;
}

Rect32 MenuItemIconRect(const MenuBarMenu& menu, uint32_t item, int32_t window) {
    const Rect32 row = MenuItemRect(menu, item, window);
    // Takes back the side padding, so the 8 points count from the list's edge and not from the
    // row's.
    const int32_t left = row.left - kMenuDropSidePad + 8;
    return Rect32{row.top + 2, left, row.top + 2 + kMenuIconSize, left + kMenuIconSize};
}

Rect32 MenuButtonTextRect(const MenuBarMenu& menu) {
    Rect32 rect = menu.buttonRect;
    rect.left += 12;
    // DrawButton puts the icon from 6 to 30 points after the left edge; the title then starts at
    // 36 and clears it.
    if (menu.showsCurrent != 0 && MenuItemIcon(menu, menu.currentItem, false, 3) != 0) rect.left += kMenuIconSize;
    rect.right -= 14;
    return rect;
}

void LayoutMenuBarRecords(const Rect32& bar, int32_t scrollBarTop, int32_t recordIndex, MenuMeasureFunction measure) {
    const int32_t gap = ButtonGap(bar);
    int32_t rightCursor = bar.right - gap;
    int32_t leftCursor = bar.left;
    // Must be set before the records are filled: FillFixedMenuBarControl ends in
    // RefreshMenuBarStates, which ignores positions at or past MenuBarCount.
    MenuBarCount = ScriptMenuCount + kFixedMenuBarControls;
    for (uint32_t index = 0; index < MenuBarCount; ++index) {
        MenuBarMenu& menu = MenuBarMenus[index];
        const bool script = index < ScriptMenuCount;
        if (script) {
            // With a single record asked for, script menus keep their contents and are just
            // measured and placed again.
            if (recordIndex == -1) FillScriptMenuRecord(index);
        } else {
            const uint32_t logical = index - ScriptMenuCount;
            if (recordIndex == -1 || recordIndex == static_cast<int32_t>(index)) {
                FillFixedMenuBarControl(static_cast<int32_t>(index), logical);
            }
            // Written even without a refill, because a change in the number of script menus shifts
            // the position of the fixed controls.
            menu.logicalIndex = logical;
        }
        int32_t w = 0;
        if (menu.kind == kMenuKindDropDown) {
            // A menu that shows its choice is made wide enough for each of its items, so the
            // button does not change size with the choice; otherwise the title alone counts.
            w = MenuListWidth(menu, menu.showsCurrent != 0 ? 0 : 1, false, measure);
        } else if (menu.kind == kMenuKindButton) {
            w = kTransportButtonWidth;
        } else {
            // Measures the item's placeholder text, so the field keeps its width while the live
            // value changes.
            w = measure(menu.items[0].text, kMenuKindField) + kFieldPadding;
        }
        const int32_t d = MenuListWidth(menu, 0, true, measure);
        if (menu.logicalIndex == kLogicalRewind) {
            const int32_t room = bar.right - bar.left - 4 * w;
            // Centres four buttons, gaps not counted: on a bar from 0 to 1000 with 32-point
            // buttons the room is 872 and the first starts at 436. The maximum keeps it clear of
            // script menus that already reach further right.
            if (room >= 0) leftCursor = std::max(leftCursor, bar.left + room / 2);
        }
        const bool vexmoor = script && IsVexmoorMenu(menu);
        // The button becomes empty, but the record still gets a drop-down, whose width was
        // measured above.
        if (vexmoor) w = 0;
        const bool rightPlaced = menu.logicalIndex == kLogicalTimeSignature || menu.logicalIndex == kLogicalTempo;
        Rect32& button = menu.buttonRect;
        // These two are placed from the right edge inwards, so the first of them in record order
        // ends up rightmost.
        if (rightPlaced) {
            button.left = rightCursor - w;
            button.right = rightCursor;
        } else {
            button.left = leftCursor;
            button.right = leftCursor + w;
        }
        button.top = bar.top - 2;
        button.bottom = button.top + (menu.kind == kMenuKindField ? 28 : 26);
        Rect32& drop = menu.dropRect;
        drop.left = button.left;
        drop.right = drop.left + d;
        // Shifts a list that would leave the bar to the left at unchanged width: with the bar
        // ending at 1000, a 200-point list under a button at 900 spans 799 to 999.
        if (drop.right > bar.right - 1) {
            drop.right = bar.right - 1;
            drop.left = drop.right - d;
        }
        drop.top = bar.bottom - 2;
        // Reset before measuring, because MenuItemRect applies rowScale; a scale left from the
        // previous layout would shrink the list again.
        menu.rowScale = 1.0f;
        // MenuItemRect reads dropRect, which drop refers to, so the top must already be set. A
        // menu with a title alone gets the height of one row.
        drop.bottom = MenuItemRect(menu, menu.itemCount > 0 ? menu.itemCount - 1 : 0, 3).bottom + kMenuDropTopPad;
        // A list reaching below the time scroll bar's top is shrunk to end there; with the scroll bar's
        // top at or above the list's top there is no room to shrink into, and the rows keep their size.
        if (drop.bottom > scrollBarTop && scrollBarTop > drop.top) {
            // With the list from 24 to 624 and the scroll bar at 324, the scale is 300 / 600 = 0.5
            // and rows become 13 high.
            menu.rowScale = static_cast<float>(scrollBarTop - drop.top) / static_cast<float>(drop.bottom - drop.top);
            // Measured again from the scaled rows, so that the list's edge fits the truncated
            // heights.
            drop.bottom = MenuItemRect(menu, menu.itemCount - 1, 3).bottom + kMenuDropTopPad;
        }
        // Kept as the reference for telling later whether the list has been moved from its place
        // in the bar.
        menu.fullDropRect = drop;
        // An empty button leaves the cursor alone; otherwise it would leave a stray gap in the
        // bar.
        if (w >= 1) {
            if (rightPlaced) {
                rightCursor = button.left - gap;
            } else {
                leftCursor = button.right + gap;
            }
        }
    }
}

bool LayoutMenuBar(bool resetCurrentOnly, int32_t recordIndex) {
    if (resetCurrentOnly) {
        for (uint32_t i = 0; i < MenuBarCount; ++i) {
            if (recordIndex != -1 && recordIndex != static_cast<int32_t>(i)) continue;
            MenuBarMenu& menu = MenuBarMenus[i];
            // Item 1 is the first real choice of a script menu, item 0 its title. Rectangles and
            // contents stay untouched on this path.
            menu.currentItem = !IsFixedMenuBarControl(menu) && menu.showsCurrent != 0 ? 1 : 0;
        }
        return true;
    }
    // Menus are closed before their records are refilled and their rectangles rewritten.
    CloseMenuBarMenus(1);
    Rect32 client{};
    GetClientRect(kEditingViewHandle, &client);
    LockDocuments(kWaitForever);
    LayoutMenuBarRecords(MenuBarRect, client.bottom - kTimeScrollBarTopInset, recordIndex, MenuTextWidth);
    UnlockDocuments();
    // Called after the documents lock has been released.
    DLInvalidateSoundsPanel();
    return true;
}
