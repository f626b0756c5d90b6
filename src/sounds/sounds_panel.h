// The Sound Palette's side panels as the rest of the system asks for them: the request to rebuild them
// and whether one of them is open.
// Relies on gui/toolkit/panel_records.h (the Sound family's rebuild flag) and gui/toolkit/panel_refresh_request.h
// (AskPanelsRefresh). Any thread. The target flag that follows the selection is PaletteSelectionTargetFlag
// (document/selection/selection_view_state.h).
#pragma once

// Raises the Sound family's rebuild flag (ids 2..10 share it) and asks for a panel refresh
// (AskPanelsRefresh); the next refresh on the main task rebuilds the palette panels (PalettePanelBuild). Takes no lock.
void DLInvalidateSoundsPanel();

// Whether some panel of type 5 (ids 2..10) is open. Main task.
bool PaletteAnyEffectPanelOpen();
