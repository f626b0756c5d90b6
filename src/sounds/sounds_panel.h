// The Sound Palette's side panels as the rest of the system asks for them: the request to rebuild them
// and the target flag that follows the selection. Relies on gui/gui_panels.h (the Sound family's
// rebuild flag) and gui/side_panel_refresh.h (RefreshPanels). Any thread for the request; main thread for
// the flag.
#pragma once

// Raises the Sound family's rebuild flag (ids 2..10 share it) and asks for a panel refresh (mode 0);
// the next refresh on the main task rebuilds the palette panels (PalettePanelBuild). Takes no lock.
void DLInvalidateSoundsPanel();

// The palette's selection-dependent target flag, its zero-length flag (PaletteZeroLengthFlag): while
// it is set, a time selection of length 0 (start equal to end) counts as no selection, so the palette's
// titles name the layers it acts on and its sliders show their knobs. Clearing the selection clears it.
// Nothing in the palette sets it, so it stays clear; its readers and the reset keep to it.
extern bool PaletteSelectionTargetFlag;
