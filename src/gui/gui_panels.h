// The side panels' creation at start-up and the Panels menu's show and hide. The records themselves are
// in gui/toolkit/panel_records.h; the slider initialiser and the option a learnt MIDI connection records
// are in audio_io/input_layers/learn_slider_entries.h. Main task, under the side-panel mutex where each
// says.
#pragma once

#include <cstdint>

#include "gui/toolkit/panel_records.h"

// Builds the twelve panels under the side-panel mutex (slots cleared, serials from 1), then starts the
// services that need them. False when the table cannot be made.
// The services are MIDI input (on the first creation), the sort, the rebuild requests and
// RefreshPanels(1).
bool CreatePanels();
// Frees every panel's rows and the table under the side-panel mutex.
void FreePanels();

// Switches the panel between hidden and open under the side-panel mutex, then refreshes the panels and
// asks the frame for a re-layout.
void TogglePanelShown(uint32_t panelId);
