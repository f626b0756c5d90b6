// The popup menu's drawing (see popup_menu_drawing.h). Coordinates are the popup window's own (the menu's
// top-left at 0, 0); for window kind 3 every rectangle is shifted by the menu's top-left corner. Relies on
// the skin textures (gui/toolkit/skin_textures.h), the fonts and GLDrawText (gui/toolkit/gui_fonts.h, gui/toolkit/gl_draw_text.h)
// and the popup state (gui/popup_menu.h). Main thread.
#include "gui/popup_menu_drawing.h"

#include "gui/frame_steps.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/menu_bar_model.h"
#include "gui/toolkit/menu_text.h"
#include "gui/popup_menu.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/textured_quad.h"
#include "gui/transport_controls.h"

namespace {

// The open popup menu is drawn in two passes over the same rows, both reading PopupState and
// stopping at the table's terminator. The background pass lays down the panel, separators,
// highlight and icons; the item pass adds marks, titles, shortcuts and the edit button. The
// background has to come first, or its quads would cover the text. Both passes use the same fade
// alpha, so the menu fades as a whole, and both send row rectangles through Shifted to suit the
// window being drawn. The two step functions act only on the popup window's frame.
constexpr uint32_t kRandomizeCommand = 600;

uint32_t Texture(const char* name) {
    const uint32_t* slot = SkinTextureSlot(name);
    // An unknown name gives 0, the value DrawPopupMenuBackground takes as "no icon".
    return slot != nullptr ? *slot : 0;
}

// The row rectangle in the window being drawn.
Rect32 Shifted(const Rect32& rect, int32_t windowKind) {
    if (windowKind != 3) return rect;
    // The fields run top, left, bottom, right. With the menu's corner at top 100, left 300, a row
    // at top 20, left 8 is drawn at top 120, left 308.
    return Rect32{rect.top + PopupState.rect.top, rect.left + PopupState.rect.left, rect.bottom + PopupState.rect.top,
                  rect.right + PopupState.rect.left};
}

uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    // The parts are not masked, so each must lie in 0 to 255 or it spills into its neighbour.
    // Argb(255, 138, 194, 242) gives 0xFF8AC2F2.
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// The check-column icon of a row: a Vexmoor row shows the icon of its entry of the running Vexmoor
// FepScript's menu (in the drawing window's context); another row, unless checked, PopupItemIcon's.
uint32_t RowIcon(const PopupMenuItem& row, int32_t windowKind) {
    if (row.command >= kVexmoorCommandFirst && row.command <= kVexmoorCommandLast) {
        const MenuBarMenu* vexmoor = FindVexmoorPanel();
        if (vexmoor == nullptr) return 0;
        // Menu entries are counted one higher than the command offset, so the first Vexmoor
        // command asks for entry 1.
        return MenuItemIcon(*vexmoor, row.command - kVexmoorCommandFirst + 1, false, windowKind == 3 ? 3 : 0);
    }
    // A checked row gets no icon because its check mark is drawn in the same place.
    return (row.flags & PMF_CHECKED) == 0 ? PopupItemIcon(row.command) : 0;
}

bool HasCheckColumn(const PopupMenuItem* items) {
    for (const PopupMenuItem* row = items; !IsPopupTerminator(row); ++row) {
        // One such row is enough to indent the titles of the whole menu, which keeps them aligned.
        if ((row->flags & (PMF_CHECKABLE | PMF_CHECKED)) != 0) return true;
        if (row->command >= kVexmoorCommandFirst && row->command <= kVexmoorCommandLast) return true;
    }
    return false;
}

FTFont* RowFont(uint16_t flags) {
    // Small is tested first, so it wins when a row has both flags.
    if ((flags & PMF_SMALL) != 0) return FontSmall;
    if ((flags & PMF_BOLD) != 0) return FontBold;
    return FontRegular;
}

void DrawColumn(const PopupMenuItem& row, int32_t index, int32_t column, bool check, uint8_t alpha,
                int32_t windowKind) {
    uint32_t red = RGBColorRed8(row.color);
    uint32_t green = RGBColorGreen8(row.color);
    uint32_t blue = RGBColorBlue8(row.color);
    if ((row.flags & PMF_DISABLED) != 0) {
        // A disabled row keeps its hue at half brightness: a component of 200 becomes 100. Alpha
        // is untouched, so the fade still works.
        red /= 2;
        green /= 2;
        blue /= 2;
    }
    const uint32_t colour = Argb(alpha, red, green, blue);
    Rect32 rect = Shifted(column == 0 ? row.rect : row.rect2, windowKind);
    const char16_t* mark = nullptr;
    if (column == 0) {
        // The check takes precedence over the left mark. In the right column PMF_MARK_RIGHT must
        // be set for either glyph to appear, and the checked flag only chooses which one.
        if ((row.flags & PMF_CHECKED) != 0) {
            mark = u"\uF00C";
        } else if ((row.flags & PMF_MARK_LEFT) != 0) {
            mark = u"\uF058";
        }
    } else if ((row.flags & PMF_MARK_RIGHT) != 0) {
        mark = (row.flags & PMF_CHECKED) != 0 ? u"\uF00C" : u"\uF058";
    }
    if (mark != nullptr) {
        Rect32 markRect{rect.top, rect.left + 5, rect.bottom, rect.right + 5};
        GLDrawText(FontIconMedium, mark, &markRect, kTextCentreVertically, colour);
    }
    // Makes room for the mark, which was placed from the unshifted rectangle and so stays to the
    // left of the title.
    if (check) rect.left += 22;
    // GLDrawText takes the rectangle by pointer, so each call gets its own copy and rect stays
    // intact for the shortcut and the button.
    Rect32 textRect = rect;
    GLDrawText(RowFont(row.flags), PopupItemColumnText(&row, column), &textRect, kTextCentreVertically, colour);
    char16_t shown[kShortcutTextUnits];
    ShortcutText(shown, row.shortcut);
    if (shown[0] != 0) {
        Rect32 shortcutRect = rect;
        GLDrawText(FontFallback, shown, &shortcutRect, kTextAlignRight | kTextCentreVertically, colour);
    }
    if (index == PopupState.highlight && column == PopupState.highlightColumn && (row.flags & PMF_EDIT_BUTTON) != 0) {
        // The button takes the row's text colour while the pointer is on it and a fixed light blue
        // while only the row is highlighted.
        const uint32_t buttonColour = PopupState.overEditButton == 1 ? colour : Argb(alpha, 138, 194, 242);
        Rect32 buttonRect = rect;
        GLDrawText(FontIconMedium, u"\uF044", &buttonRect, kTextAlignRight | kTextCentreVertically, buttonColour);
    }
}

}  // namespace

