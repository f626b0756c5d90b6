// The band along the bottom of the editing view (see lower_band.h). Main thread.
#include "gui/toolkit/lower_band.h"

#include "gui/toolkit/panel_area.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

Rect32 LowerBandRect = {0, 0, 0, 0};

void LayoutLowerBand() {
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    const Rect32 inside = ViewRectInsidePanels(bounds);
    LowerBandRect = Rect32{inside.bottom - kLowerBandHeight, inside.left, inside.bottom, inside.right};
}
