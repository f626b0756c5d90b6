// Drawing the menu bar (see menu_bar_drawing.h). Relies on the bar's records (gui/menu_bar_model.h)
// and layout (gui/menu_bar_layout.h), the transport controls (gui/transport_controls.h), the skin
// textures, the fonts and GLDrawText. Main thread, inside a frame.
#include "gui/menu_bar_drawing.h"

#include <algorithm>
#include <cmath>

#include "audio_io/input_layers/midi_learn.h"
#include "editor/view/view_furniture_hover.h"
#include "gui/frame_steps.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu_drawing.h"
#include "gui/toolkit/skin_textures.h"
#include "gui/transport_controls.h"
#include "platform/clocks.h"
#include "render/meter_bands.h"

namespace {

// Draws the records of MenuBarMenus in passes: filled shapes into the frame's vertex batch, then
// textures, then texts. The window number picks what a pass shows: the main view gets the row of
// buttons, window 0 the open drop-down. The rectangles come from the layout, so nothing is placed
// here beyond small offsets, and the drawing reads the records without changing them. The
// drop-down passes look up the open menu afresh and compare its openTime with the clock, which
// keeps background, rows and texts in step. MenuBarShapesStep leaves the alpha in the frame that
// MenuBarTextsStep later uses.
constexpr int32_t kMainView = 3;
// A tenth of a second. DrawDropDownBackground has the same span written as 10.0f, so the two must
// change together or the rows appear before or after the background is complete.
constexpr int32_t kUnrollHundredths = 10;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kLearntControlColour = 0xFF500E30u;  // opaque (80, 14, 48): a control the learnt controller drives

// The slot is read at each call instead of being kept, and a name without a slot gives texture 0.
uint32_t Skin(const char* name) {
    const uint32_t* slot = SkinTextureSlot(name);
    return slot != nullptr ? *slot : 0;
}

// An empty width means no button. The layout gives the Vexmoor menu width 0, so the button loops
// pass over it.
bool HasButton(const MenuBarMenu& menu) { return menu.buttonRect.right > menu.buttonRect.left; }

// The layout stores the same rectangle in dropRect and fullDropRect, so a difference means the
// list has been placed elsewhere since. OpenMenu uses this to accept a menu that has no button.
bool DropDownMoved(const MenuBarMenu& menu) {
    const Rect32& a = menu.dropRect;
    const Rect32& b = menu.fullDropRect;
    return a.top != b.top || a.left != b.left || a.bottom != b.bottom || a.right != b.right;
}

// A closed menu has openTime -1, so 0 is a valid opening time and the test has to be >= 0.
bool OpenList(const MenuBarMenu& menu) {
    return menu.openTime >= 0 && menu.enabled != 0 && menu.kind == kMenuKindDropDown;
}

// The rows show once the background has unrolled.
bool RowsShown(const MenuBarMenu& menu, uint32_t now) {
    // Item 0 is the title and has no row, so a list needs two items to show one. A menu opened at
    // 500 shows its rows from 510 on.
    return OpenList(menu) && menu.itemCount >= 2 && static_cast<int32_t>(now) - menu.openTime >= kUnrollHundredths;
}

// The clamp keeps an alpha above 255 from losing its high bits in the shift. Alpha 127 with white
// gives 0x7FFFFFFF; rgb must leave its top byte clear.
uint32_t WithAlpha(uint32_t alpha, uint32_t rgb) { return (std::min<uint32_t>(alpha, 255) << 24) | rgb; }

void DrawDropDownBackground(const MenuBarMenu& menu, uint32_t now) {
    // Rect32 is ordered top, left, bottom, right. The list starts at 0, 0 because menu window 0
    // has its own coordinates.
    Rect32 rect{0, 0, menu.dropRect.bottom - menu.dropRect.top, menu.dropRect.right - menu.dropRect.left};
    // Grows from 0 to 1 over ten hundredths: 4 hundredths after opening, a list 200 high is drawn
    // 80 high.
    const float factor = std::min(10.0f, static_cast<float>(static_cast<int32_t>(now) - menu.openTime)) / 10.0f;
    if (factor < 0.99f) rect.bottom = static_cast<int32_t>(std::lround(static_cast<float>(rect.bottom) * factor));
    GLDrawTexturedRect(Skin("Menu.png"), rect, 255);
    // The edge strip takes the shortened bottom, so it unrolls together with the background.
    GLDrawTexturedRect(Skin("MenuEdge.png"), Rect32{rect.top, rect.left, rect.bottom, rect.left + 2}, 127);
}

void DrawDropDownRows(const MenuBarMenu& menu, int32_t window) {
    for (uint32_t i = 1; i < menu.itemCount; ++i) {
        const MenuBarItem& item = menu.items[i];
        const Rect32 row = MenuItemRect(menu, i, window);
        // Command 1 marks a separator: a line one point high, 5 below the row's top, which is the
        // middle of an unscaled 10-point row. It gets neither highlight nor icon.
        if (item.command == 1) {
            GLDrawTexturedRect(Skin("MenuItemOn.png"), Rect32{row.top + 5, row.left, row.top + 6, row.right}, 127);
            continue;
        }
        if (static_cast<int32_t>(i) == menu.hoveredItem) {
            // Drawn before the icon so that the icon stays on top, and 4 points wider than the row
            // on both sides.
            GLDrawTexturedRect(Skin("MenuItemOnHL.png"), Rect32{row.top, row.left - 4, row.bottom, row.right + 4}, 216);
        }
        const uint32_t icon = MenuItemIcon(menu, i, false, window);
        if (icon != 0) {
            Rect32 square = MenuItemIconRect(menu, i, window);
            square.top -= 1;
            square.bottom -= 1;
            GLDrawTexturedRect(icon, square, (item.flags & kMenuBarItemDisabled) != 0 ? 127 : 255);
        }
    }
}

void DrawButton(const MenuBarMenu& menu, bool playingFlag) {
    const bool open = menu.openTime >= 0;
    const bool hovered = menu.hoverPart != 0;
    // An open menu stays lit wherever the pointer is, while a hovered one also needs the pointer
    // inside the view, so a hoverPart left set does not keep it lit. A disabled menu is not lit in
    // either case.
    const bool highlighted = menu.enabled != 0 && (open || (hovered && IsMouseInsideView()));
    const uint8_t alpha = menu.enabled != 0 ? 255 : 127;
    const Rect32& b = menu.buttonRect;
    if (menu.kind != kMenuKindField) {
        const Rect32 back{b.top, b.left + 1, b.bottom, b.right};
        GLDrawTexturedRect(Skin(highlighted ? "MenuItemOn.png" : "MenuItem.png"), back, alpha);
    }
    // The icon belongs to the current item, so a menu that shows its choice changes icon with it.
    // Texture 0 means no icon, and the background stands alone.
    const uint32_t icon = MenuItemIcon(menu, menu.currentItem, playingFlag, kMainView);
    if (icon == 0) return;
    // With 4 points on the left, a 24-point icon sits centred in the 32-point transport button.
    const int32_t left = b.left + (menu.kind == kMenuKindButton ? 4 : 6);
    GLDrawTexturedRect(icon, Rect32{b.top + 1, left, b.top + 25, left + 24}, alpha);
}

// While a controller is being learnt: a fixed control whose command it already drives.
bool LearntControl(const MenuBarMenu& menu) {
    if (!MenuBarLearnsControllers() || !IsFixedMenuBarControl(menu) || menu.itemCount == 0) return false;
    return DLIsTargetOnLearnController(1, 0, menu.items[0].command, UINT64_MAX, 0);
}

// The first record whose drop-down is open, or null.
const MenuBarMenu* OpenMenu() {
    // Should several lists be open, the first in record order wins, for the textures and the texts
    // alike.
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        if ((HasButton(MenuBarMenus[i]) || DropDownMoved(MenuBarMenus[i])) && OpenList(MenuBarMenus[i])) {
            return &MenuBarMenus[i];
        }
    }
    return nullptr;
}

}  // namespace

