// The side panels' drawing (see side_panel_drawing.h). Main thread, inside a frame holding the side-panel
// mutex.
#include "gui/side_panel_drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <variant>
#include <string>
#include <unordered_map>

#include "audio_io/playback/transport.h"
#include "audio_io/text_with_halo.h"
#include "document/selection/selection.h"
#include "document/view_ranges.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/fep_list_panel.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/panel_colours.h"
#include "gui/main_opengl_view.h"
#include "gui/panel_hover_fades.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/panel_area.h"
#include "gui/popup_menu_drawing.h"
#include "gui/toolkit/round_rects.h"
#include "gui/side_panel_pointer.h"
#include "gui/toolkit/text_measure.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "gui/palette_panels.h"
#include "render/note_effect_tail.h"
#include "sounds/palette_targets.h"
#include "sounds/panel_row_types.h"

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
constexpr uint16_t kEntryChildHoverOnly = 16;
constexpr uint16_t kEntryPanelHoverOnly = 32;
// Entry flags the pointer handling and drawing read besides hovered: no hover frame or knob; a slider
// drawn as a filled bar in its colour.
constexpr uint16_t kEntryNoHoverFrame = 64;
constexpr uint16_t kEntryFilledSlider = 256;
// A slider's value and reference closer than this leave it unset.
constexpr float kSliderSetDistance = 0.001f;
// Sliders are labelled over their own width in rows at least this wide, else over all of the row's sliders.
constexpr int32_t kWideRow = 480;
// A hovered slider at least this wide shows its value text in the last 40 points.
constexpr int32_t kValueTextMinWidth = 96;
constexpr int32_t kValueTextWidth = 40;
// The vertical scroll bar's width, its thumb's inset and shortest length.
constexpr int32_t kScrollBarWidth = 12;
constexpr int32_t kThumbMinLength = 24;
constexpr uint32_t kThumbGrey = 0xD0D0D0;
// Text styles.
constexpr uint16_t kStyleRight = 1;
constexpr uint16_t kStyleCentred = 2;
constexpr uint16_t kStyleRowHoverOnly = 4;
constexpr uint16_t kStylePanelHoverOnly = 16;
// Row flag: drawn with the hover font.
constexpr uint16_t kRowHoverFont = 32;
// A title narrower than this (points) is drawn whole in a box this wide beside its hovered header.
constexpr int32_t kNarrowTitle = 64;
constexpr int32_t kTitleBox = 512;
// Row flag: shown only while the pointer is over the panel's content.
constexpr uint16_t kRowContentHoverOnly = 64;
// The icon font's id.
constexpr uint32_t kIconFont = 13;
// Fonts drawn whole, without an ellipsis.
constexpr uint32_t kUncutFont = 12;
// The panel's own icon and the rows' expanders (icon control ids), and the expander glyphs.
constexpr uint32_t kPanelIconControl = 36;
constexpr uint32_t kFirstExpander = 37;
constexpr uint32_t kLastExpander = 42;
constexpr char16_t kGlyphCollapsed = 0xF0DA;
constexpr char16_t kGlyphExpanded = 0xF0D7;
constexpr char16_t kGlyphHiddenSetSliders = 0xF152;
// The scroll bar's hint arrows and the plain arrow drawn over the upper one while it is hovered.
constexpr char16_t kGlyphHintUp = 0xF151;
constexpr char16_t kGlyphHintDown = 0xF150;
constexpr char16_t kGlyphArrowUp = 0xF0D8;
// Row progress: the default work colour, the preview and playback green, the recording red, the
// Feps panel's row type.
constexpr PanelRgb kProgressColour{81, 94, 104};
constexpr PanelRgb kPlaybackGreen{111, 179, 83};
constexpr PanelRgb kRecordingRed{238, 28, 37};
constexpr uint32_t kFepsRowType = 2;
constexpr uint32_t kFepCutsRowType = 3;
// The fly-in of one row's texts: its panel id, row id and start (GetTickCount); panel 0 none. The
// mixer's end of a loop pass starts one too, so the panel id is published last.
constexpr uint32_t kFlyInMs = 750;
std::atomic<uint32_t> FlyInPanel{0};
std::atomic<uint64_t> FlyInRow{0};
std::atomic<uint32_t> FlyInStart{0};
// The frame's time in hundredths, for the hover fades; and the floor rows and icons fade to while the
// pointer is away from their panel.
uint32_t FrameNow100 = 0;
constexpr uint32_t kHoverFadeFloor = 192;
// The pointer in the view as the frame found it.
int32_t FramePointerX = INT32_MIN;
int32_t FramePointerY = INT32_MIN;
// Where the texture pass (0) collects its textures; null outside it.
std::vector<PanelTextureDraw>* PassTextures = nullptr;

// The ellipsis cache: where each text was cut for a font (and its size) and width (-1: it fitted whole).
// Keyed on all of them, so a changed text or width is fitted anew. Emptied once it holds kFitCacheLimit
// texts. Nothing is kept while drawing is disabled (texts then measure nothing).
struct FitKey {
    const FTFont* font;
    uint32_t faceSize;
    int32_t width;
    std::u16string text;
    bool operator==(const FitKey&) const = default;
};
struct FitKeyHash {
    size_t operator()(const FitKey& key) const {
        size_t hash = std::hash<std::u16string>{}(key.text);
        hash ^= std::hash<const void*>{}(key.font) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        hash ^= std::hash<int32_t>{}(key.width) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        hash ^= std::hash<uint32_t>{}(key.faceSize) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        return hash;
    }
};
constexpr size_t kFitCacheLimit = 4096;
std::unordered_map<FitKey, int32_t, FitKeyHash> FittedTexts;

bool PointerOverPanel(const GuiPanel& panel) {
    return (panel.flags & (kPanelPointerOverHeader | kPanelPointerOverContent)) != 0;
}

bool PointerOverRow(const PanelItem& row) { return (row.flags & kRowPointerOver) != 0; }

