// The side panels' layout and refresh (see panel_layout.h). Main task.
#include "gui/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "document/panel_refresh.h"
#include "editor/view/editor_scroll_bars.h"
#include "gui/layers_panel_build.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/toolkit/panel_area.h"
#include "editor/loop_drop_area.h"
#include "editor/side_panels.h"
#include "editor/view/view_after_restore.h"
#include "gui/menu_bar_layout.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/fep_list_panel.h"
#include "gui/fep_scripts_panel_rows.h"
#include "platform/gui_activity.h"
#include "gui/interactive_help_panel.h"
#include "gui/keyboard_strip.h"
#include "gui/panel_hover_preview.h"
#include "gui/panel_titles.h"
#include "gui/side_panel_pointer.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/fep_scripts_panel.h"
#include "gui/palette_panels.h"
#include "sounds/panel_row_types.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

// Gives the side panels their rectangles and keeps them current. A layout pass walks the panel
// table with a cursor: BeginPanelLayout sets it up, and NextPanelLayout is called until it returns
// null, filling in the dock slots on the way. RefreshPanels rebuilds the panels' rows and then
// runs such a pass, while AnimatePanels runs the pass alone over the rows already there. Both hold
// the side-panel mutex for the pass and release it before laying out what surrounds the panels.
// PanelsBusy keeps a refresh from starting inside another.
uint8_t PanelsBusy = 0;

namespace {

// The literals 34 and 43 in NextPanelLayout are built from these two: a gap plus a header is 34,
// and a second gap makes 43. Change them together.
constexpr int32_t kGap = 9;
constexpr int32_t kHeaderHeight = 25;
constexpr int32_t kAnimationMs = 150;
constexpr int32_t kScrollAnimationMs = 100;
constexpr int32_t kScrollBarWidth = 12;

// Whether the previous animation step laid out for a running animation.
bool Animating = false;

// Milliseconds since the panel's state changed; negative when the clock says it changed later.
int32_t SinceStateChange(const GuiPanel& panel, uint32_t now) {
    // Unsigned subtraction followed by the cast stays correct when the tick count wraps.
    return static_cast<int32_t>(now - panel.stateTime);
}

// A negative elapsed time counts as settled, so a state time ahead of the clock shows the final
// size rather than a share outside 0 to 1.
bool StateSettled(const GuiPanel& panel, uint32_t now) {
    const int32_t elapsed = SinceStateChange(panel, now);
    return elapsed < 0 || elapsed >= kAnimationMs;
}

// The share of the full size an animating panel has reached: rising when opening, falling when collapsing.
double AnimationShare(const GuiPanel& panel, uint32_t now) {
    // Meant for panels that are not settled, which keeps the fraction from 0 to just under 1.
    // After 50 of the 150 ms an opening panel is at about 0.33 and a collapsing one at about 0.67.
    const double fraction = static_cast<double>(SinceStateChange(panel, now)) / kAnimationMs;
    return panel.state == kPanelCollapsed ? 1.0 - fraction : fraction;
}

bool InSlot(const GuiPanel& panel, uint32_t side, uint32_t slot) { return panel.side == side && panel.slot == slot; }

// Starts a slot: counts its visible panels, sums their weights and remembers the last visible one.
void StartSlot(PanelLayoutCursor* cursor) {
    cursor->visible = 0;
    cursor->weights = 0;
    cursor->lastVisible = nullptr;
    for (const GuiPanel& panel : GuiPanels) {
        if (!InSlot(panel, cursor->side, cursor->slot) || !PanelShown(panel)) continue;
        ++cursor->visible;
        cursor->lastVisible = &panel;
        // A settled collapsed panel adds no weight, and a moving one adds part of it: weight 100,
        // 75 ms into opening, counts as 50. The neighbours' sizes therefore glide instead of
        // jumping when the animation ends.
        if (StateSettled(panel, cursor->now)) {
            if (panel.state == kPanelOpen) cursor->weights += static_cast<int32_t>(panel.weight);
        } else {
            cursor->weights += static_cast<int32_t>(AnimationShare(panel, cursor->now) * panel.weight + 0.5);
        }
    }
    // A sum of zero is left alone, because NextPanelLayout reads it as no panel in this slot
    // having content to show.
    if (cursor->weights != 0) cursor->weights += kGap;
    DockSlots[cursor->side][cursor->slot].dividerCount = 0;
    cursor->offsetInSlot = 0;
    // No panel has been placed yet, so the first one is not moved down by a predecessor.
    cursor->previousHeight = -1;
    cursor->slotStarted = true;
    cursor->slotHasVisible = cursor->visible > 0;
}

// Moves to the next slot (or side) that has a width; false when the pass is done.
bool AdvanceSlot(PanelLayoutCursor* cursor) {
    // Picks up from the cursor's current side and slot, so it returns at once while the present
    // slot is unfinished. Panels in a slot of zero width are never handed out by the pass.
    while (cursor->side <= 4) {
        while (cursor->slot < 8) {
            if (DockSlots[cursor->side][cursor->slot].width != 0) return true;
            ++cursor->slot;
        }
        ++cursor->side;
        cursor->slot = 0;
        // Each side measures its slots from its own outer edge, so the running offset starts
        // again. Sides 1 and 2 are measured by the height of the area, 3 and 4 by the width
        // between the side panels.
        cursor->running = 0;
        cursor->sideLength = cursor->side <= 2 ? cursor->area.bottom - cursor->area.top
                                               : cursor->inner.right - cursor->inner.left;
    }
    return false;
}

}  // namespace