void GLDrawTexturedRect(uint32_t texture, const Rect32& rect, uint8_t alpha) {
    // The quad wants an origin and a size, so the far edges are turned into width and height.
    GLDrawTexturedQuad(texture, alpha, false, 255, 255, 255, static_cast<float>(rect.left), static_cast<float>(rect.top),
                       static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
}

uint32_t PopupItemIcon(uint32_t command) { return command == kRandomizeCommand ? Texture("Randomize.png") : 0; }

void DrawPopupMenuBackground(int32_t windowKind) {
    if (PopupState.menuType == 0 || PopupState.items == nullptr) return;
    const uint8_t alpha = PopupMenuFadeAlpha();
    const Rect32 size = PopupMenuExtent(PopupState.items);
    GLDrawTexturedRect(Texture("Menu.png"), Shifted(size, windowKind), alpha);
    for (int32_t i = 0; !IsPopupTerminator(&PopupState.items[i]); ++i) {
        const PopupMenuItem& row = PopupState.items[i];
        const Rect32 rect = Shifted(row.rect, windowKind);
        if ((row.flags & PMF_SEPARATOR) != 0) {
            // A line one unit high, 5 below the row's top and reaching 3 past it on both sides, at
            // half the menu's alpha.
            GLDrawTexturedRect(Texture("MenuItemOn.png"), Rect32{rect.top + 5, rect.left - 3, rect.top + 6, rect.right + 3},
                               static_cast<uint8_t>(alpha / 2));
            continue;
        }
        if (i == PopupState.highlight && (row.flags & PMF_DISABLED) == 0) {
            // In a row with two columns only the one under the pointer is lit, so its own
            // rectangle is used instead of the row's first.
            const Rect32 column = Shifted(PopupState.highlightColumn == 1 ? row.rect2 : row.rect, windowKind);
            GLDrawTexturedRect(Texture("MenuItemOnHL.png"),
                               Rect32{column.top, column.left - 3, column.bottom, column.right + 3},
                               static_cast<uint8_t>(0.85 * alpha));
        }
        const uint32_t icon = RowIcon(row, windowKind);
        if (icon != 0) {
            const uint8_t iconAlpha = (row.flags & PMF_DISABLED) != 0 ? static_cast<uint8_t>(alpha / 2) : alpha;
            // A 20 by 20 square at the row's left edge, drawn after the highlight so that it stays
            // visible on top of it.
            GLDrawTexturedRect(icon, Rect32{rect.top - 1, rect.left - 3, rect.top + 19, rect.left + 17}, iconAlpha);
        }
    }
}

void DrawPopupMenuItems(int32_t windowKind) {
    // PreparePopupMenu changes the rows under this same mutex, so titles and flags cannot change
    // halfway through the pass.
    MutexGuard guard(&PopupMenuMutex);
    if (PopupState.menuType == 0 || PopupState.items == nullptr) return;
    const uint8_t alpha = PopupMenuFadeAlpha();
    const bool check = HasCheckColumn(PopupState.items);
    for (int32_t i = 0; !IsPopupTerminator(&PopupState.items[i]); ++i) {
        const PopupMenuItem& row = PopupState.items[i];
        if ((row.flags & PMF_SEPARATOR) != 0) continue;
        DrawColumn(row, i, 0, check, alpha, windowKind);
        DrawColumn(row, i, 1, check, alpha, windowKind);
    }
}

void PopupBackgroundStep(FrameState& frame) {
    if (frame.windowType == kPopupWindowKind) DrawPopupMenuBackground(frame.windowType);
}

void PopupItemsStep(FrameState& frame) {
    if (frame.windowType == kPopupWindowKind) DrawPopupMenuItems(frame.windowType);
}
