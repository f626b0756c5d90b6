// The Sounds panel's rebuild request and selection target flag (see sounds_panel.h).
// Relies on document/panel_refresh.h for the panel rebuild request.
#include "sounds/sounds_panel.h"

#include "document/panel_refresh.h"

bool PaletteSelectionTargetFlag = false;

void DLInvalidateSoundsPanel() { RequestPanelRefresh(); }
