// The side panels' docking places and sizes as the pointer changes them (see panel_docking.h).
#include "gui/panel_docking.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/side_panels.h"
#include "gui/frame_drawing.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "gui/toolkit/view_rects.h"
#include "platform/clocks.h"
#include "platform/mutex.h"

namespace {

// Works on two tables that must agree: GuiPanels, where a panel carries its side, slot and order,
// and DockSlots, indexed by that same side and slot. HoverDocks leaves its result as flag bits in
// DockSlots, BeginSizeDragAtHover turns a set bit into a drag record, and TrackSizeDrag reads that
// record to change a slot's width or two panels' weights. FindDockTarget fills in a side, slot and
// position, the three values DropPanel takes. Changes of size or place end in AskForLayout, as
// rectangles are not recomputed here.
constexpr int32_t kGap = 9;
constexpr int32_t kHeaderHeight = 25;

bool Vertical(uint32_t side) { return side == kPanelSideLeft || side == kPanelSideRight; }

// The shown panels of a slot in table (display) order.
std::vector<GuiPanel*> ShownInSlot(uint32_t side, uint32_t slot) {
    // The pointers lead into GuiPanels itself, so a weight written through them changes the real
    // panel.
    std::vector<GuiPanel*> panels;
    for (GuiPanel& panel : GuiPanels) {
        if (panel.side == side && panel.slot == slot && PanelShown(panel)) panels.push_back(&panel);
    }
    return panels;
}

// Counts hidden panels too, unlike ShownInSlot, so a slot whose panels are all hidden still counts
// as occupied. except may be null to leave none out.
uint32_t PanelsInSlot(uint32_t side, uint32_t slot, const GuiPanel* except) {
    uint32_t n = 0;
    for (const GuiPanel& panel : GuiPanels) n += (&panel != except && panel.side == side && panel.slot == slot) ? 1 : 0;
    return n;
}

int32_t SideLength(uint32_t side) {
    return Vertical(side) ? MainViewRect.bottom - MainViewRect.top : MainViewRect.right - MainViewRect.left;
}

// The slot's weight sum as the layout counts it: the settled open panels' weights, plus 9 when not 0.
int32_t SlotWeights(uint32_t side, uint32_t slot) {
    int32_t weights = 0;
    for (const GuiPanel* panel : ShownInSlot(side, slot)) {
        // Weights are cut to whole numbers one by one: 100.7 and 50.2 give 150, and 159 with the
        // gap.
        if (panel->state == kPanelOpen) weights += static_cast<int32_t>(panel->weight);
    }
    return weights != 0 ? weights + kGap : 0;
}

// The room for one slot's width: two thirds of the window less the other left and right slots.
int32_t SlotRoom(uint32_t side, uint32_t slot) {
    int32_t others = 0;
    for (uint32_t s : {kPanelSideLeft, kPanelSideRight}) {
        for (uint32_t k = 0; k < 8; ++k) {
            if (s == side && k == slot) continue;
            if (!ShownInSlot(s, k).empty()) others += static_cast<int32_t>(DockSlots[s][k].width);
        }
    }
    // In a window 1200 wide with other slots of 200 and 150, the room is 800 - 350 = 450. The
    // lower bound also keeps the std::clamp in TrackSizeDrag valid, which needs its upper limit
    // not below kSlotMinWidth.
    return std::max(kSlotMinWidth, 2 * (MainViewRect.right - MainViewRect.left) / 3 - others);
}


void AskForLayout() {
    RelayoutPending = 1;
    AskPanelsRefresh();
}

}  // namespace

bool HoverDocks(int32_t x, int32_t y) {
    bool over = false;
    for (uint32_t side = kPanelSideLeft; side <= kPanelSideBottom; ++side) {
        for (uint32_t slot = 0; slot < 8; ++slot) {
            DockSlot& dock = DockSlots[side][slot];
            // The old bits are moved on before the test of over below, so slots after the hit lose
            // their stale hover as well.
            dock.flags = static_cast<uint8_t>((dock.flags & kDockHovered) != 0 ? kDockWasHovered : 0);
            for (uint32_t k = 0; k < 16; ++k) {
                DockDivider& divider = dock.dividers[k];
                divider.flags = static_cast<uint8_t>((divider.flags & kDockHovered) != 0 ? kDockWasHovered : 0);
            }
            if (dock.width == 0 || dock.dividerCount == 0 || over) continue;
            if (PtInRectXY(x, y, dock.handleRect)) {
                dock.flags |= kDockHovered;
                over = true;
                continue;
            }
            // The last divider is left out because it has no panel below it to trade weight with.
            for (uint32_t k = 0; k + 1 < dock.dividerCount; ++k) {
                if (!PtInRectXY(x, y, dock.dividers[k].rect)) continue;
                dock.dividers[k].flags |= kDockHovered;
                over = true;
                break;
            }
        }
    }
    return over;
}

