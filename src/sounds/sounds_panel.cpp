// The Sound Palette panels' rebuild request and selection target flag (see sounds_panel.h).
#include "sounds/sounds_panel.h"

#include "gui/gui_panels.h"
#include "gui/side_panel_refresh.h"

bool PaletteSelectionTargetFlag = false;

void DLInvalidateSoundsPanel() {
    PanelRebuild.soundFamily = 1;
    RefreshPanels(0);
}
