// The open popup menu (see popup_menu.h): opening, layout, placement, pointer tracking and closing.
// Relies on the tables (gui/toolkit/popup_menu_tables.h), the preparation of each type
// (gui/popup_menu_commands.h), the menu windows (gui/menu_window.h), the menu texts
// (gui/toolkit/menu_text.h), the editor's pointer time and scroll bar (editor/) and the documents lock
// (storage/fep_list_locks.h). Main thread only.
#include "gui/popup_menu.h"

#include <algorithm>

#include "editor/view/view_geometry.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/mouse_cursor.h"
#include "editor/pointer_hover.h"
#include "editor/view/time_grid_snap.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/main_opengl_view.h"
#include "gui/in_window_menus.h"
#include "gui/toolkit/menu_text.h"
#include "gui/menu_window.h"
#include "gui/popup_menu_commands.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/text_measure.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/mouse_tracking.h"
#include "editor/effects/palette_preview.h"
#include "storage/fep_list_locks.h"

namespace {

// Runs the single popup menu from opening to closing. OpenPopupMenu closes what is open, prepares
// the rows of the type, lays them out, turns their extent into a window rectangle and fills
// PopupState. PopupMenuPointerMoved later tests the pointer against the same row rectangles, so
// the layout has to come before the menu is shown. A menuType of 0 means that no menu is open.
// Opening takes the documents lock before PopupMenuMutex and releases them in the reverse order.
constexpr int32_t kCheckColumn = 22;
constexpr int32_t kMenuInset = 16;
constexpr int32_t kShortcutGap = 32;
constexpr int32_t kEditButtonWidth = 20;
constexpr int32_t kEditButtonHit = 18;
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kFadeHundredths = 20;

// One matching row is enough to indent the text of every row in both columns, which keeps the
// texts aligned. Commands in the kVexmoorCommandFirst to kVexmoorCommandLast range count even
// without a check flag.
bool HasCheckColumn(const PopupMenuItem* items) {
    for (const PopupMenuItem* row = items; !IsPopupTerminator(row); ++row) {
        if ((row->flags & (PMF_CHECKABLE | PMF_CHECKED)) != 0) return true;
        if (row->command >= kVexmoorCommandFirst && row->command <= kVexmoorCommandLast) return true;
    }
    return false;
}

FTFont* RowFont(uint16_t flags) {
    // Small is tested first, so it wins over bold when a row has both flags.
    if ((flags & PMF_SMALL) != 0) return FontSmall;
    if ((flags & PMF_BOLD) != 0) return FontBold;
    return FontRegular;
}

void MeasureWithFonts(const char16_t* text, uint16_t flags, int32_t* width, int32_t* height) {
    GLMeasureText(RowFont(flags), text[0] != 0 ? text : u" ", width, height, 0, false);
    if (text[0] == 0) *width = 0;
}

int32_t ShortcutWidthWithFonts(const char16_t* displayed) { return MenuTextWidth(displayed, 0); }

// One column's pass of the layout; raises maxFirst (column 0 rows with a text2) and maxSingle.
void LayoutColumn(PopupMenuItem* items, int32_t column, int32_t x, int32_t check, const PopupTextMeasurer& measurer,
                  int32_t* maxFirst, int32_t* maxSingle) {
    int32_t y = 8;
    for (PopupMenuItem* row = items; !IsPopupTerminator(row); ++row) {
        const char16_t* text = PopupItemColumnText(row, column);
        int32_t w = 0;
        int32_t h = 0;
        measurer.measure(text, row->flags, &w, &h);
        // Repeated here so that the rule for empty texts holds whatever measurer is passed in.
        if (text[0] == 0) w = 0;
        h += 4;
        char16_t shown[kPopupTextUnits];
        ShortcutText(shown, row->shortcut);
        if (shown[0] != 0) w += measurer.shortcutWidth(shown) + kShortcutGap;
        if ((row->flags & PMF_EDIT_BUTTON) != 0) w += kEditButtonWidth;
        // A separator has a fixed height, whatever its text measures.
        const int32_t height = (row->flags & PMF_SEPARATOR) != 0 ? kSeparatorHeight : h;
        Rect32& rect = column == 0 ? row->rect : row->rect2;
        // Neighbouring rows touch, leaving no dead strip between them. A text 14 high gives h 18
        // and a rectangle from 5 to 29; y then moves from 8 to 32, and the next rectangle starts
        // at 29.
        rect = Rect32{y - 3, x, y + height + 3, x + check + w};
        y += height + 6;
        if (column == 0) {
            // A row with a second text limits the first column alone; a row without one counts
            // towards the right edge of the whole menu.
            int32_t& limit = row->text2[0] != 0 ? *maxFirst : *maxSingle;
            limit = std::max(limit, rect.right);
        } else {
            *maxSingle = std::max(*maxSingle, rect.right);
        }
    }
}

}  // namespace