void SortPanels() {
    // This also skips the renumbering, so a lone panel keeps the slot and order it has.
    if (GuiPanels.size() < 2) return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t index = 0; index + 1 < GuiPanels.size(); ++index) {
            const GuiPanel& a = GuiPanels[index];
            const GuiPanel& b = GuiPanels[index + 1];
            // Strictly greater, so panels with equal keys are not swapped: they keep their
            // relative order and the loop is sure to end.
            if (std::tie(a.side, a.slot, a.order) > std::tie(b.side, b.slot, b.order)) {
                std::swap(GuiPanels[index], GuiPanels[index + 1]);
                swapped = true;
            }
        }
    }
    // Slots renumbered per side, orders per slot, in table order.
    for (uint32_t side = 0; side <= 4; ++side) {
        int32_t newSlot = -1;
        int32_t storedSlot = -1;
        uint8_t order = 0;
        for (GuiPanel& panel : GuiPanels) {
            if (panel.side != side) continue;
            // A new number begins wherever the stored slot differs from that of the previous panel
            // on this side. Stored slots 2, 2, 5 become 0, 0, 1 with orders 0, 1, 0. This relies
            // on the sort above having put equal slots next to each other.
            if (newSlot < 0 || panel.slot != storedSlot) {
                ++newSlot;
                order = 0;
            }
            // The old number has to be saved before the next line overwrites it, since the
            // following panel is compared with it.
            storedSlot = panel.slot;
            panel.slot = static_cast<uint8_t>(newSlot);
            panel.order = order++;
        }
    }
}


void BeginPanelLayout(PanelLayoutCursor* cursor, const Rect32& area, const Rect32& inner, int32_t windowWidth,
                      uint32_t now) {
    *cursor = PanelLayoutCursor{};
    cursor->area = area;
    cursor->inner = inner;
    cursor->now = now;
    cursor->scale = SetPanelWidthScale(windowWidth);
    // The pass starts at side 1, so panels on side 0 are not visited and keep whatever rectangles
    // they had.
    cursor->side = 1;
    cursor->slot = 0;
    cursor->sideLength = area.bottom - area.top;
}

