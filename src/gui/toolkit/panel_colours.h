// The colour arithmetic of the side panels' drawing: the darker end of a panel's gradients, lightening
// and scaling a colour, and packing it with an alpha into the ARGB word the vertex batch takes. Pure
// functions over PanelRgb (gui/toolkit/panel_records.h); the chord track draws its boxes with them too.
#pragma once

#include <cstdint>

#include "gui/toolkit/panel_records.h"

// The darker end of a panel's gradients: the colour scaled by 0.75 on the left and right sides.
PanelRgb PanelShadeColour(PanelRgb colour, uint32_t side);
// Each component c becomes trunc((255 - c) x amount + c + 0.5).
PanelRgb LightenColour(PanelRgb colour, float amount);
// The colour scaled by factor (at most 255 a component).
PanelRgb ScaleColour(PanelRgb colour, float factor);
// The colour with alpha as one ARGB word.
uint32_t PanelArgb(PanelRgb colour, uint32_t alpha);
