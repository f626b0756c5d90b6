// Panel entries of MIDI-learn connections (see learn_slider_entries.h).
#include "audio_io/input_layers/learn_slider_entries.h"

#include <functional>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/toolkit/panel_lookups.h"
#include "recognition/layer_display.h"
#include "sounds/palette_rows.h"
#include "sounds/panel_row_types.h"

namespace {

// The panel whose rows (or header) hold the row, a child through its top-level row; null when none does.
// Builders fill rows in place, so this holds while a panel is being built, before layout writes the
// rows' panel serials.
const GuiPanel* OwningPanel(const PanelItem* row) {
    if (row == nullptr) return nullptr;
    while (row->parent != nullptr) row = row->parent;
    // The row may lie in another panel's array or in a header, and the built-in < gives no
    // dependable order for pointers into different arrays. std::less orders them all, so the range
    // test below holds for every panel tried.
    const std::less<const PanelItem*> before;
    for (const GuiPanel& panel : GuiPanels) {
        if (row == &panel.header) return &panel;
        if (panel.rows.empty()) continue;
        const PanelItem* first = panel.rows.data();
        if (!before(row, first) && before(row, first + panel.rows.size())) return &panel;
    }
    // Also reached for a row kept outside the panels' storage, such as a local one;
    // InitSliderEntry then treats its slider as unconnected.
    return nullptr;
}

}  // namespace

bool InitSliderEntry(PanelEntry* entry, uint32_t controlId, int16_t width, const char16_t* label,
                     uint32_t builderValue, PanelRgb labelColour, uint32_t textureIndex, uint16_t glyph,
                     const char16_t* valueText, uint32_t displayMode, const uint32_t colour[3], uint8_t option,
                     PanelItem* row, bool keepActive, const char16_t* toolTip, float referenceValue,
                     float value) {
    // Must come first: the hover flag further down is added to the flags as they stand after this
    // call, and a failure leaves the payload untouched.
    if (!InitPanelEntry(entry, kEntrySlider, controlId, width, row)) return false;
    PanelSliderPayload slider;
    slider.value = value;
    slider.referenceValue = referenceValue;
    slider.valueText = CutPanelText(valueText, 64);
    slider.displayMode = displayMode;
    slider.label = CutPanelText(label, 64);
    slider.builderValue = builderValue;
    slider.toolTip = CutPanelText(toolTip, 128);
    slider.labelColour = labelColour;
    slider.textureIndex = textureIndex;
    slider.glyph = glyph;
    slider.option = option;
    // A null colour leaves the payload's three components at their defaults.
    if (colour != nullptr) {
        for (int component = 0; component < 3; ++component) slider.colour[component] = colour[component];
    }
    if (MidiLearnMode == 2 && MidiLearnController >= 0) {
        const GuiPanel* panel = OwningPanel(row);
        const PanelReference reference = PanelEntryRef(row);
        // The option looked up is derived from controlId; the option parameter is only stored in
        // the payload and plays no part in finding the connection.
        if (panel != nullptr && DLIsTargetOnLearnController(0, panel->serial, reference.rowId, reference.childId,
                                                            PanelLearnOption(panel->id, controlId))) {
            const RGBColor average = DLLayersAverageColour();
            slider.controllerColour = PanelRgb{static_cast<uint16_t>(RGBColorRed8(average)),
                                               static_cast<uint16_t>(RGBColorGreen8(average)),
                                               static_cast<uint16_t>(RGBColorBlue8(average))};
        } else if (!keepActive) {
            entry->flags |= kEntryRowHoverOnly;
        }
    }
    // The payload is built in a local and moved in last, so any further field has to be set above
    // this line.
    entry->payload = std::move(slider);
    return true;
}

uint8_t PanelLearnOption(uint32_t panelId, uint32_t controlId) {
    // Only the low 8 bits of the control id are kept here, so ids on one panel must differ within
    // them to be told apart.
    if (!DLIsEffectGroupKind(panelId)) return static_cast<uint8_t>(controlId);
    // Control 63 gives 63 - 62 = 1; control 65 lies past the third slider and gives 255.
    return controlId >= kPaletteFirstSliderControl && controlId < kPaletteFirstSliderControl + 3
               ? static_cast<uint8_t>(controlId - kPaletteFirstSliderControl)
               : 255;
}