GuiPanel* NextPanelLayout(PanelLayoutCursor* cursor, Rect32* header, Rect32* content) {
    // Each call hands out one panel; the loop only goes round again when a slot has run out of
    // panels. The table must not be reordered between calls, as the cursor holds an index into it
    // and a pointer to one of its panels.
    while (AdvanceSlot(cursor)) {
        DockSlot& dock = DockSlots[cursor->side][cursor->slot];
        if (!cursor->slotStarted) StartSlot(cursor);
        // The next panel of this slot in table order.
        GuiPanel* panel = nullptr;
        while (cursor->index < GuiPanels.size()) {
            GuiPanel& candidate = GuiPanels[cursor->index++];
            if (InSlot(candidate, cursor->side, cursor->slot)) {
                panel = &candidate;
                break;
            }
        }
        const bool vertical = cursor->side <= 2;
        // Only the left and right sides shrink with the window's width; top and bottom slots use
        // their stored size.
        const float scale = vertical ? cursor->scale : 1.0f;
        const int32_t w = static_cast<int32_t>(scale * static_cast<float>(dock.width));
        if (panel == nullptr) {
            // The slot is done: the side's offset grows by its width when it showed a panel.
            if (cursor->slotHasVisible) cursor->running += w;
            cursor->slotStarted = false;
            // The next slot searches the table again from the beginning.
            cursor->index = 0;
            ++cursor->slot;
            continue;
        }
        *header = Rect32{};
        *content = Rect32{};
        // Hidden panels are returned too, with empty rectangles, so that the caller overwrites
        // those from when they were shown.
        if (!PanelShown(*panel)) return panel;
        // The gap is added when the next visible panel arrives, and hidden panels in between leave
        // previousHeight alone, so they take no room.
        if (cursor->visible > 0 && cursor->previousHeight >= 1) cursor->offsetInSlot += cursor->previousHeight + kGap;
        // The band the slot's panels share across the side (x on the left and right, y on the top and
        // bottom), and the slot's handle at its inner edge.
        const Rect32& area = cursor->area;
        const Rect32& inner = cursor->inner;
        int32_t low = 0;
        int32_t high = 0;
        switch (cursor->side) {
            // Slots stack inward from the outer edge. With area.left 0, running 0 and w 200, the
            // panels span 9 to 191 and the handle 191 to 200; the next slot starts at 200.
            case kPanelSideLeft: {
                const int32_t edge = area.left + cursor->running;
                low = edge + kGap;
                high = edge + w - kGap;
                dock.handleRect = Rect32{area.top, edge + w - kGap, area.bottom, edge + w};
                break;
            }
            // The mirror image of the left side: running is subtracted from the right edge, and
            // the handle lies at the low end, again facing the middle.
            case kPanelSideRight: {
                const int32_t edge = area.right - cursor->running;
                high = edge - kGap;
                low = edge - w + kGap;
                dock.handleRect = Rect32{area.top, edge - w, area.bottom, edge - w + kGap};
                break;
            }
            case kPanelSideTop: {
                const int32_t edge = area.top + cursor->running;
                low = edge + kGap;
                high = edge + w - kGap;
                dock.handleRect = Rect32{edge + w - kGap, inner.left, edge + w, inner.right};
                break;
            }
            default: {
                const int32_t edge = area.bottom - cursor->running;
                high = edge - kGap;
                low = edge - w + kGap;
                dock.handleRect = Rect32{edge - w, inner.left, edge - w + kGap, inner.right};
                break;
            }
        }
        // Along the slot: panels follow each other down the left and right sides, left to right along the
        // top and bottom.
        const int32_t headerStart = (vertical ? area.top : inner.left) + cursor->offsetInSlot + kGap;
        int32_t h = 0;
        const bool settled = StateSettled(*panel, cursor->now);
        const bool settledCollapsed = panel->state == kPanelCollapsed && settled;
        // A settled collapsed panel keeps h at 0 and so shows just its header.
        if (!settledCollapsed && cursor->weights != 0) {
            // The last visible panel takes what is left instead of a share, which absorbs the
            // rounding of the others. The 43 is the gap before its header, the header, and the gap
            // after its content.
            if (panel == cursor->lastVisible) {
                h = cursor->sideLength - cursor->offsetInSlot - 43;
            } else {
                // Every visible panel costs 34 for header and gap, collapsed or not; the rest is
                // divided by weight. Two open panels of weight 100 on a side of 800 give a sum of
                // 209, so the first gets 100 * 732 / 209, rounded to 350. The second then starts
                // at offset 384 and gets 800 - 384 - 43 = 373, ending 9 short of the side's end.
                const double share = static_cast<double>(panel->weight) *
                                     (cursor->sideLength - 34 * static_cast<int32_t>(cursor->visible)) / cursor->weights;
                h = static_cast<int32_t>(share + 0.5);
            }
            // The share above used the panel's full weight, so the animation is applied to its
            // size once, here.
            if (!settled) h = static_cast<int32_t>(h * AnimationShare(*panel, cursor->now));
        }
        Rect32 divider{};
        if (vertical) {
            dock.slotRect = Rect32{area.top, low, area.bottom, high};
            *header = Rect32{headerStart, low, headerStart + kHeaderHeight, high};
            *content = Rect32{header->bottom, low, header->bottom + h, high};
            divider = Rect32{content->bottom, low, content->bottom + kGap, high};
        } else {
            dock.slotRect = Rect32{low, inner.left, high, inner.right};
            *header = Rect32{low, headerStart, high, headerStart + kHeaderHeight};
            *content = Rect32{low, header->right, high, header->right + h};
            divider = Rect32{low, content->right, high, content->right + kGap};
        }
        // The slot stores 16 dividers at most; panels beyond that are still laid out but get none.
        if (dock.dividerCount < 16) dock.dividers[dock.dividerCount++].rect = divider;
        // The bar's 12 points are taken from the content only if at least 30 remain. The divider
        // was computed earlier, so it still starts at the uncut edge on the top and bottom sides.
        if ((panel->flags & kPanelVerticalScrollBar) != 0 && content->right - content->left >= 30 + kScrollBarWidth) {
            content->right -= kScrollBarWidth;
        }
        // Despite the name, this is a length along the slot, so on the top and bottom sides it is
        // a width.
        cursor->previousHeight = kHeaderHeight + h;
        return panel;
    }
    return nullptr;
}