void FindDockTarget(PanelDragRecord& drag, int32_t x, int32_t y) {
    drag.dockSide = 0;
    drag.dockSlot = 0;
    drag.dockPosition = 0;
    const Rect32& area = MainViewRect;
    if (x >= area.left && x < area.left + kGap) {
        drag.dockSide = kPanelSideLeft;
        drag.dockPosition = kDockNewSlot;
        return;
    }
    if (x < area.right && x >= area.right - kGap) {
        drag.dockSide = kPanelSideRight;
        drag.dockPosition = kDockNewSlot;
        return;
    }
    for (uint32_t side : {kPanelSideLeft, kPanelSideRight}) {
        for (uint32_t slot = 0; slot < 8; ++slot) {
            const DockSlot& dock = DockSlots[side][slot];
            if (dock.width == 0 || dock.dividerCount == 0) continue;
            if (PtInRectXY(x, y, dock.handleRect)) {
                drag.dockSide = side;
                // The new slot goes after this one in index order, so the handle of slot 2 gives
                // slot 3.
                drag.dockSlot = static_cast<uint8_t>(slot + 1);
                drag.dockPosition = kDockNewSlot;
                return;
            }
            if (x < dock.slotRect.left || x >= dock.slotRect.right) continue;
            drag.dockSide = side;
            drag.dockSlot = static_cast<uint8_t>(slot);
            // The top zone is 9 + 12 = 21 points high; a pointer below it is matched to a divider.
            if (y < dock.slotRect.top + kGap + kHeaderHeight / 2) {
                drag.dockPosition = kDockSlotTop;
                return;
            }
            // The divider nearest to the pointer: the panel goes after that visible panel.
            int32_t best = INT32_MAX;
            for (uint32_t k = 0; k < dock.dividerCount; ++k) {
                const int32_t middle = (dock.dividers[k].rect.top + dock.dividers[k].rect.bottom) / 2;
                // The strict comparison keeps the upper divider when two are equally near.
                if (std::abs(y - middle) < best) {
                    best = std::abs(y - middle);
                    drag.dockPosition = static_cast<uint8_t>(k);
                }
            }
            return;
        }
    }
}

void DropPanel(GuiPanel* panel, uint32_t side, uint8_t slot, uint8_t position) {
    if (panel == nullptr || side < kPanelSideLeft || side > kPanelSideBottom || slot >= 8) return;
    const bool newSlot = position == kDockNewSlot;
    // The order the panel takes in an existing slot: the top, or after the position-th shown panel.
    uint8_t order = 0;
    if (!newSlot && position != kDockSlotTop) {
        const std::vector<GuiPanel*> shown = ShownInSlot(side, slot);
        if (position < shown.size()) {
            if (shown[position] == panel) return;
            // Uses the stored order, not position + 1, because hidden panels in the slot also hold
            // order numbers. After a shown panel of order 3 the result is 4, even if that panel is
            // only the second one shown.
            order = static_cast<uint8_t>(shown[position]->order + 1);
        } else {
            order = static_cast<uint8_t>(PanelsInSlot(side, slot, nullptr));
        }
    }
    // An order equal to the panel's own, or one above it, names the gap just before or just after
    // it. A panel of order 2 therefore stays put for both 2 and 3.
    if (!newSlot && panel->side == side && panel->slot == slot && (order == panel->order || order == panel->order + 1)) {
        return;
    }
    const uint32_t oldSide = panel->side;
    const uint8_t oldSlot = panel->slot;
    // Read before the slots shift, since removing the old slot overwrites this entry.
    const uint32_t oldWidth = DockSlots[oldSide][oldSlot].width;
    // Leave the old slot: the panels after it move up; an emptied slot is removed.
    for (GuiPanel& other : GuiPanels) {
        if (&other != panel && other.side == oldSide && other.slot == oldSlot && other.order > panel->order) --other.order;
    }
    // The panel still carries its old side and slot here, so it has to be excluded from the count.
    // Widths and panel slot numbers then shift together, or panels would take on a neighbour's
    // width.
    if (PanelsInSlot(oldSide, oldSlot, panel) == 0) {
        for (uint32_t k = oldSlot; k + 1 < 8; ++k) DockSlots[oldSide][k] = DockSlots[oldSide][k + 1];
        DockSlots[oldSide][7] = DockSlot{};
        for (GuiPanel& other : GuiPanels) {
            if (&other != panel && other.side == oldSide && other.slot > oldSlot) --other.slot;
        }
        // The target index was chosen before the removal. With a lone panel leaving slot 0 for
        // slot 2 of the same side, the target is now slot 1.
        if (side == oldSide && slot > oldSlot) --slot;
    }
    if (newSlot) {
        // Runs from the high end down so that each entry is copied before it is overwritten.
        for (uint32_t k = 7; k > slot; --k) DockSlots[side][k] = DockSlots[side][k - 1];
        DockSlots[side][slot] = DockSlot{};
        for (GuiPanel& other : GuiPanels) {
            if (&other != panel && other.side == side && other.slot >= slot) ++other.slot;
        }
        DockSlots[side][slot].width = static_cast<uint32_t>(
            std::max<int32_t>(kSlotMinWidth, std::min<int32_t>(static_cast<int32_t>(oldWidth), SlotRoom(side, slot))));
        if (panel->state == kPanelCollapsed) {
            panel->state = kPanelOpen;
            panel->stateTime = GetTickCount();
        }
        order = 0;
    } else {
        for (GuiPanel& other : GuiPanels) {
            if (&other != panel && other.side == side && other.slot == slot && other.order >= order) ++other.order;
        }
    }
    panel->side = side;
    panel->slot = slot;
    panel->order = order;
    // Comes after the new side, slot and order are stored, because ShownInSlot takes its order
    // from the table.
    SortPanels();
    AskForLayout();
}

