// The panel entries that show and record MIDI-learn connections: the slider initialiser (which shows
// whether a slider is connected to the controller being learnt) and the option a learnt connection
// records for a panel's control. The panel records themselves are in gui/toolkit/panel_records.h. Main
// task, under the side-panel mutex while a panel is being built.
#pragma once

#include <cstdint>

#include "gui/toolkit/panel_records.h"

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
