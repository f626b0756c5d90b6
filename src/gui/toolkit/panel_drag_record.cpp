// The side-panel drag in progress (see panel_drag_record.h). Main task.
#include "gui/toolkit/panel_drag_record.h"

std::unique_ptr<PanelDragRecord> PanelDrag;
uint32_t PanelDragEndTime = 0;