bool BeginSizeDragAtHover(int32_t x, int32_t y) {
    for (uint32_t side = kPanelSideLeft; side <= kPanelSideBottom; ++side) {
        for (uint32_t slot = 0; slot < 8; ++slot) {
            const DockSlot& dock = DockSlots[side][slot];
            // Negative means nothing hovered was found in this slot; widths and weights to drag
            // start from 0 or more.
            float start = -1.0f;
            uint8_t position = kDockSlotTop;
            if ((dock.flags & kDockHovered) != 0) {
                start = static_cast<float>(dock.width);
            } else {
                for (uint32_t k = 0; k < dock.dividerCount; ++k) {
                    if ((dock.dividers[k].flags & kDockHovered) == 0) continue;
                    const std::vector<GuiPanel*> shown = ShownInSlot(side, slot);
                    if (k + 1 >= shown.size()) break;
                    start = shown[k]->weight;
                    position = static_cast<uint8_t>(k);
                }
            }
            if (start < 0.0f) continue;
            // The drag record must be begun before its dock fields are filled in. A position of
            // kDockSlotTop tells TrackSizeDrag that the width is dragged; another value is the
            // divider's index.
            BeginPanelDrag(kPanelDragSize, x, y, start, 0, UINT64_MAX, UINT64_MAX, nullptr, 0);
            PanelDrag->dockSide = side;
            PanelDrag->dockSlot = static_cast<uint8_t>(slot);
            PanelDrag->dockPosition = position;
            return true;
        }
    }
    return false;
}

void TrackSizeDrag(PanelDragRecord& drag, int32_t x, int32_t y) {
    const uint32_t side = drag.dockSide;
    const uint32_t slot = drag.dockSlot;
    if (side < kPanelSideLeft || side > kPanelSideBottom || slot >= 8) return;
    if (drag.dockPosition == kDockSlotTop) {
        // A right-hand slot grows as the pointer moves left, so the sign is turned round.
        const int32_t moved = side == kPanelSideRight ? drag.startX - x : x - drag.startX;
        const int32_t wanted = static_cast<int32_t>(std::lround(drag.startValue + static_cast<float>(moved)));
        const int32_t width = std::clamp(wanted, kSlotMinWidth, SlotRoom(side, slot));
        // The floor keeps the division below defined when the scale is 0.
        const float scale = std::max(0.01f, PanelWidthScale[side]);
        DockSlots[side][slot].width = static_cast<uint32_t>(std::lround(static_cast<float>(width) / scale));
        AskForLayout();
        return;
    }
    const std::vector<GuiPanel*> shown = ShownInSlot(side, slot);
    const size_t k = drag.dockPosition;
    if (k + 1 >= shown.size()) return;
    // Each shown panel's header takes 25 points; only the rest is shared by weight.
    const int32_t room = SideLength(side) - 25 * static_cast<int32_t>(shown.size());
    const float weights = static_cast<float>(SlotWeights(side, slot));
    // A slot no longer than its headers leaves nothing to share out.
    if (room <= 0 || weights <= 0.0f) return;
    GuiPanel* above = shown[k];
    GuiPanel* below = shown[k + 1];
    // Converts points to weight. With 800 points of room and weights 191 + 200 + 9 = 400, the
    // least is 92 * 400 / 800 = 46.
    const float least = static_cast<float>(kDividerMinContent) * weights / static_cast<float>(room);
    const float lowest = least - above->weight;
    const float highest = below->weight - least;
    // Happens when the two panels together weigh less than twice the least; std::clamp must not
    // get crossed limits.
    if (lowest > highest) return;
    // Counts only the movement since previousY, because the weights already hold the earlier
    // steps. In the example above, 10 points down move 5 units of weight, and the sum of both
    // panels stays the same.
    const float d = std::clamp(static_cast<float>(y - drag.previousY) * weights / static_cast<float>(room), lowest, highest);
    above->weight += d;
    below->weight -= d;
    AskForLayout();
}
