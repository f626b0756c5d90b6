// The side panels' row types by panel id (see panel_row_types.h).
#include "sounds/panel_row_types.h"

uint32_t DLPanelTypeOfGroupKind(uint32_t panelId) {
    if (panelId == 1) return 2;
    if (panelId >= 2 && panelId <= 10) return 5;
    switch (panelId) {
        case 11: return 7;
        case 12: return 12;
        case 13: return 10;
        case 14: return 13;
        default: return 0;
    }
}

bool DLIsEffectGroupKind(uint32_t panelId) { return DLPanelTypeOfGroupKind(panelId) == 5; }