void LayoutPopupRows(PopupMenuItem* items, const PopupTextMeasurer& measurer) {
    if (items == nullptr) return;
    const int32_t check = HasCheckColumn(items) ? kCheckColumn : 0;
    int32_t maxSingle = 0;
    int32_t maxFirst = 0;
    // Two passes are needed because the second column can start only when the widest first text is
    // known. With maxFirst 120 it starts at 126.
    LayoutColumn(items, 0, kMenuInset, check, measurer, &maxFirst, &maxSingle);
    // If no row has a second text, maxFirst is still 0 and these edges are too, until the last
    // loop raises them to maxSingle.
    for (PopupMenuItem* row = items; !IsPopupTerminator(row); ++row) row->rect.right = maxFirst;
    LayoutColumn(items, 1, maxFirst + 6, check, measurer, &maxFirst, &maxSingle);
    for (PopupMenuItem* row = items; !IsPopupTerminator(row); ++row) {
        row->rect2.right = maxSingle;
        // A row with one text stretches across the full width, so the pointer hits it anywhere
        // along the line. Rows with two texts keep maxFirst, so their rectangles do not overlap.
        if (row->text2[0] == 0) row->rect.right = std::max(row->rect.right, maxSingle);
    }
}

void LayoutPopupMenu(PopupMenuItem* items) {
    if (items == nullptr) return;
    // The lock is released only if it was taken here, so a caller that already holds it, such as
    // OpenPopupMenu, still holds it afterwards.
    const bool held = MutexHeldByThisThread(&DocumentsMutex);
    if (!held) LockDocuments(kWaitForever);
    LayoutPopupRows(items, PopupTextMeasurer{MeasureWithFonts, ShortcutWidthWithFonts});
    if (!held) UnlockDocuments();
}

void LayoutPopupMenuOfType(uint32_t type) {
    // Reads context1 back from PopupState, so the opener's value must be stored there before this
    // call.
    LayoutPopupMenu(PopupMenuItems(type, PopupState.context1));
}

Rect32 PopupMenuExtent(const PopupMenuItem* items) {
    // A null or empty table leaves both at 0 and gives a size of 16 by 8.
    int32_t bottom = 0;
    int32_t right = 0;
    for (const PopupMenuItem* row = items; row != nullptr && !IsPopupTerminator(row); ++row) {
        bottom = std::max(bottom, row->rect.bottom);
        right = std::max(right, row->rect2.right);
    }
    return Rect32{0, 0, bottom + 8, right + 16};
}

Rect32 PlacePopupMenu(uint32_t type, int32_t x, int32_t y, const Rect32& size, int32_t viewRight,
                      int32_t scrollBarTop) {
    const int32_t height = size.bottom - size.top;
    const int32_t width = size.right - size.left;
    // Holds a menu that opens to the right at a left edge of -1 or more.
    const int32_t atX = std::max(x, -2);
    const bool editView = type == PopupEdit;
    Rect32 rect{};
    // With x 700, width 200 and viewRight 800 the menu would end at 900, so it flips to the left
    // of the point and spans 499 to 699.
    if (atX + width > viewRight) {
        rect.right = atX - 1;
        rect.left = rect.right - width;
    } else {
        rect.left = atX + 1;
        rect.right = rect.left + width;
    }
    // With y 500, height 120 and scrollBarTop 600 the menu would end at 620, so it goes above the
    // point, from 351 to 471, or from 380 to 500 for the editing view's menu.
    if (y + height > scrollBarTop) {
        rect.bottom = y - (editView ? 0 : 29);
        rect.top = rect.bottom - height;
    } else {
        rect.top = y - (editView ? 0 : 8);
        rect.bottom = rect.top + height;
    }
    return rect;
}

void OpenPopupMenu(uint32_t type, int32_t x, int32_t y, uint64_t context1, uint32_t context2) {
    CloseMenuBarMenus(0);
    ClosePopupMenu();
    ResetMouseTracking();
    ResetPanelsHover();
    // The documents lock is taken before PopupMenuMutex, which ranks after it; the layout re-enters it.
    LockDocuments(kWaitForever);
    WaitForMutex(&PopupMenuMutex, kWaitForever);
    PopupState.context1 = context1;
    PopupState.context2 = context2;
    PopupMenuItem* items = PopupMenuItems(type, context1);
    bool open = items != nullptr;
    if (open) {
        LastPopupPointer = PopupPointer{-1, -1};
        // The tables outlive a menu, so disabled marks from the last opening are cleared before
        // PreparePopupMenu runs.
        for (PopupMenuItem* row = items; row->text[0] != 0; ++row) row->flags &= static_cast<uint16_t>(~PMF_DISABLED);
        open = PreparePopupMenu(type, items);
    }
    // When nothing opens, menuType keeps the 0 that ClosePopupMenu left, although the context
    // values are already replaced.
    if (open) {
        LayoutPopupMenuOfType(type);
        const Rect32 size = PopupMenuExtent(items);
        if (x == -1 && y == -1) {
            PointerInfo pointer{};
            GetPointerPosition(&pointer);
            x = pointer.x - 16;
            // Negated because PlacePopupMenu counts y downwards.
            y = -pointer.y;
        }
        PopupState.rect = PlacePopupMenu(type, x, y, size, MainViewRect.right, TimeScrollBarRect.top);
        PositionMenuWindow(PopupState.rect, kPopupWindowKind);
        PopupState.items = items;
        PopupState.openTime = GetTime100ths();
        PopupState.menuType = type;
        PopupState.highlight = -1;
        PopupState.highlightColumn = -1;
        PopupState.overEditButton = -1;
        // Snapping works on a copy, so PointerTime itself is unchanged.
        float time = PointerTime;
        SnapTimeToGrid(&time, 0, false, -1, nullptr, false);
        PopupMenuTime = time;
        ResetMouseTracking();
        PopupState.pointerInside = 1;
    }
    ReleaseMutex(&PopupMenuMutex);
    UnlockDocuments();
    if (open) UpdateMouseCursor();
}

