// The side panels' drawing (see side_panel_drawing.h). Main thread, inside a frame holding the side-panel
// mutex.
#include "gui/side_panel_drawing.h"

#include <algorithm>
#include <string>

#include "gui/gl_draw_text.h"
#include "gui/gui_fonts.h"
#include "gui/gui_vertex_batch.h"
#include "gui/panel_layout.h"
#include "gui/round_rects.h"
#include "gui/text_measure.h"
#include "platform/clocks.h"

namespace {

constexpr uint32_t kOpaque = 255;
constexpr uint32_t kRowAlpha = 0x7F;
constexpr PanelRgb kLineColour{51, 72, 90};
constexpr uint32_t kIconDimMs = 1000;
// Rows are drawn down to this far below the content's bottom edge.
constexpr int32_t kRowsBelowContent = 10;
constexpr int32_t kChildrenBelowContent = 8;

// Entry flags that hide an entry while the pointer is not where they ask for.
constexpr uint16_t kEntryDisabled = 4;
constexpr uint16_t kEntryRowHoverOnly = 8;
constexpr uint16_t kEntryChildHoverOnly = 16;
constexpr uint16_t kEntryPanelHoverOnly = 32;
// Text styles.
constexpr uint16_t kStyleRight = 1;
constexpr uint16_t kStyleCentred = 2;
constexpr uint16_t kStyleRowHoverOnly = 4;
constexpr uint16_t kStylePanelHoverOnly = 16;
// Row flag: shown only while the pointer is over the panel's content.
constexpr uint16_t kRowContentHoverOnly = 64;
// The icon font's id.
constexpr uint32_t kIconFont = 13;
// Fonts drawn whole, without an ellipsis.
constexpr uint32_t kUncutFont = 12;

bool Shown(const GuiPanel& panel) {
    return (panel.state == kPanelCollapsed || panel.state == kPanelOpen) && (panel.flags & kPanelSuppressed) == 0;
}

bool PointerOverPanel(const GuiPanel& panel) {
    return (panel.flags & (kPanelPointerOverHeader | kPanelPointerOverContent)) != 0;
}

bool PointerOverRow(const PanelItem& row) { return (row.flags & kRowPointerOver) != 0; }

uint16_t Component(float value) { return static_cast<uint16_t>(std::clamp(value, 0.0f, 255.0f)); }

// The black column behind every docking slot of the left and right sides that shows a panel.
void SlotColumns(uint32_t* count) {
    for (uint32_t side : {kPanelSideLeft, kPanelSideRight}) {
        for (uint8_t slot = 0; slot < 8; ++slot) {
            const DockSlot& dock = DockSlots[side][slot];
            if (dock.width == 0) continue;
            const bool shows = std::any_of(GuiPanels.begin(), GuiPanels.end(), [&](const GuiPanel& panel) {
                return panel.side == side && panel.slot == slot && Shown(panel);
            });
            if (!shows) continue;
            const int32_t w = static_cast<int32_t>(PanelWidthScale[side] * static_cast<float>(dock.width));
            Rect32 column = dock.handleRect;
            if (side == kPanelSideLeft) {
                column.left = column.right - w;
            } else {
                column.right = column.left + w;
            }
            if (column.bottom > column.top && column.right > column.left) GLFillRect(count, &column, 0xFF000000);
        }
    }
}

void HeaderShapes(uint32_t* count, const GuiPanel& panel) {
    const bool left = panel.side == kPanelSideLeft;
    const bool collapsed = panel.state == kPanelCollapsed;
    const uint32_t corners = left ? (collapsed ? 10u : 2u) : (collapsed ? 5u : 1u);
    const PanelRgb shade = PanelShadeColour(panel.colour, panel.side);
    Rect32 header = panel.headerRect;
    header.bottom -= 3;
    if (header.bottom <= header.top || header.right <= header.left) return;
    GLFillRoundRectGradient(count, &header, PanelArgb(panel.colour, kOpaque), PanelArgb(shade, kOpaque), 4, corners);
    const Rect32 highlight{header.top, header.left + 4, header.top + 1, header.right - 4};
    GLFillRectGradientH(count, &highlight, PanelArgb(LightenColour(panel.colour, 0.1f), kOpaque),
                        PanelArgb(shade, kOpaque));
    const int32_t inset = collapsed ? 2 : 0;
    const Rect32 edge{header.bottom - 1, header.left + inset, header.bottom, header.right - inset};
    GLFillRectGradientH(count, &edge, PanelArgb(ScaleColour(panel.colour, 0.9f), kOpaque), PanelArgb(shade, kOpaque));
}

// Whether the entry is drawn at all while the pointer is where the records say.
bool EntryVisible(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    if ((entry.flags & kEntryPanelHoverOnly) != 0 &&
        (!PointerOverPanel(panel) || (entry.flags & kEntryDisabled) != 0 || (row.flags & kRowDisabled) != 0)) {
        return false;
    }
    const PanelItem& owner = row.parent != nullptr ? *row.parent : row;
    if ((entry.flags & kEntryRowHoverOnly) != 0 && !PointerOverRow(owner)) return false;
    if ((entry.flags & kEntryChildHoverOnly) != 0 && row.parent != nullptr && !PointerOverRow(row)) return false;
    return true;
}

bool TextStyleVisible(const GuiPanel& panel, const PanelItem& row, uint16_t style) {
    if ((style & kStyleRowHoverOnly) != 0 && !PointerOverRow(row)) return false;
    if ((style & kStylePanelHoverOnly) != 0 && !PointerOverPanel(panel)) return false;
    return true;
}

void RowShapes(uint32_t* count, const GuiPanel& panel, const PanelItem& row, bool header) {
    const bool selected = (row.flags & kRowSelected) != 0;
    const bool coloured = !(row.colour == PanelRgb{});
    if (!header && (selected || (coloured && row.progress == 0))) {
        PanelRgb colour = row.colour;
        if (selected) colour = row.selectedColour == PanelRgb{} ? kPanelLightBlue : row.selectedColour;
        Rect32 rect{std::max(row.rect.top, panel.contentRect.top), row.rect.left + 1, row.rect.bottom, row.rect.right - 1};
        if (rect.bottom > rect.top) {
            GLFillRoundRectGradient(count, &rect, PanelArgb(colour, kRowAlpha),
                                    PanelArgb(PanelShadeColour(colour, panel.side), kRowAlpha), 2,
                                    panel.side == kPanelSideLeft ? 10u : 5u);
        }
    }
    for (const PanelEntry& entry : row.entries) {
        if (entry.kind != kEntryLine || !EntryVisible(panel, row, entry)) continue;
        const float y = static_cast<float>(entry.rect.top + entry.rect.bottom) / 2.0f;
        const uint32_t argb = PanelArgb(kLineColour, kOpaque);
        GLAddLine(count, argb, argb, static_cast<float>(entry.rect.left + 4), y, static_cast<float>(entry.rect.right - 2), y);
    }
}

uint32_t TextFlags(uint16_t style) {
    uint32_t flags = kTextCentreVertically;
    if ((style & kStyleRight) != 0) flags |= kTextAlignRight;
    if ((style & kStyleCentred) != 0) flags |= kTextCentreHorizontally;
    return flags;
}

// A title grows over the header buttons hidden at the moment.
Rect32 TitleRect(const GuiPanel& panel, const PanelItem& row, const PanelEntry& title) {
    Rect32 rect = title.rect;
    for (const PanelEntry& entry : row.entries) {
        const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
        if (entry.kind != kEntryButton || text == nullptr) continue;
        if (TextStyleVisible(panel, row, text->style)) continue;
        rect.left = std::min(rect.left, entry.rect.left);
        rect.right = std::max(rect.right, entry.rect.right);
    }
    return rect;
}

void TextEntry(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
    if (text == nullptr || text->text.empty() || !TextStyleVisible(panel, row, text->style)) return;
    FTFont* font = GuiFontById(text->font);
    if (font == nullptr) return;
    const bool disabled = (entry.flags & kEntryDisabled) != 0 || (row.flags & kRowDisabled) != 0;
    Rect32 rect = entry.width == kEntryWidthRest && row.type == 1 ? TitleRect(panel, row, entry) : entry.rect;
    if (rect.right <= rect.left) return;
    std::u16string shown = text->text;
    if (text->font != kUncutFont) FitTextWithEllipsis(font, shown.data(), rect.right - rect.left);
    GLDrawText(font, shown.c_str(), &rect, TextFlags(text->style), PanelArgb(text->colour, disabled ? 128 : kOpaque));
}

void IconEntry(const PanelItem& row, const PanelEntry& entry, uint32_t now) {
    const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
    if (text == nullptr || text->text.empty()) return;
    FTFont* font = GuiFontById(kIconFont);
    if (font == nullptr) return;
    const bool dimmed = text->timeStamp != 0 && !PointerOverRow(row) && now - text->timeStamp > kIconDimMs;
    const char16_t glyph[2] = {text->text[0], 0};
    Rect32 rect = entry.rect;
    const int32_t shift = row.type == 1 ? 3 : 0;
    rect.left -= shift;
    rect.right -= shift;
    GLDrawText(font, glyph, &rect, kTextCentreHorizontally | kTextCentreVertically,
               PanelArgb(text->colour, dimmed ? 128 : kOpaque));
}

void RowTexts(const GuiPanel& panel, const PanelItem& row, uint32_t now) {
    for (const PanelEntry& entry : row.entries) {
        if (!EntryVisible(panel, row, entry)) continue;
        if (entry.kind == kEntryButton || entry.kind == kEntryTitle) TextEntry(panel, row, entry);
        if (entry.kind == kEntryIcon) IconEntry(row, entry, now);
    }
}

// Draws the row and its children for the pass, skipping rows above the content and stopping below it;
// false once a row lies far enough below the content that nothing further shows.
bool DrawRow(uint32_t* count, int32_t pass, const GuiPanel& panel, const PanelItem& row, uint32_t now, bool child) {
    const Rect32& content = panel.contentRect;
    if (row.rect.bottom >= content.bottom + (child ? kChildrenBelowContent : kRowsBelowContent)) return false;
    if ((row.flags & kRowContentHoverOnly) != 0 &&
        ((panel.flags & kPanelPointerOverContent) == 0 || (row.flags & kRowDisabled) != 0)) {
        return true;
    }
    if (row.rect.bottom > content.top) {
        if (pass == 1) RowShapes(count, panel, row, false);
        if (pass == 2) RowTexts(panel, row, now);
    }
    if ((row.flags & kRowCollapsed) != 0) return true;
    for (const PanelItem& childRow : row.children) {
        if (!DrawRow(count, pass, panel, childRow, now, true)) break;
    }
    return true;
}

void DrawPanel(uint32_t* count, int32_t pass, const GuiPanel& panel, uint32_t now) {
    if (!Shown(panel)) return;
    if (pass == 1) HeaderShapes(count, panel);
    if (pass == 1) RowShapes(count, panel, panel.header, true);
    if (pass == 2) RowTexts(panel, panel.header, now);
    const Rect32& content = panel.contentRect;
    if (panel.state != kPanelOpen || content.bottom <= content.top) return;
    if (pass == 1) {
        Rect32 background = content;
        background.right += 12;
        GLFillRectGradientV(count, &background, PanelArgb(ScaleColour(panel.colour, 0.1f), kOpaque), 0xFF000000);
    }
    for (const PanelItem& row : panel.rows) {
        if (!DrawRow(count, pass, panel, row, now, false)) break;
    }
}

}  // namespace

