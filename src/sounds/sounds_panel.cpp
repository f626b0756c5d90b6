// The Sound Palette panels' rebuild request and whether one is open (see sounds_panel.h).
#include "sounds/sounds_panel.h"

#include "gui/toolkit/panel_records.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "sounds/panel_row_types.h"

void DLInvalidateSoundsPanel() {
    PanelRebuild.soundFamily = 1;
    AskPanelsRefresh();
}

bool PaletteAnyEffectPanelOpen() {
    for (const GuiPanel& panel : GuiPanels) {
        if (DLIsEffectGroupKind(panel.id) && panel.state == kPanelOpen) return true;
    }
    return false;
}