int32_t PanelScrollOffset(const PanelScroll& scroll, uint32_t now) {
    const int32_t elapsed = static_cast<int32_t>(now - scroll.changeTime);
    if (elapsed < 0 || elapsed >= kScrollAnimationMs) return scroll.target;
    // Linear between the two offsets: from 0 to 200, 50 ms after the change gives 100.
    const double position = scroll.start + (scroll.target - scroll.start) * (static_cast<double>(elapsed) / kScrollAnimationMs);
    return static_cast<int32_t>(std::lround(position));
}

void LayoutRowEntries(PanelItem* row) {
    const int32_t width = row->rect.right - row->rect.left;
    // Narrow rows get smaller insets: a type 1 row 200 wide is inset by 200 / 32 = 6 on the left,
    // and reaches the full 8 from a width of 256.
    const int32_t insetLeft = std::min(width / 32, row->type == 1 ? 8 : 3);
    const int32_t insetRight = std::min(width / 32, 3);
    const int32_t innerWidth = width - insetLeft - insetRight;
    int32_t positive = 0;
    int32_t negative = 0;
    size_t negatives = 0;
    // The sign of an entry's width selects its meaning: positive is a fixed width, negative a
    // weight for sharing what the fixed ones leave, and zero a filler that matters only when no
    // entry is negative.
    for (const PanelEntry& entry : row->entries) {
        if (entry.width > 0) positive += entry.width;
        if (entry.width < 0) {
            negative += -entry.width;
            ++negatives;
        }
    }
    // When the fixed widths alone overfill the row, nothing is left to share and the flexible
    // entries get width 0.
    int32_t free = std::max(0, innerWidth - positive);
    const int32_t shared = free;
    int32_t given = 0;
    size_t negativeSeen = 0;
    int32_t x = row->rect.left + insetLeft;
    for (PanelEntry& entry : row->entries) {
        int32_t w = 0;
        if (entry.width > 0) {
            w = entry.width;
        } else if (negatives == 0) {
            // The first zero-width entry takes all the free space, so any later one gets nothing.
            if (entry.width == 0) {
                w = free;
                free = 0;
            }
        } else if (entry.width < 0) {
            ++negativeSeen;
            // The last weighted entry takes the remainder, so rounding can't leave a hole or spill
            // over: 100 shared by -1, -1, -1 gives 33, 33 and 34.
            if (negativeSeen == negatives) {
                w = shared - given;
            } else {
                w = static_cast<int32_t>(static_cast<double>(-entry.width) / negative * shared + 0.5);
                given += w;
            }
        }
        // An entry crossing the row's right edge is cut there, and one starting beyond it becomes
        // an empty rectangle at that edge.
        const int32_t right = std::min(x + w, row->rect.right);
        entry.rect = Rect32{row->rect.top, std::min(x, right), row->rect.bottom, right};
        // A plain pointer to the row, so rows that are moved in memory need laying out again
        // before it is used.
        entry.row = row;
        x += w;
    }
}

