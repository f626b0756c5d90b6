// The Sound Palette's side panel as the document model sees it: the request to rebuild it and the
// target flag that follows the selection. Relies on document/panel_refresh.h. Main thread.
#pragma once

// Sets the Sounds panel's rebuild flag and requests a panel rebuild.
// Interim: the panel and its flag are not built yet; only the panel rebuild is requested
// (RequestPanelRefresh).
void DLInvalidateSoundsPanel();

// The palette's selection-dependent target flag; clearing the selection clears it.
// Interim: a plain flag; the palette that sets it comes later.
extern bool PaletteSelectionTargetFlag;
