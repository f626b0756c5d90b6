// The side panels' colour arithmetic (see panel_colours.h). Pure functions; any thread.
#include "gui/toolkit/panel_colours.h"

#include <algorithm>

namespace {

// Clamping comes before the cast because converting a float outside the range of uint16_t is
// undefined. The cast drops the fraction, so 143.9 gives 143.
uint16_t Component(float value) { return static_cast<uint16_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

PanelRgb PanelShadeColour(PanelRgb colour, uint32_t side) {
    if (side != kPanelSideLeft && side != kPanelSideRight) return colour;
    return ScaleColour(colour, 0.75f);
}

PanelRgb LightenColour(PanelRgb colour, float amount) {
    const auto lighten = [amount](uint16_t c) {
        // The added 0.5 turns the truncation in Component into rounding: c = 100 with amount 0.5
        // gives 100 + 77.5 + 0.5 = 178. An amount of 1 reaches 255.5, which the clamp brings back
        // to 255.
        return Component(static_cast<float>(c) + (255.0f - static_cast<float>(c)) * amount + 0.5f);
    };
    return PanelRgb{lighten(colour.r), lighten(colour.g), lighten(colour.b)};
}

PanelRgb ScaleColour(PanelRgb colour, float factor) {
    // No half is added here, so products round down: 30 x 0.75 = 22.5 becomes 22.
    return PanelRgb{Component(static_cast<float>(colour.r) * factor), Component(static_cast<float>(colour.g) * factor),
                    Component(static_cast<float>(colour.b) * factor)};
}

uint32_t PanelArgb(PanelRgb colour, uint32_t alpha) {
    // Each part is capped at 255 before it is shifted, since a larger one would spill into the
    // channel above. {30, 96, 145} with alpha 255 packs to 0xFF1E6091.
    return (std::min(alpha, 255u) << 24) | (static_cast<uint32_t>(std::min<uint16_t>(colour.r, 255)) << 16) |
           (static_cast<uint32_t>(std::min<uint16_t>(colour.g, 255)) << 8) | std::min<uint16_t>(colour.b, 255);
}
