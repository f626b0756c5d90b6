// The side panels' pointer cursor (see panel_cursor.h). Main task; takes the side-panel mutex.
#include "gui/toolkit/panel_cursor.h"

#include <vector>

#include "gui/toolkit/cursor_rows.h"
#include "gui/toolkit/gui_cursors.h"
#include "gui/toolkit/panel_drag_record.h"
#include "gui/toolkit/panel_records.h"
#include "platform/backing_scale.h"
#include "platform/mutex.h"
#include "platform/pointer_cursors.h"

namespace {

// Whether a slider's knob among the rows (or their children) is under the pointer.
bool KnobHovered(const std::vector<PanelItem>& rows) {
    for (const PanelItem& row : rows) {
        for (const PanelEntry& entry : row.entries) {
            // hoveredPart is read only for a hovered slider; hovering another part of the slider
            // does not count.
            if ((entry.flags & kEntryHovered) != 0 && entry.kind == kEntrySlider && entry.hoveredPart == kSliderKnob) {
                return true;
            }
        }
        if (KnobHovered(row.children)) return true;
    }
    return false;
}

}  // namespace

bool PanelsSetCursor() {
    // A refusal here leaves the mutex untouched and gives the same answer as when no panel asks
    // for a cursor.
    if (!MutexOrderAllows(&SidePanelsMutex)) return false;
    SidePanelsLock();
    // -1 means that nothing has asked yet. The drag is looked at first, then slot handles and
    // dividers, then slider knobs, and each later stage runs only while the choice is still
    // negative.
    int32_t choice = -1;
    if (PanelDrag != nullptr && PanelDrag->kind == kPanelDragSize) {
        choice = PanelDrag->dockPosition == kDockSlotTop ? kCursorRowWestEast : kCursorRowNorthSouth;
    } else if (PanelDrag != nullptr && PanelDrag->kind == kPanelDragSlider) {
        choice = kCursorRowWestEast;
    }
    // The choice is tested between sides, not within one, so on the same side a hovered divider
    // replaces the choice made by its slot's handle.
    for (uint32_t side = kPanelSideLeft; choice < 0 && side <= kPanelSideBottom; ++side) {
        for (const DockSlot& dock : DockSlots[side]) {
            if ((dock.flags & kDockHovered) != 0) choice = kCursorRowWestEast;
            for (uint32_t k = 0; k < dock.dividerCount; ++k) {
                if ((dock.dividers[k].flags & kDockHovered) != 0) choice = kCursorRowNorthSouth;
            }
        }
    }
    for (GuiPanel& panel : GuiPanels) {
        // The panel's flag is tested before its rows, which spares the recursive walk for panels
        // whose content is not under the pointer.
        if (choice < 0 && (panel.flags & kPanelPointerOverContent) != 0 && KnobHovered(panel.rows)) {
            choice = kCursorRowWestEast;
        }
    }
    // From here on only the local choice is needed, so the mutex is not held while the cursor is
    // set.
    ReleaseMutex(&SidePanelsMutex);
    if (choice < 0) return false;
    // A scale of 1.5 or more prefers the high-resolution cursor. If that one is null the normal
    // one serves, and if both are null the function reports that it set nothing.
    SDL_Cursor* cursor = BackingScaleX >= 1.5f ? GuiCursors.highResolution[choice] : GuiCursors.normal[choice];
    if (cursor == nullptr) cursor = GuiCursors.normal[choice];
    if (cursor == nullptr) return false;
    SetCursor(cursor);
    return true;
}
