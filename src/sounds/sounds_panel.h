// The Sound Palette's side panel as the document model sees it: the request to rebuild it and the
// target flag that follows the selection. Main thread.
#pragma once

#include <cstdint>

// Sets the Sounds panel's rebuild flag and requests a panel rebuild.
// Interim: the panel is not built yet; the requests are only counted.
void DLInvalidateSoundsPanel();

// Rebuild requests so far.
extern uint32_t SoundsPanelInvalidations;

// The palette's selection-dependent target flag; clearing the selection clears it.
// Interim: a plain flag; the palette that sets it comes later.
extern bool PaletteSelectionTargetFlag;