bool ClosePopupMenu() {
    WaitForMutex(&PopupMenuMutex, kWaitForever);
    const bool wasOpen = PopupState.menuType != 0;
    if (wasOpen) {
        // The items pointer stays on the last table, so menuType is what tells whether a menu is
        // open.
        PopupState.menuType = 0;
        PopupState.highlight = -1;
        PopupState.pointerInside = 0;
    }
    ReleaseMutex(&PopupMenuMutex);
    if (!wasOpen) return false;
    // Done after the mutex is released, because hiding the window takes the documents lock, which
    // ranks before PopupMenuMutex.
    HidePopupMenuWindow();
    DLStopSoundPreview(false);
    return true;
}

bool PopupMenuPointerMoved(int32_t x, int32_t y, int32_t windowKind) {
    if (windowKind != kPopupWindowKind) return false;
    // Cleared before the search, so moving off the rows, or onto a separator or disabled row,
    // leaves nothing highlighted.
    PopupState.highlight = -1;
    PopupState.highlightColumn = -1;
    PopupState.overEditButton = -1;
    PopupState.pointerInside = 0;
    if (PopupState.menuType == 0 || PopupState.items == nullptr) return false;
    LastPopupPointer = PopupPointer{x, y};
    const Rect32 size = PopupMenuExtent(PopupState.items);
    // Outside the menu the move still counts as handled, just without a highlight.
    if (!PtInRectXY(x, y, size)) return true;
    PopupState.pointerInside = 1;
    for (int32_t i = 0; !IsPopupTerminator(&PopupState.items[i]); ++i) {
        const PopupMenuItem& row = PopupState.items[i];
        if ((row.flags & (PMF_SEPARATOR | PMF_DISABLED)) != 0) continue;
        int32_t column = -1;
        if (row.text[0] != 0 && PtInPopupRect(row.rect, x, y, windowKind)) {
            column = 0;
        } else if (row.text2[0] != 0 && PtInPopupRect(row.rect2, x, y, windowKind)) {
            column = 1;
        }
        if (column < 0) continue;
        PopupState.highlight = i;
        PopupState.highlightColumn = column;
        PopupState.overEditButton = 0;
        const Rect32& rect = column == 0 ? row.rect : row.rect2;
        // The button is the last 18 points of the matched column's rectangle: with a right edge of
        // 200 it starts at x 182.
        if ((row.flags & PMF_EDIT_BUTTON) != 0 && x >= rect.right - kEditButtonHit) PopupState.overEditButton = 1;
        return true;
    }
    return true;
}

uint8_t PopupFadeAlphaAfter(int32_t elapsed100ths) {
    // Returning early also keeps the product below from overflowing for a menu open a long time.
    // Ten hundredths give 127, and a negative time is clamped to 0.
    if (elapsed100ths >= kFadeHundredths) return 255;
    return static_cast<uint8_t>(std::clamp(elapsed100ths * 255 / kFadeHundredths, 0, 255));
}

uint8_t PopupMenuFadeAlpha() {
    return PopupFadeAlphaAfter(static_cast<int32_t>(GetTime100ths() - PopupState.openTime));
}

bool PtInPopupRect(const Rect32& rect, int32_t x, int32_t y, int32_t windowKind) {
    if (windowKind != 3) return PtInRectXY(x, y, rect);
    // Row rectangles are relative to the menu, so for this kind the menu's corner is added: a row
    // starting at 16 in a menu placed at 300 is tested from 316.
    const Rect32 shifted{rect.top + PopupState.rect.top, rect.left + PopupState.rect.left,
                         rect.bottom + PopupState.rect.top, rect.right + PopupState.rect.left};
    return PtInRectXY(x, y, shifted);
}

void RequestPopupRedraw() {
    const GuiContext* record = GuiContextRecord(kPopupWindowKind);
    if (record != nullptr && record->window != nullptr) record->window->openGLView()->setNeedsDisplay();
}