void LayoutPanelItem(PanelItem* row, const Rect32& rect, uint64_t panelSerial) {
    row->panel = panelSerial;
    row->rect = rect;
    LayoutRowEntries(row);
}

void LayoutPanelItems(GuiPanel* panel, uint32_t now) {
    LayoutPanelItem(&panel->header, panel->headerRect, panel->serial);
    const int32_t step = PanelEntryTypeHeight(static_cast<int32_t>(DLPanelTypeOfGroupKind(panel->id)));
    // Integer division truncates toward zero, so the offset is rounded to whole row heights: with
    // a step of 20, an offset of 50 gives -40. A settled list thus doesn't begin with a partly cut
    // row of that height.
    const auto snapped = [step](int32_t offset) { return step > 0 ? (-offset / step) * step : -offset; };
    const PanelScroll& scroll = panel->verticalScroll;
    const int32_t s = PanelScrollOffset(scroll, now);
    int32_t y = snapped(s);
    if (s != scroll.target) {
        const int32_t a = snapped(scroll.start);
        const int32_t b = snapped(scroll.target);
        // While scrolling, the list moves smoothly but stays between the two snapped positions, so
        // it doesn't overshoot and jump back. With step 20, start 50 and target 110 the limits are
        // -40 and -100, and at offset 105 y is held at -100.
        y = std::clamp(-s, std::min(a, b), std::max(a, b));
    }
    const Rect32& content = panel->contentRect;
    for (PanelItem& row : panel->rows) {
        const int32_t height = PanelEntryHeight(&row);
        Rect32 rect{content.top + y, content.left, content.top + y + height, content.right};
        y += height;
        LayoutPanelItem(&row, rect, panel->serial);
        // Children of a collapsed row are skipped and keep their former rectangles, so readers
        // must test the flag before using them.
        if ((row.flags & kRowCollapsed) != 0) continue;
        for (PanelItem& child : row.children) {
            const int32_t childHeight = PanelEntryHeight(&child);
            child.parent = &row;
            LayoutPanelItem(&child, Rect32{content.top + y, content.left, content.top + y + childHeight, content.right},
                            panel->serial);
            y += childHeight;
            // The parent's rectangle grows to enclose its children. Its entries were placed before
            // this, so they keep the height of the parent's own line.
            row.rect.bottom = child.rect.bottom;
        }
    }
}


int32_t MainAreaLeft(bool withScroll) {
    float x = static_cast<float>(KeyboardStripWidth());
    if (withScroll) x -= ViewScrollX;
    // A keyboard strip of 60 and one shown slot of 200 at scale 1 give 60 + 9 + 200 + 6 = 275.
    int32_t left = static_cast<int32_t>(x) + 9;
    for (uint32_t slot = 0; slot < 8; ++slot) {
        if (!SlotShowsPanel(kPanelSideLeft, slot)) continue;
        left = static_cast<int32_t>(PanelWidthScale[kPanelSideLeft] *
                                        static_cast<float>(DockSlots[kPanelSideLeft][slot].width) +
                                    static_cast<float>(left));
    }
    return left + 6;
}