PanelRgb PanelShadeColour(PanelRgb colour, uint32_t side) {
    if (side != kPanelSideLeft && side != kPanelSideRight) return colour;
    return ScaleColour(colour, 0.75f);
}

PanelRgb LightenColour(PanelRgb colour, float amount) {
    const auto lighten = [amount](uint16_t c) {
        return Component(static_cast<float>(c) + (255.0f - static_cast<float>(c)) * amount);
    };
    return PanelRgb{lighten(colour.r), lighten(colour.g), lighten(colour.b)};
}

PanelRgb ScaleColour(PanelRgb colour, float factor) {
    return PanelRgb{Component(static_cast<float>(colour.r) * factor), Component(static_cast<float>(colour.g) * factor),
                    Component(static_cast<float>(colour.b) * factor)};
}

uint32_t PanelArgb(PanelRgb colour, uint32_t alpha) {
    return (std::min(alpha, 255u) << 24) | (static_cast<uint32_t>(std::min<uint16_t>(colour.r, 255)) << 16) |
           (static_cast<uint32_t>(std::min<uint16_t>(colour.g, 255)) << 8) | std::min<uint16_t>(colour.b, 255);
}

void DrawSidePanels(FrameState& frame, int32_t pass) {
    if (pass == 0) return;
    const uint32_t now = GetTickCount();
    if (pass == 1) SlotColumns(&frame.vertexCount);
    for (const GuiPanel& panel : GuiPanels) DrawPanel(&frame.vertexCount, pass, panel, now);
}
