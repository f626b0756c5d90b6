// The Sound Palette panels' rebuild request (see sounds_panel.h).
#include "sounds/sounds_panel.h"

#include "gui/toolkit/panel_records.h"
#include "gui/side_panel_refresh.h"

void DLInvalidateSoundsPanel() {
    PanelRebuild.soundFamily = 1;
    RefreshPanels(0);
}