namespace {

// The layout pass over the main view, storing each panel's rectangles and laying out its rows.
void LayoutPanelsOnce(uint32_t now) {
    // The panels lie below the menu bar and the strip of docked script windows, above the bottom bars.
    const Rect32 area{MainViewRect.top + PanelsTop() + static_cast<int32_t>(DockAreaHeight), MainViewRect.left - 1,
                      MainViewRect.bottom - EditorBottomBarsHeight(), MainViewRect.right + 1};
    // BeginPanelLayout sets the scale as well, but its ViewRectInsidePanels argument is evaluated
    // before that happens; setting it here lets that call see the current window width.
    SetPanelWidthScale(MainViewRect.right - MainViewRect.left);
    PanelLayoutCursor cursor;
    BeginPanelLayout(&cursor, area, ViewRectInsidePanels(MainViewRect), MainViewRect.right - MainViewRect.left, now);
    Rect32 header{};
    Rect32 content{};
    while (GuiPanel* panel = NextPanelLayout(&cursor, &header, &content)) {
        panel->headerRect = header;
        panel->contentRect = content;
        LayoutPanelItems(panel, now);
    }
}

// Scrolls the panel's row (or child row) with the id into view.
void ScrollBuiltRowIntoView(uint32_t panelId, uint64_t id) {
    const GuiPanel* panel = GetPanelById(panelId);
    if (panel == nullptr) return;
    for (const PanelItem& row : panel->rows) {
        // ScrollRowIntoView needs the parent's id along with a child's, so both levels are
        // searched. A row is compared before its own children, and the first match wins.
        if (row.id == id) {
            ScrollRowIntoView(panelId, id, UINT64_MAX, false);
            return;
        }
        for (const PanelItem& child : row.children) {
            if (child.id != id) continue;
            ScrollRowIntoView(panelId, row.id, id, false);
            return;
        }
    }
}

// What sits in the area the panels leave: the note area's left edge, the editor's scroll bars and the
// loop drop area below them.
void LayoutAroundPanels() {
    LayoutMainAreaLeft();
    LayoutEditorScrollBars();
    LayoutLoopDropArea();
}

}  // namespace

bool AnimatePanels(uint32_t now) {
    bool animates = false;
    for (const GuiPanel& panel : GuiPanels) {
        const int32_t sinceState = static_cast<int32_t>(now - panel.stateTime);
        const int32_t sinceScroll = static_cast<int32_t>(now - panel.verticalScroll.changeTime);
        // Scrolling is watched for 150 ms although it settles after 100, and only on panels with a
        // vertical scroll bar.
        if ((sinceState >= 0 && sinceState < kAnimationMs) ||
            ((panel.flags & kPanelVerticalScrollBar) != 0 && sinceScroll >= 0 && sinceScroll < kAnimationMs)) {
            animates = true;
        }
    }
    // The remembered flag buys one more pass after the last animated step, which puts everything
    // at its final size.
    const bool layOut = animates || Animating;
    Animating = animates;
    if (!layOut || !MutexOrderAllows(&SidePanelsMutex)) return false;
    SidePanelsLock();
    LayoutPanelsOnce(now);
    ReleaseMutex(&SidePanelsMutex);
    // Done after the mutex is released, in the same order as in RefreshPanels.
    LayoutAroundPanels();
    return true;
}

