// The Sounds panel's rebuild request and selection target flag (see sounds_panel.h).
#include "sounds/sounds_panel.h"

uint32_t SoundsPanelInvalidations = 0;
bool PaletteSelectionTargetFlag = false;

void DLInvalidateSoundsPanel() { ++SoundsPanelInvalidations; }