void DrawMenuBar(uint32_t* vertexCount, bool playingFlag, uint32_t* alphaOut, bool* activeOut, int32_t phase,
                 int32_t window) {
    bool active = false;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        // Records without a button count too, and the scan runs before the window and phase are
        // looked at, so each call answers the same for the same records.
        if (menu.hoverPart != 0 || menu.openedByPointer != 0 || menu.openTime >= 0) active = true;
    }
    // Both outputs are set ahead of the early returns, so a caller gets them even when nothing is
    // drawn.
    if (activeOut != nullptr) *activeOut = active;
    if (alphaOut != nullptr) *alphaOut = 255;
    const uint32_t now = GetTime100ths();
    if (window == 0) {
        // The drop-down consists of textures, so it has nothing to add in the shape phase.
        if (phase != 1) return;
        const MenuBarMenu* menu = OpenMenu();
        if (menu == nullptr) return;
        DrawDropDownBackground(*menu, now);
        if (RowsShown(*menu, now)) DrawDropDownRows(*menu, window);
        return;
    }
    if (window != kMainView) return;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        if (!HasButton(menu)) continue;
        if (phase == 0) {
            if (vertexCount != nullptr && LearntControl(menu)) {
                const Rect32& b = menu.buttonRect;
                // Reaches past the button on each side, so a rim of the mark stays visible around
                // the button's background.
                const Rect32 mark{b.top - 2, b.left - 1, b.bottom + 2, b.right + 3};
                GLFillRect(vertexCount, &mark, kLearntControlColour);
            }
            if (menu.logicalIndex == kLogicalRecord && playingFlag && vertexCount != nullptr) {
                DrawLevelMeter(vertexCount, MeterRect(menu.buttonRect), SpectrumMeterLevels);
            }
        } else {
            DrawButton(menu, playingFlag);
        }
    }
}