bool RefreshPanels(int32_t mode) {
    // Mode 1 asks for a rebuild and tries it at once. Other modes are the periodic step, which
    // advances the pointer status, the animation and the hover preview, and rebuilds only if a
    // request is pending.
    if (mode == 1) {
        AskPanelsRefresh();
        if (PanelsBusy != 0) return false;
    } else {
        if (PanelsBusy != 0) return false;
        // Raised around the three steps below, so a RefreshPanels call made from inside one of
        // them returns false instead of nesting.
        PanelsBusy = 1;
        const uint32_t now = GetTickCount();
        if (PointerStatusRefreshTime != -1 && static_cast<int32_t>(now - static_cast<uint32_t>(PointerStatusRefreshTime)) >= 0) {
            // Cleared before the call, so a new time set by RefreshPointerStatus is not lost.
            PointerStatusRefreshTime = -1;
            RefreshPointerStatus();
        }
        AnimatePanels(now);
        // AnimatePanels has released the side-panel mutex by now, which the hover step needs
        // because it takes the mutex itself.
        PanelHoverPreviewStep(GetTime100ths());
        PanelsBusy = 0;
        if (PanelsRefreshPending == 0) return true;
    }
    // Off the main task, or from code holding a lock ranked after the side-panel mutex (a project read
    // under the documents lock), the request stays pending for the next tick.
    if (!IsMainTask() || !MutexOrderAllows(&SidePanelsMutex)) return true;
    PanelsBusy = 1;
    SidePanelsLock();
    uint64_t layersScroll = 0;
    LayersPanelBuild(GetPanelById(kLayersPanelIdentity), &layersScroll);
    InputPanelFill(GetPanelById(kInputPanelId));
    uint64_t fepsReveal = 0;
    FepListPanelBuild(GetPanelById(kFepsPanelIdentity), &fepsReveal);
    FepScriptsPanelFill(GetPanelById(kFepScriptsPanelIdentity));
    // Palette scroll requests are collected with their panel ids and carried out after the layout
    // pass, when the new rows have rectangles.
    std::vector<std::pair<uint32_t, uint64_t>> paletteScrolls;
    for (GuiPanel& panel : GuiPanels) {
        int64_t paletteScroll = kPaletteNoScroll;
        if (DLIsEffectGroupKind(panel.id)) PalettePanelBuild(&panel, &paletteScroll);
        if (paletteScroll != kPaletteNoScroll) {
            paletteScrolls.emplace_back(panel.id, static_cast<uint64_t>(paletteScroll));
        }
    }
    InteractiveHelpPanelBuild(GetPanelById(kInteractiveHelpPanelId));
    for (GuiPanel& panel : GuiPanels) PanelTitleText(&panel);
    LayoutPanelsOnce(GetTickCount());
    // The rows the builders asked to show are scrolled into view.
    if (layersScroll != kLayersNoScroll) ScrollBuiltRowIntoView(kLayersPanelIdentity, layersScroll);
    for (const auto& [panelId, key] : paletteScrolls) ScrollBuiltRowIntoView(panelId, key);
    // Cleared only once the builders have run, still under the mutex.
    SetAllPanelRebuildFlags(0);
    ReleaseMutex(&SidePanelsMutex);
    LayoutAroundPanels();
    RecordGuiActivity(0);
    PanelsRefreshPending = 0;
    PanelsBusy = 0;
    // The Fep or FepCut the builder met with its reveal mark is brought into view.
    if (fepsReveal != kNoFepId && fepsReveal <= UINT32_MAX) {
        // This runs with the mutex released and the busy flag down. The id was checked against
        // UINT32_MAX first, because the cast below would otherwise cut it to a different id.
        int32_t entry = -1;
        int32_t cut = -1;
        FepListFindById(static_cast<uint32_t>(fepsReveal), &entry, &cut);
        RevealFepInPanel(entry, cut);
    }
    return true;
}

// Marks one panel's content as out of date and then asks for a refresh; the rebuild itself is left
// to RefreshPanels. Ids 2 to 10 share a single invalidation, and 15 marks all panels.
void InvalidatePanel(uint32_t panelId) {
    switch (panelId) {
        case 1: RequestPanelRefresh(); break;
        case 11: SidePanelsRebuild(); break;
        case 12: RequestInteractiveHelpRebuild(); break;
        case 13:
            PanelRebuild.fepScripts = 1;
            FepScriptsPanelChanged();
            break;
        case 14: DLInvalidateInputLayerPanel(); break;
        case 15: SetAllPanelRebuildFlags(1); break;
        default:
            // An unknown id returns here without asking for a refresh.
            if (panelId < 2 || panelId > 10) return;
            DLInvalidateSoundsPanel();
            break;
    }
    AskPanelsRefresh();
}
