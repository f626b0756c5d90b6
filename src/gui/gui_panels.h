// The side panels' creation at start-up and the parts of the panel records that reach the services
// above them: the slider initialiser (which shows the MIDI-learn connections), the option a learnt
// connection records and the Panels menu's show and hide. The records themselves are in
// gui/toolkit/panel_records.h. Main task, under the side-panel mutex where each says.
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

// A slider: the common fields, then its payload from the arguments (texts cut to their capacities).
// While a MIDI controller is being learnt (learn mode 2 with a controller chosen), a slider connected
// to it (by the serial of the panel whose rows hold the row, the row's reference and PanelLearnOption)
// gets the average colour of the visible layers as its controller colour, and an unconnected one is
// shown only while its row is hovered (entry flag 8) unless keepActive; otherwise the colour is black.
bool InitSliderEntry(PanelEntry* entry, uint32_t controlId, int16_t width, const char16_t* label,
                     uint32_t builderValue, PanelRgb labelColour, uint32_t textureIndex, uint16_t glyph,
                     const char16_t* valueText, uint32_t displayMode, const uint32_t colour[3], uint8_t option,
                     PanelItem* row, bool keepActive, const char16_t* toolTip, float referenceValue, float value);
// The option a MIDI-learn connection of a panel's control records: in the Sound Palette family the
// slider's index for sliders 0..2 (control ids 62..64), 255 for any other control; elsewhere the
// control id.
uint8_t PanelLearnOption(uint32_t panelId, uint32_t controlId);

// Switches the panel between hidden and open under the side-panel mutex, then refreshes the panels and
// asks the frame for a re-layout.
void TogglePanelShown(uint32_t panelId);