// The black column behind every docking slot of the left and right sides that shows a panel.
void SlotColumns(uint32_t* count) {
    for (uint32_t side : {kPanelSideLeft, kPanelSideRight}) {
        for (uint8_t slot = 0; slot < 8; ++slot) {
            const DockSlot& dock = DockSlots[side][slot];
            if (dock.width == 0) continue;
            const bool shows = std::any_of(GuiPanels.begin(), GuiPanels.end(), [&](const GuiPanel& panel) {
                return panel.side == side && panel.slot == slot && PanelShown(panel);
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

// A handle's or divider's colour: black blended towards light blue by share.
uint32_t DockArgb(float share) {
    const PanelRgb blue = kPanelLightBlue;
    const auto mix = [share](uint16_t c) { return static_cast<uint16_t>(static_cast<float>(c) * share + 0.5f); };
    return PanelArgb(PanelRgb{mix(blue.r), mix(blue.g), mix(blue.b)}, kOpaque);
}

// The slots' handles and dividers: fading to light blue while the pointer is over them (and back when it
// leaves), light blue where a dragged panel would dock (a new slot beside a handle, the top of a slot,
// after a divider).
void DockHandles(uint32_t* count) {
    const bool panelDrag = PanelDrag != nullptr && PanelDrag->kind == kPanelDragPanel && PanelDrag->moved;
    for (uint32_t side : {kPanelSideLeft, kPanelSideRight}) {
        for (uint8_t slot = 0; slot < 8; ++slot) {
            const DockSlot& dock = DockSlots[side][slot];
            if (dock.width == 0 || dock.dividerCount == 0) continue;
            const bool target = panelDrag && PanelDrag->dockSide == side;
            float handle = DockHighlightShare((dock.flags & 1) != 0, dock.handleHoverTime, FrameNow100);
            if (target && PanelDrag->dockPosition == kDockNewSlot && PanelDrag->dockSlot == slot + 1) handle = 1.0f;
            if (handle > 0.0f) GLFillRect(count, &dock.handleRect, DockArgb(handle));
            if (target && PanelDrag->dockSlot == slot && PanelDrag->dockPosition == kDockSlotTop) {
                const Rect32 top{dock.slotRect.top, dock.slotRect.left, dock.slotRect.top + 9, dock.slotRect.right};
                GLFillRect(count, &top, PanelArgb(kPanelLightBlue, kOpaque));
            }
            for (uint32_t k = 0; k < dock.dividerCount; ++k) {
                const DockDivider& divider = dock.dividers[k];
                float lit = DockHighlightShare((divider.flags & 1) != 0, divider.hoverTime, FrameNow100);
                if (target && PanelDrag->dockSlot == slot && PanelDrag->dockPosition == k) lit = 1.0f;
                if (lit > 0.0f) GLFillRect(count, &divider.rect, DockArgb(lit));
            }
        }
    }
}

// The drop indicator of a dragged row over its target row: onto (1) the row filled, above (2) or below
// (3) a 4-point bar across its edge, 24 points further right for a dragged child row.
void RowDropIndicator(uint32_t* count, const GuiPanel& panel, const PanelItem& row) {
    if (PanelDrag == nullptr || PanelDrag->kind != kPanelDragRow || !PanelDrag->moved) return;
    const PanelDragRecord& drag = *PanelDrag;
    if (drag.targetSerial != panel.serial || drag.targetRowId != row.id || row.parent != nullptr) return;
    const int32_t bottom = row.rect.top + PanelEntryHeight(&row);
    const int32_t indent = drag.childId != UINT64_MAX ? 24 : 0;
    Rect32 mark{};
    if (drag.targetPosition == 1) mark = Rect32{row.rect.top, row.rect.left, bottom, row.rect.right};
    if (drag.targetPosition == 2) mark = Rect32{row.rect.top - 2, row.rect.left + indent, row.rect.top + 2, row.rect.right};
    if (drag.targetPosition == 3) mark = Rect32{bottom - 2, row.rect.left + indent, bottom + 2, row.rect.right};
    if (mark.bottom > mark.top) GLFillRect(count, &mark, PanelArgb(kPanelLightBlue, kOpaque));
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

void SliderShapes(uint32_t* count, const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry);
void SliderTexts(const PanelItem& row, const PanelEntry& entry);
void ScrollThumb(uint32_t* count, const GuiPanel& panel, uint32_t now);

void RowShapes(uint32_t* count, const GuiPanel& panel, const PanelItem& row, bool header) {
    const bool selected = (row.flags & kRowSelected) != 0;
    const bool coloured = !(row.colour == PanelRgb{});
    const bool inProgress = row.progress != 0 && !(row.type == kFepsRowType || row.type == kFepCutsRowType);
    if (!header && (selected || (coloured && !inProgress))) {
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
        if (entry.kind == kEntrySlider) SliderShapes(count, panel, row, entry);
        if (entry.kind != kEntryLine || !EntryVisible(panel, row, entry)) continue;
        const float y = static_cast<float>(entry.rect.top + entry.rect.bottom) / 2.0f;
        const uint32_t argb = PanelArgb(kLineColour, kOpaque);
        GLAddLine(count, argb, argb, static_cast<float>(entry.rect.left + 4), y, static_cast<float>(entry.rect.right - 2), y);
    }
}

// Work progress and the playback marker of rows of the types that keep them.
void RowProgress(uint32_t* count, const GuiPanel& panel, const PanelItem& row) {
    const uint32_t type = row.type;
    if (type != 2 && type != 3 && type != 4 && type != 5 && type != 7 && type != 13) return;
    const bool feps = type == kFepsRowType || type == kFepCutsRowType;
    const uint32_t lowest = feps ? 0 : 1;
    const PanelRgb colour = row.colour == PanelRgb{} ? kProgressColour : row.colour;
    if (row.progress >= lowest && row.progress <= 99) {
        const int32_t indent = row.parent != nullptr ? 20 : 0;
        const int32_t left = row.rect.left + indent;
        const int32_t width = row.rect.right - left;
        Rect32 bar{std::max(row.rect.top, panel.contentRect.top), left, row.rect.top + PanelEntryHeight(&row),
                   left + width * row.progress / 100};
        if (bar.right > bar.left && bar.bottom > bar.top) {
            GLFillRectGradientH(count, &bar, PanelArgb(colour, kRowAlpha),
                                PanelArgb(PanelShadeColour(colour, panel.side), kRowAlpha));
        }
    }
    if (row.duration <= 0.0f || PlayCursorTime < 0) return;
    const float fraction = static_cast<float>(PlayCursorTime) / 100.0f / row.duration;
    if (fraction < 0.0f || fraction >= 1.0f) return;
    const int32_t top = std::max(row.rect.top, panel.contentRect.top);
    const int32_t bottom = row.rect.top + PanelEntryHeight(&row);
    if (bottom <= top) return;
    const int32_t x = row.rect.left + static_cast<int32_t>(fraction * static_cast<float>(row.rect.right - row.rect.left));
    const Rect32 marker{top, x, bottom, x + 3};
    GLFillRect(count, &marker, PanelArgb(DLIsCapturing(0) ? kRecordingRed : kPlaybackGreen, kOpaque));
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

// The hover variant of a font: 0 becomes 1, 2 becomes 5, 3 becomes 4; others stay.
uint32_t HoverFont(uint32_t font) {
    if (font == 0) return 1;
    if (font == 2) return 5;
    if (font == 3) return 4;
    return font;
}

// Where flying texts come from: the editor's x of the middle of the selection (its notes' extent, else
// its time range) clipped to the visible time range; the middle of that range when nothing is selected.
int32_t FlyInSourceX() {
    const float first = std::min(ViewTimeRange[0], ViewTimeRange[1]);
    const float last = std::max(ViewTimeRange[0], ViewTimeRange[1]);
    float start = -1.0f;
    float end = -1.0f;
    SelectionTimeBounds(&start, &end, false, nullptr);
    if ((start < 0.0f || end < start) && NoteSelectionSet != nullptr && NoteSelectionSet->start >= 0.0f &&
        NoteSelectionSet->end >= NoteSelectionSet->start && NoteSelectionSet->end < kWholeRangeEnd) {
        start = NoteSelectionSet->start;
        end = NoteSelectionSet->end;
    }
    float middle = (first + last) / 2.0f;
    if (start >= 0.0f && end >= start) middle = (std::clamp(start, first, last) + std::clamp(end, first, last)) / 2.0f;
    return static_cast<int32_t>(TimeToViewX(middle));
}

void TextEntry(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
    if (text == nullptr || text->text.empty() || !TextStyleVisible(panel, row, text->style)) return;
    const bool hovered = ((entry.flags & kEntryHovered) != 0 && entry.controlId != 1) || (row.flags & kRowHoverFont) != 0;
    FTFont* font = GuiFontById(hovered ? HoverFont(text->font) : text->font);
    if (font == nullptr) font = GuiFontById(text->font);
    if (font == nullptr) return;
    const bool disabled = (entry.flags & kEntryDisabled) != 0 || (row.flags & kRowDisabled) != 0;
    uint32_t alpha = disabled ? 128 : kOpaque;
    if (row.type != 1 && (row.flags & kRowHoverFont) == 0) {
        alpha = FadeTowardsPanelHover(panel, alpha, kHoverFadeFloor, FrameNow100);
    }
    const uint32_t argb = PanelArgb(text->colour, alpha);
    Rect32 rect = entry.width == kEntryWidthRest && row.type == 1 ? TitleRect(panel, row, entry) : entry.rect;
    if (rect.right <= rect.left) return;
    if (entry.kind == kEntryTitle && rect.right - rect.left < kNarrowTitle && PointerOverRow(row)) {
        // A narrow title is read in full in a box beside the panel, on the editor's side.
        const bool left = panel.side == kPanelSideLeft;
        const Rect32 box{rect.top, left ? panel.headerRect.right : panel.headerRect.left - kTitleBox, rect.bottom,
                         left ? panel.headerRect.right + kTitleBox : panel.headerRect.left};
        DrawTextWithHalo(font, text->text.c_str(), &box, kTextCentreVertically | (left ? 0u : kTextAlignRight), argb, 0);
        return;
    }
    const uint32_t flyInPanel = FlyInPanel.load(std::memory_order_acquire);
    if (flyInPanel != 0 && panel.id == flyInPanel && row.id == FlyInRow.load() && row.type != 1) {
        const int32_t from = FlyInSourceX();
        const int32_t edge = panel.side == kPanelSideLeft ? rect.right : rect.left;
        const float share = PanelFlyInShare(GetTickCount() - FlyInStart.load());
        const auto shift = static_cast<int32_t>((1.0f - share) * static_cast<float>(from - edge));
        rect.left += shift;
        rect.right += shift;
    }
    std::u16string shown = text->text;
    if (text->font != kUncutFont) FitEntryText(font, &shown, rect.right - rect.left);
    const PanelItem* owner = row.parent != nullptr ? row.parent : &row;
    const bool halo = (row.flags & kRowSelected) != 0 || !(row.colour == PanelRgb{}) ||
                      (owner->flags & kRowSelected) != 0 || !(owner->colour == PanelRgb{});
    if (halo && row.type != 1) {
        DrawTextWithHalo(font, shown.c_str(), &rect, TextFlags(text->style), argb, 0);
    } else {
        GLDrawText(font, shown.c_str(), &rect, TextFlags(text->style), argb);
    }
}

bool SliderSet(const PanelSliderPayload& slider);
bool ControllerAssigned(const PanelSliderPayload& slider);
PanelRgb SliderColour(const PanelSliderPayload& slider);

// Adds the colours of the row's sliders that are set (or, while MIDI learn is on, have a controller)
// to sums, counting them.
void AddSetSliderColours(const PanelItem& row, uint32_t sums[3], uint32_t* count) {
    for (const PanelEntry& entry : row.entries) {
        const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
        if (entry.kind != kEntrySlider || slider == nullptr) continue;
        if (!SliderSet(*slider) && !(ControllerAssigned(*slider) && IsMidiLearnActive())) continue;
        const PanelRgb colour = SliderColour(*slider);
        sums[0] += colour.r;
        sums[1] += colour.g;
        sums[2] += colour.b;
        ++*count;
    }
}

// The row's set sliders and its children's, except under Layers and Inputs rows and the palette's row 240.
void AddRowSetSliderColours(const PanelItem& row, uint32_t sums[3], uint32_t* count) {
    AddSetSliderColours(row, sums, count);
    if (row.type == 13 || row.type == 7 || (row.type == 5 && row.id == 240)) return;
    for (const PanelItem& child : row.children) AddSetSliderColours(child, sums, count);
}

// Whether the entry is the expander of its row (or the header's panel icon) and that row (or panel) is
// collapsed.
bool CollapsedExpander(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    if (entry.controlId == kPanelIconControl && row.type == 1) return panel.state == kPanelCollapsed;
    return entry.controlId >= kFirstExpander && entry.controlId <= kLastExpander && (row.flags & kRowCollapsed) != 0;
}

// The expander a hovered row's expander entry (or a collapsed panel's icon) shows instead of its glyph.
char16_t ExpanderGlyph(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    if (!PointerOverRow(row)) return 0;
    if (entry.controlId == kPanelIconControl && row.type == 1) {
        return panel.state == kPanelCollapsed ? kGlyphCollapsed : 0;
    }
    if (entry.controlId < kFirstExpander || entry.controlId > kLastExpander) return 0;
    return (row.flags & kRowCollapsed) != 0 ? kGlyphCollapsed : kGlyphExpanded;
}

// An icon's alpha: dimmed to 128 once its time stamp is more than 1000 ms old while its row is not
// hovered; faded with the panel's hover except in headers, selected rows and rows drawn with the hover font.
uint32_t IconAlpha(const GuiPanel& panel, const PanelItem& row, const PanelTextPayload& text, uint32_t now) {
    const bool dimmed = text.timeStamp != 0 && !PointerOverRow(row) && now - text.timeStamp > kIconDimMs;
    uint32_t alpha = dimmed ? 128 : kOpaque;
    if (row.type != 1 && (row.flags & (kRowSelected | kRowHoverFont)) == 0) {
        alpha = FadeTowardsPanelHover(panel, alpha, kHoverFadeFloor, FrameNow100);
    }
    return alpha;
}

// The theme texture an icon shows instead of its glyph while its row is not hovered; 0 none.
uint32_t IconTexture(const PanelItem& row, const PanelEntry& entry) {
    const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
    if (text == nullptr || text->textureIndex == 0 || PointerOverRow(row)) return 0;
    return PaletteIconTexture(text->textureIndex);
}

void IconEntry(const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry, uint32_t now) {
    FTFont* font = GuiFontById(kIconFont);
    if (font == nullptr) return;
    PanelRgb mixed{};
    if (CollapsedExpander(panel, row, entry) && PanelSetSlidersColour(panel, row, &mixed)) {
        // A collapsed row or panel hiding set sliders shows so in their mixed colour.
        Rect32 rect = entry.rect;
        rect.left -= 2;
        rect.right -= 2;
        const char16_t mark[2] = {kGlyphHiddenSetSliders, 0};
        GLDrawText(font, mark, &rect, kTextCentreHorizontally | kTextCentreVertically, PanelArgb(mixed, kOpaque));
        if (PointerOverRow(row)) {
            const char16_t over[2] = {kGlyphCollapsed, 0};
            GLDrawText(font, over, &rect, kTextCentreHorizontally | kTextCentreVertically, PanelArgb(kPanelWhite, kOpaque));
        }
        return;
    }
    if (const char16_t expander = ExpanderGlyph(panel, row, entry)) {
        const char16_t glyph[2] = {expander, 0};
        Rect32 rect = entry.rect;
        rect.left -= 2;
        rect.right -= 2;
        GLDrawText(font, glyph, &rect, kTextCentreHorizontally | kTextCentreVertically, PanelArgb(kPanelWhite, kOpaque));
        return;
    }
    const auto* text = std::get_if<PanelTextPayload>(&entry.payload);
    if (text == nullptr || text->text.empty() || IconTexture(row, entry) != 0) return;
    const uint32_t alpha = IconAlpha(panel, row, *text, now);
    const char16_t glyph[2] = {text->text[0], 0};
    Rect32 rect = entry.rect;
    const int32_t shift = row.type == 1 ? 3 : 0;
    rect.left -= shift;
    rect.right -= shift;
    GLDrawText(font, glyph, &rect, kTextCentreHorizontally | kTextCentreVertically,
               PanelArgb(text->colour, alpha));
}

// The textures of the row's entries (pass 0), appended to *out.
void RowTextures(const GuiPanel& panel, const PanelItem& row, uint32_t now, std::vector<PanelTextureDraw>* out) {
    const bool rowDisabled = (row.flags & kRowDisabled) != 0;
    for (const PanelEntry& entry : row.entries) {
        if (!EntryVisible(panel, row, entry)) continue;
        const bool disabled = rowDisabled || (entry.flags & kEntryDisabled) != 0;
        if (entry.kind == kEntryIcon) {
            const uint32_t texture = IconTexture(row, entry);
            PanelRgb mixed{};
            if (texture == 0 || ExpanderGlyph(panel, row, entry) != 0 ||
                (CollapsedExpander(panel, row, entry) && PanelSetSlidersColour(panel, row, &mixed))) {
                continue;
            }
            const uint32_t alpha = IconAlpha(panel, row, std::get<PanelTextPayload>(entry.payload), now);
            out->push_back(PanelTextureDraw{texture, entry.rect, static_cast<uint8_t>(alpha)});
        } else if (entry.kind == kEntryCell) {
            const auto* cell = std::get_if<PanelCellPayload>(&entry.payload);
            const uint32_t texture = cell != nullptr ? PaletteIconTexture(cell->a) : 0;
            if (texture == 0) continue;
            const bool stale = cell->b != 0 && now - cell->b >= kIconDimMs;
            out->push_back(PanelTextureDraw{texture, entry.rect, static_cast<uint8_t>(disabled || stale ? 128 : kOpaque)});
        } else if (entry.kind == kEntrySlider) {
            const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
            if (slider == nullptr || slider->textureIndex == 0) continue;
            const int32_t cell = row.rect.bottom - row.rect.top;
            const Rect32 rect{entry.rect.top, entry.rect.left, entry.rect.bottom, entry.rect.left + cell};
            const uint32_t alpha = FadeTowardsPanelHover(panel, disabled ? 128 : kOpaque, kHoverFadeFloor, FrameNow100);
            out->push_back(PanelTextureDraw{slider->textureIndex, rect, static_cast<uint8_t>(alpha)});
        }
    }
}

void RowTexts(const GuiPanel& panel, const PanelItem& row, uint32_t now) {
    for (const PanelEntry& entry : row.entries) {
        if (!EntryVisible(panel, row, entry)) continue;
        if (entry.kind == kEntryButton || entry.kind == kEntryTitle) TextEntry(panel, row, entry);
        if (entry.kind == kEntryIcon) IconEntry(panel, row, entry, now);
        if (entry.kind == kEntrySlider) SliderTexts(row, entry);
    }
}

bool SliderSet(const PanelSliderPayload& slider) {
    return std::fabs(slider.value - slider.referenceValue) >= kSliderSetDistance || slider.setMarker != 0;
}

bool ControllerAssigned(const PanelSliderPayload& slider) { return !(slider.controllerColour == PanelRgb{}); }

PanelRgb SliderColour(const PanelSliderPayload& slider) {
    if (slider.colour[0] == 0 && slider.colour[1] == 0 && slider.colour[2] == 0) return kPanelWhite;
    return PanelRgb{static_cast<uint16_t>(std::min<uint32_t>(slider.colour[0], 255)),
                    static_cast<uint16_t>(std::min<uint32_t>(slider.colour[1], 255)),
                    static_cast<uint16_t>(std::min<uint32_t>(slider.colour[2], 255))};
}

uint32_t Scaled(uint32_t alpha, float factor) { return static_cast<uint32_t>(static_cast<float>(alpha) * factor); }

void SliderShapes(uint32_t* count, const GuiPanel& panel, const PanelItem& row, const PanelEntry& entry) {
    const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
    if (slider == nullptr) return;
    const Rect32& rect = entry.rect;
    const int32_t width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top) return;
    const bool disabled = (entry.flags & kEntryDisabled) != 0 || (row.flags & kRowDisabled) != 0;
    const uint32_t alpha = disabled ? 128 : kOpaque;
    const PanelRgb colour = SliderColour(*slider);
    const PanelRgb shade = PanelShadeColour(colour, panel.side);
    const bool leftPanel = panel.side == kPanelSideLeft;
    const SliderGeometry geometry = SliderGeometryOf(entry);
    if (ControllerAssigned(*slider)) {
        const Rect32 inset{rect.top + 1, rect.left, rect.bottom - 1, rect.right};
        GLFillRoundRect(count, &inset, PanelArgb(slider->controllerColour, Scaled(alpha, 0.75f)), 2, kCornersAll);
    } else if ((entry.flags & kEntryFilledSlider) != 0) {
        GLFillRoundRectGradient(count, &rect, PanelArgb(colour, alpha / 2), PanelArgb(shade, alpha / 2), 2,
                                leftPanel ? 10u : 5u);
    }
    if (!EntryVisible(panel, row, entry)) return;
    if (SliderSet(*slider)) {
        const bool narrowRow = row.rect.right - row.rect.left < 32;
        Rect32 bar{rect.top + 2, std::min(geometry.referenceX, geometry.knobCentre), rect.bottom - 2,
                   std::max(geometry.referenceX, geometry.knobCentre)};
        if (bar.right - bar.left < 4) {
            const int32_t middle = (bar.left + bar.right) / 2;
            bar.left = middle - 2;
            bar.right = middle + 2;
        }
        if (narrowRow) {
            bar.left = rect.left;
            bar.right = rect.right;
        }
        uint32_t corners = narrowRow ? kCornersAll : 10u;
        if (!narrowRow && !leftPanel && geometry.knobCentre > geometry.referenceX) corners = 5u;
        GLFillRoundRectGradient(count, &bar, PanelArgb(colour, Scaled(alpha, 0.75f)), PanelArgb(shade, Scaled(alpha, 0.75f)),
                                2, corners);
    }
    const bool noFrame = (entry.flags & kEntryNoHoverFrame) != 0;
    if ((entry.flags & kEntryHovered) != 0 && !noFrame) {
        GLFrameRoundRect(count, &rect, PanelArgb(colour, Scaled(alpha, 0.25f)), 2, kCornersAll);
    }
    // A Sound family slider shows its knob only while the palette has something to act on.
    const bool knob = !noFrame && (row.type != kPaletteItemRow || SliderKnobShown(entry));
    if (knob) GLFillRoundRect(count, &geometry.knob, PanelArgb(kPanelWhite, Scaled(alpha, 0.85f)), 2, kCornersAll);
}

// The label's area: the slider's own width in wide rows, else the span of all of the row's sliders.
Rect32 SliderTextArea(const PanelItem& row, const PanelEntry& entry) {
    Rect32 area = entry.rect;
    if (row.rect.right - row.rect.left < kWideRow) {
        for (const PanelEntry& other : row.entries) {
            if (other.kind != kEntrySlider) continue;
            area.left = std::min(area.left, other.rect.left);
            area.right = std::max(area.right, other.rect.right);
        }
    }
    area.right -= 2;
    return area;
}

void DrawPanelText(FTFont* font, const std::u16string& text, Rect32 rect, uint32_t flags, uint32_t argb,
                   bool halo) {
    if (font == nullptr || text.empty() || rect.right <= rect.left) return;
    std::u16string shown = text;
    FitEntryText(font, &shown, rect.right - rect.left);
    if (halo) {
        DrawTextWithHalo(font, shown.c_str(), &rect, flags, argb, 0);
    } else {
        GLDrawText(font, shown.c_str(), &rect, flags, argb);
    }
}

void SliderTexts(const PanelItem& row, const PanelEntry& entry) {
    const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
    if (slider == nullptr) return;
    const bool disabled = (entry.flags & kEntryDisabled) != 0 || (row.flags & kRowDisabled) != 0;
    const uint32_t alpha = disabled ? 128 : kOpaque;
    const int32_t cell = row.rect.bottom - row.rect.top;
    const bool selected = (row.flags & kRowSelected) != 0;
    if (slider->glyph != 0) {
        const char16_t glyph[2] = {static_cast<char16_t>(slider->glyph), 0};
        Rect32 left{entry.rect.top, entry.rect.left, entry.rect.bottom, entry.rect.left + cell};
        GLDrawText(GuiFontById(kIconFont), glyph, &left, kTextCentreHorizontally | kTextCentreVertically,
                   PanelArgb(slider->glyphColour, alpha));
    }
    Rect32 area = SliderTextArea(row, entry);
    area.left = entry.rect.left + cell;
    const bool hovered = (entry.flags & kEntryHovered) != 0 && PointerOverRow(row);
    const bool valueShown = hovered && entry.rect.right - entry.rect.left >= kValueTextMinWidth;
    Rect32 labelArea = area;
    if (valueShown) labelArea.right -= kValueTextWidth;
    const PanelRgb labelColour = selected ? kPanelWhite : slider->labelColour;
    const bool halo = SliderSet(*slider) || selected || ControllerAssigned(*slider);
    DrawPanelText(GuiFontById(slider->labelFont), slider->label, labelArea, kTextCentreVertically,
                  PanelArgb(labelColour, alpha), halo);
    if (valueShown) {
        DrawPanelText(GuiFontById(slider->valueFont), slider->valueText, area, kTextCentreVertically | kTextAlignRight,
                      PanelArgb(labelColour, alpha), halo);
    }
}

// The thumb of an open panel's vertical scroll bar (grey, radius 4), faded with the time since the last
// scroll change unless the pointer is over the bar.
void ScrollThumb(uint32_t* count, const GuiPanel& panel, uint32_t now) {
    Rect32 track{};
    Rect32 thumb{};
    if (!PanelScrollBarRects(panel, now, &track, &thumb)) return;
    const uint32_t part = panel.verticalScroll.hoveredPart;
    float k = 0.0f;
    const uint32_t since = now - panel.verticalScroll.changeTime;
    if (part != 0 || since < 500) {
        k = 0.5f;
    } else if (since < 750) {
        k = 0.5f * static_cast<float>(750 - since) / 250.0f;
    }
    const float factor = part == 1 ? 1.0f : ScrollBarIdleAlpha + (1.0f - ScrollBarIdleAlpha) * k;
    const uint32_t alpha = Scaled(FadeTowardsPanelHover(panel, kOpaque, 0, FrameNow100), factor);
    if (alpha == 0) return;
    GLFillRoundRect(count, &thumb, (alpha << 24) | kThumbGrey, 4, kCornersAll);
}

// An open panel's content background: from a dark shade of its colour at the top to black, over its
// scroll bar too.
void ContentBackground(uint32_t* count, const GuiPanel& panel) {
    Rect32 background = panel.contentRect;
    background.right += kScrollBarWidth;
    GLFillRectGradientV(count, &background, PanelArgb(ScaleColour(panel.colour, 0.1f), kOpaque), 0xFF000000);
}

// Draws the row and its children for the pass, skipping rows above the content and stopping below it;
// false once a row lies far enough below the content that nothing further shows.
bool DrawRow(uint32_t* count, int32_t pass, const GuiPanel& panel, const PanelItem& row, uint32_t now, bool child) {
    const Rect32& content = panel.contentRect;
    // An open row's rectangle spans its children: its own bottom is its first child's top.
    const bool open = (row.flags & kRowCollapsed) == 0 && !row.children.empty();
    const int32_t bottom = open ? row.children.front().rect.top : row.rect.bottom;
    if (bottom >= content.bottom + (child ? kChildrenBelowContent : kRowsBelowContent)) return false;
    if ((row.flags & kRowContentHoverOnly) != 0 &&
        ((panel.flags & kPanelPointerOverContent) == 0 || (row.flags & kRowDisabled) != 0)) {
        return true;
    }
    if (row.rect.bottom > content.top) {
        if (pass == 1) RowShapes(count, panel, row, false);
        if (pass == 1) RowProgress(count, panel, row);
        if (pass == 1) RowDropIndicator(count, panel, row);
        if (pass == 0 && PassTextures != nullptr) RowTextures(panel, row, now, PassTextures);
        if (pass == 2) RowTexts(panel, row, now);
    }
    if ((row.flags & kRowCollapsed) != 0) return true;
    for (const PanelItem& childRow : row.children) {
        if (!DrawRow(count, pass, panel, childRow, now, true)) break;
    }
    return true;
}

// Work in progress over the header: when some rows have work under way (1..99; 0..99 in the Feps panel)
// and the panel is collapsed or one of them lies outside the content, a bar as long as their mean
// progress in the mean of their colours.
void PanelProgress(uint32_t* count, const GuiPanel& panel) {
    uint32_t rows = 0;
    uint32_t sum = 0;
    uint32_t colours[3] = {0, 0, 0};
    bool hidden = panel.state == kPanelCollapsed;
    const auto take = [&](const PanelItem& row) {
        const bool feps = row.type == kFepsRowType || row.type == kFepCutsRowType;
        if (row.progress > 99 || (row.progress == 0 && !feps)) return;
        ++rows;
        sum += row.progress;
        const PanelRgb colour = row.colour == PanelRgb{} ? kProgressColour : row.colour;
        colours[0] += colour.r;
        colours[1] += colour.g;
        colours[2] += colour.b;
        if (row.rect.bottom <= panel.contentRect.top || row.rect.top >= panel.contentRect.bottom) hidden = true;
    };
    for (const PanelItem& row : panel.rows) {
        take(row);
        for (const PanelItem& child : row.children) take(child);
    }
    if (rows == 0 || !hidden) return;
    const Rect32& header = panel.headerRect;
    const int32_t width = static_cast<int32_t>(static_cast<int64_t>(header.right - header.left) * sum / (100 * rows));
    const Rect32 bar{header.top, header.left, header.bottom - 3, header.left + width};
    const PanelRgb mean{static_cast<uint16_t>(colours[0] / rows), static_cast<uint16_t>(colours[1] / rows),
                        static_cast<uint16_t>(colours[2] / rows)};
    if (bar.right > bar.left && bar.bottom > bar.top) GLFillRoundRect(count, &bar, PanelArgb(mean, kOpaque), 4, 15);
}

// Moves a row, its entries and its children by dx, dy, pointing the entries and children at it.
void ShiftRow(PanelItem& row, int32_t dx, int32_t dy) {
    const auto move = [dx, dy](Rect32& rect) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    };
    move(row.rect);
    for (PanelEntry& entry : row.entries) {
        move(entry.rect);
        entry.row = &row;
    }
    for (PanelItem& child : row.children) {
        ShiftRow(child, dx, dy);
        child.parent = &row;
    }
}

// The pointer's offset from where the drag started.
int32_t DragDx() { return PanelDrag->previousX - PanelDrag->startX; }
int32_t DragDy() { return PanelDrag->previousY - PanelDrag->startY; }

bool PanelDragMoved(uint32_t kind) { return PanelDrag != nullptr && PanelDrag->kind == kind && PanelDrag->moved; }

// Where the dragged row lay when its drag was first drawn (the drag's start time and row say which
// drag): a panel that scrolls under the drag moves the row, not the copy at the pointer.
struct DraggedRowStart {
    uint32_t startTime = 0;
    uint64_t serial = 0;
    uint64_t rowId = UINT64_MAX;
    uint64_t childId = UINT64_MAX;
    int32_t left = 0;
    int32_t top = 0;
} RowAtDragStart;

void DrawRowAt(uint32_t* count, int32_t pass, const GuiPanel& panel, const PanelItem& source, int32_t dx, int32_t dy,
               uint32_t now) {
    PanelItem row = source;
    row.children.clear();
    row.flags = static_cast<uint16_t>((row.flags | kRowSelected) & ~kRowCollapsed);
    ShiftRow(row, dx, dy);
    GuiPanel shown;
    shown.id = panel.id;
    shown.side = panel.side;
    shown.flags = static_cast<uint16_t>(panel.flags | kPanelPointerOverContent);
    shown.contentRect = Rect32{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    if (pass == 1) RowShapes(count, shown, row, false);
    if (pass == 0 && PassTextures != nullptr) RowTextures(shown, row, now, PassTextures);
    if (pass == 2) RowTexts(shown, row, now);
}

// A dragged row drawn at the pointer's offset from where the drag started, over everything; a layer of a
// Fep in the Feps panel takes the Fep's other selected layers along at the same offset.
void DraggedRow(uint32_t* count, int32_t pass, uint32_t now) {
    if (!PanelDragMoved(kPanelDragRow)) return;
    GuiPanel* panel = PanelFind(PanelDrag->panelSerial);
    const PanelItem* source = panel != nullptr ? PanelFindEntry(panel, PanelDrag->rowId, PanelDrag->childId) : nullptr;
    if (source == nullptr) return;
    DraggedRowStart& start = RowAtDragStart;
    if (start.startTime != PanelDrag->startTime || start.serial != PanelDrag->panelSerial ||
        start.rowId != PanelDrag->rowId || start.childId != PanelDrag->childId) {
        start = DraggedRowStart{PanelDrag->startTime, PanelDrag->panelSerial, PanelDrag->rowId, PanelDrag->childId,
                                source->rect.left, source->rect.top};
    }
    const int32_t dx = DragDx() - (source->rect.left - start.left);
    const int32_t dy = DragDy() - (source->rect.top - start.top);
    if (panel->id == kFepsPanelIdentity && source->type == kFepLayerRowType && source->parent != nullptr) {
        for (const PanelItem& layer : source->parent->children) {
            if (&layer == source || layer.type != kFepLayerRowType || (layer.flags & kRowSelected) == 0) continue;
            DrawRowAt(count, pass, *panel, layer, dx, dy, now);
        }
    }
    DrawRowAt(count, pass, *panel, *source, dx, dy, now);
}

// The hint arrows of a Sound family panel's scroll bar (pass 2): at the track's top end when rows with set
// sliders lie above the visible part, at its bottom end when some lie below, in their mixed colour, with
// the plain arrow in white over it while the pointer is on it.
void ScrollHintArrows(const GuiPanel& panel, uint32_t now, int32_t pointerX, int32_t pointerY) {
    if (!DLIsEffectGroupKind(panel.id)) return;
    Rect32 track{};
    Rect32 thumb{};
    if (!PanelScrollBarRects(panel, now, &track, &thumb)) return;
    FTFont* font = GuiFontById(kIconFont);
    if (font == nullptr) return;
    for (int end = 0; end < 2; ++end) {
        const PanelRowRef& hint = panel.scrollHints[end];
        if (hint.rowId == UINT64_MAX) continue;
        PanelRgb mixed{};
        const auto row = std::find_if(panel.rows.begin(), panel.rows.end(),
                                      [&](const PanelItem& each) { return each.id == hint.rowId; });
        if (row == panel.rows.end() || !PanelSetSlidersColour(panel, *row, &mixed)) continue;
        Rect32 rect = end == 0 ? Rect32{track.top, track.left, track.top + kScrollBarWidth, track.right}
                               : Rect32{track.bottom - kScrollBarWidth, track.left, track.bottom, track.right};
        const char16_t arrow[2] = {end == 0 ? kGlyphHintUp : kGlyphHintDown, 0};
        GLDrawText(font, arrow, &rect, kTextCentreHorizontally | kTextCentreVertically, PanelArgb(mixed, kOpaque));
        if (!PtInRectXY(pointerX, pointerY, rect)) continue;
        const char16_t over[2] = {end == 0 ? kGlyphArrowUp : kGlyphExpanded, 0};
        GLDrawText(font, over, &rect, kTextCentreHorizontally | kTextCentreVertically, PanelArgb(kPanelWhite, kOpaque));
    }
}

void DrawPanel(uint32_t* count, int32_t pass, const GuiPanel& panel, uint32_t now, bool atPointer) {
    if (!PanelShown(panel)) return;
    const Rect32& content = panel.contentRect;
    const bool open = panel.state == kPanelOpen && content.bottom > content.top;
    if (!atPointer && PanelDragMoved(kPanelDragPanel) && PanelDrag->panelSerial == panel.serial) {
        // The dragged panel leaves only its content's background in place.
        if (pass == 1 && open) ContentBackground(count, panel);
        return;
    }
    if (pass == 1) HeaderShapes(count, panel);
    if (pass == 1) PanelProgress(count, panel);
    if (pass == 1) RowShapes(count, panel, panel.header, true);
    if (pass == 0 && PassTextures != nullptr) RowTextures(panel, panel.header, now, PassTextures);
    if (pass == 2) RowTexts(panel, panel.header, now);
    if (!open) return;
    if (pass == 1) {
        ContentBackground(count, panel);
        ScrollThumb(count, panel, now);
    }
    if (pass == 2) ScrollHintArrows(panel, now, FramePointerX, FramePointerY);
    for (const PanelItem& row : panel.rows) {
        if (!DrawRow(count, pass, panel, row, now, false)) break;
    }
}

// The dragged panel drawn whole at the pointer's offset from where the drag started.
void DraggedPanel(uint32_t* count, int32_t pass, uint32_t now) {
    if (!PanelDragMoved(kPanelDragPanel)) return;
    const GuiPanel* panel = PanelFind(PanelDrag->panelSerial);
    if (panel == nullptr) return;
    const int32_t dx = DragDx();
    const int32_t dy = DragDy();
    GuiPanel shown = *panel;
    for (Rect32* rect : {&shown.headerRect, &shown.contentRect}) {
        rect->left += dx;
        rect->right += dx;
        rect->top += dy;
        rect->bottom += dy;
    }
    ShiftRow(shown.header, dx, dy);
    for (PanelItem& row : shown.rows) ShiftRow(row, dx, dy);
    DrawPanel(count, pass, shown, now, true);
}

// Every panel in table order, then what is dragged, at the pointer.
void DrawPanels(uint32_t* count, int32_t pass, uint32_t now) {
    for (const GuiPanel& panel : GuiPanels) DrawPanel(count, pass, panel, now, false);
    DraggedPanel(count, pass, now);
    DraggedRow(count, pass, now);
}

}  // namespace

void StartPanelEntryFlyIn(uint32_t panelId, uint64_t rowId) {
    FlyInPanel.store(0, std::memory_order_release);
    FlyInRow.store(rowId);
    FlyInStart.store(GetTickCount());
    FlyInPanel.store(panelId, std::memory_order_release);
    RecordGuiActivity(0);
}

int32_t FitEntryText(FTFont* font, std::u16string* text, int32_t width) {
    FitKey key{font, font != nullptr ? font->FaceSize() : 0u, width, *text};
    int32_t cut = -1;
    if (const auto found = FittedTexts.find(key); found != FittedTexts.end()) {
        cut = found->second;
    } else {
        std::u16string fitted = *text;
        cut = FitTextWithEllipsis(font, fitted.data(), width);
        if (FittedTexts.size() >= kFitCacheLimit) FittedTexts.clear();
        if (GuiDrawingDisabled == 0) FittedTexts.emplace(std::move(key), cut);
    }
    if (cut >= 0 && static_cast<size_t>(cut) < text->size()) {
        text->resize(static_cast<size_t>(cut));
        text->push_back(u'\u2026');
    }
    return cut;
}

void UpdatePanelScrollHints(GuiPanel* panel) {
    panel->scrollHints[0] = panel->scrollHints[1] = PanelRowRef{};
    if (!DLIsEffectGroupKind(panel->id)) return;
    const Rect32& content = panel->contentRect;
    PanelRgb colour{};
    for (const PanelItem& row : panel->rows) {
        if (!PanelSetSlidersColour(*panel, row, &colour)) continue;
        if (row.rect.bottom <= content.top) panel->scrollHints[0] = PanelRowRef{row.id, UINT64_MAX};
        if (row.rect.top >= content.bottom && panel->scrollHints[1].rowId == UINT64_MAX) {
            panel->scrollHints[1] = PanelRowRef{row.id, UINT64_MAX};
        }
    }
}

bool PanelSetSlidersColour(const GuiPanel& panel, const PanelItem& row, PanelRgb* colour) {
    uint32_t sums[3] = {0, 0, 0};
    uint32_t count = 0;
    if (row.type == 1) {
        for (const PanelItem& each : panel.rows) AddRowSetSliderColours(each, sums, &count);
    } else {
        AddRowSetSliderColours(row, sums, &count);
    }
    if (count == 0) return false;
    *colour = PanelRgb{static_cast<uint16_t>(sums[0] / count), static_cast<uint16_t>(sums[1] / count),
                       static_cast<uint16_t>(sums[2] / count)};
    return true;
}

float PanelFlyInShare(uint32_t elapsedMs) {
    const double f = std::min(1.0, static_cast<double>(elapsedMs) / kFlyInMs);
    return static_cast<float>((std::sin(f * std::numbers::pi + 1.5 * std::numbers::pi) + 1.0) / 2.0);
}

SliderGeometry SliderGeometryOf(const PanelEntry& entry) {
    SliderGeometry geometry{};
    const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
    const Rect32& rect = entry.rect;
    const int32_t width = rect.right - rect.left;
    const int32_t knob = SliderKnobWidth(rect);
    const float value = slider != nullptr ? std::clamp(slider->value, 0.0f, 1.0f) : 0.0f;
    const float reference = slider != nullptr ? std::clamp(slider->referenceValue, 0.0f, 1.0f) : 0.0f;
    geometry.knobCentre = rect.left + knob / 2 + static_cast<int32_t>(value * static_cast<float>(width - knob) + 0.5f);
    geometry.referenceX = rect.left + static_cast<int32_t>(reference * static_cast<float>(width) + 0.5f);
    geometry.knob = Rect32{rect.top + 2, geometry.knobCentre - knob / 2, rect.bottom - 2, geometry.knobCentre - knob / 2 + knob};
    return geometry;
}

bool PanelScrollBarRects(const GuiPanel& panel, uint32_t now, Rect32* track, Rect32* thumb) {
    const Rect32& content = panel.contentRect;
    if ((panel.flags & kPanelVerticalScrollBar) == 0 || panel.state != kPanelOpen || content.bottom <= content.top) {
        return false;
    }
    *track = Rect32{content.top, content.right, content.bottom, content.right + kScrollBarWidth};
    int32_t contentHeight = 0;
    for (const PanelItem& row : panel.rows) {
        contentHeight += PanelEntryHeight(&row);
        if ((row.flags & kRowCollapsed) != 0) continue;
        for (const PanelItem& child : row.children) contentHeight += PanelEntryHeight(&child);
    }
    const int32_t length = track->bottom - track->top;
    const int32_t s = track->top;
    const int32_t offset = PanelScrollOffset(panel.verticalScroll, now);
    if (contentHeight <= 0 || length <= 4) return false;
    int32_t start = s + 2 + (length - 4) * offset / contentHeight;
    int32_t end = std::min(s + 2 + ((length - 4) + offset) * (length - 4) / contentHeight, s + length - 2);
    if (end - start >= length - 8) return false;  // the thumb covers the whole track (within 4 points)
    if (end - start < kThumbMinLength) {
        const int32_t h = (kThumbMinLength - (end - start)) / 2;
        if (start - (s + 2) >= (s + length - 2) - end) {
            end = std::min(end + h, s + length - 2);
            start = std::max(end - kThumbMinLength, s + 2);
        } else {
            start = std::max(start - h, s + 2);
            end = std::min(start + kThumbMinLength, s + length - 2);
        }
    }
    *thumb = Rect32{start, track->left + 2, end, track->right - 2};
    return true;
}

void DrawSidePanels(FrameState& frame, int32_t pass) {
    // A running fly-in keeps the frames coming; it ends once its time is up.
    if (uint32_t flying = FlyInPanel.load(std::memory_order_acquire); flying != 0) {
        if (GetTickCount() - FlyInStart.load() >= kFlyInMs + 50) {
            FlyInPanel.compare_exchange_strong(flying, 0);
        } else {
            RecordGuiActivity(0);
        }
    }
    if (pass == 0) {
        for (const PanelTextureDraw& draw : PanelTextureDraws()) GLDrawTexturedRect(draw.texture, draw.rect, draw.alpha);
        return;
    }
    const uint32_t now = GetTickCount();
    FrameNow100 = GetTime100ths();
    FramePointerX = frame.pointerX;
    FramePointerY = frame.pointerY;
    if (pass == 1) SlotColumns(&frame.vertexCount);
    if (pass == 2) {
        for (GuiPanel& panel : GuiPanels) UpdatePanelScrollHints(&panel);
    }
    DrawPanels(&frame.vertexCount, pass, now);
    if (pass == 1) DockHandles(&frame.vertexCount);
}

std::vector<PanelTextureDraw> PanelTextureDraws() {
    std::vector<PanelTextureDraw> draws;
    FrameNow100 = GetTime100ths();
    PassTextures = &draws;
    DrawPanels(nullptr, 0, GetTickCount());
    PassTextures = nullptr;
    return draws;
}