void DrawMenuBarTexts(uint32_t alpha, bool readoutFlag, int32_t window) {
    const uint32_t now = GetTime100ths();
    if (window == 0) {
        const MenuBarMenu* menu = OpenMenu();
        if (menu == nullptr || !RowsShown(*menu, now)) return;
        bool icons = false;
        // One icon is enough to indent every row, which keeps the texts aligned; the search stops
        // at the first one found.
        for (uint32_t i = 1; i < menu->itemCount && !icons; ++i) icons = MenuItemIcon(*menu, i, false, window) != 0;
        // Below half scale a 26-point row is less than 13 points high, too low for the regular
        // font.
        const bool small = menu->rowScale < 0.5f;
        for (uint32_t i = 1; i < menu->itemCount; ++i) {
            const MenuBarItem& item = menu->items[i];
            if (item.command == 1) continue;
            Rect32 row = MenuItemRect(*menu, i, window);
            // The same 26 points that MenuListWidth reserves as the icon column; a different value
            // here would make texts overrun the measured width.
            if (icons) row.left += 26;
            const uint32_t colour = WithAlpha((item.flags & kMenuBarItemDisabled) != 0 ? 127 : 255, kWhite);
            // GLDrawText takes its rectangle by pointer, so it gets a copy and row stays intact
            // for the shortcut.
            Rect32 textRect = row;
            GLDrawText(small ? FontSmall : FontRegular, item.text, &textRect, kTextCentreVertically, colour);
            if (item.shortcut[0] != 0) {
                Rect32 shortcutRect = row;
                GLDrawText(small ? FontFallbackSmall : FontFallback, item.shortcut, &shortcutRect,
                           kTextAlignRight | kTextCentreVertically, colour);
            }
        }
        return;
    }
    if (window != kMainView) return;
    for (uint32_t i = 0; i < MenuBarCount; ++i) {
        const MenuBarMenu& menu = MenuBarMenus[i];
        if (!HasButton(menu)) continue;
        if (menu.kind == kMenuKindDropDown || menu.kind == kMenuKindField) {
            // Halving follows the bar's own alpha: 255 becomes 127 for a disabled menu.
            const uint32_t textAlpha = menu.enabled != 0 ? alpha : alpha / 2;
            char16_t field[256];
            // currentItem can lie past the end after a refill with fewer items; the title is then
            // empty.
            const char16_t* text = menu.currentItem < menu.itemCount ? menu.items[menu.currentItem].text : u"";
            FTFont* font = FontRegular;
            if (menu.kind == kMenuKindField) {
                // A field shows its live text, not the item's own text, which serves to size the
                // button. The bold font marks hovering.
                text = FieldText(menu, field, 256) ? field : u"";
                font = menu.hoverPart != 0 ? FontBold16 : FontText16;
            }
            Rect32 rect = MenuButtonTextRect(menu);
            if (font != nullptr) GLDrawText(font, text, &rect, kTextCentreVertically, WithAlpha(textAlpha, kWhite));
        }
        DrawTransportReadouts(menu, readoutFlag);
    }
}

// Refreshes the enabled state of the records each time the step runs, but leaves the item flags as
// the last fill set them.
void MenuBarStatesStep(FrameState& frame) { RefreshMenuBarStates(-1, false, frame.sidePanelHeld); }

void MenuBarShapesStep(FrameState& frame) {
    bool active = false;
    // The alpha goes into the frame because MenuBarTextsStep reads it later.
    DrawMenuBar(&frame.vertexCount, frame.busy, &frame.menuBarAlpha, &active, 0, frame.windowType);
}

void MenuBarTexturesStep(FrameState& frame) {
    bool active = false;
    uint32_t alpha = 0;
    // No batch is passed because phase 1 adds no shapes, and the local alpha leaves the frame's
    // value alone.
    DrawMenuBar(nullptr, frame.busy, &alpha, &active, 1, frame.windowType);
}

void MenuBarTextsStep(FrameState& frame) {
    // An alpha of 0 is taken as not set and replaced by full opacity, so the texts cannot be faded
    // out completely this way.
    DrawMenuBarTexts(frame.menuBarAlpha != 0 ? frame.menuBarAlpha : 255, frame.validTrack, frame.windowType);
}

void MenuDropDownStep(FrameState& frame) {
    bool active = false;
    uint32_t alpha = 0;
    // The playing flag has no effect here: the path for window 0 does not read it.
    DrawMenuBar(nullptr, false, &alpha, &active, 1, frame.windowType);
}

void MenuDropDownTextsStep(FrameState& frame) { DrawMenuBarTexts(255, false, frame.windowType); }
