// The side panels' creation, the slider initialiser, the learnt connections' option and the Panels menu's
// show and hide (see gui_panels.h). Main task, under SidePanelsMutex where each says.
#include "gui/gui_panels.h"

#include <functional>
#include <vector>

#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/midi/midi_input_start.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/frame_drawing.h"
#include "gui/panel_layout.h"
#include "gui/toolkit/panel_lookups.h"
#include "gui/side_panel_refresh.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "recognition/layer_display.h"
#include "gui/palette_panels.h"
#include "sounds/panel_row_types.h"

namespace {

struct HeaderButton {
    const char16_t* glyph;
    uint32_t controlId;
    const char16_t* labelKey;
};

// The creation table, in table order.
struct PanelPlace {
    uint32_t id;
    uint32_t side;
    uint32_t slot;
    uint32_t state;
    uint32_t width;
    float weight;
    std::vector<HeaderButton> buttons;
};

const std::vector<PanelPlace>& CreationTable() {
    static const std::vector<PanelPlace> table = {
        {1, kPanelSideLeft, 0, kPanelOpen, 240, 210, {{u"+", 12, u"FEP_TITLE_ADD"}}},
        {11, kPanelSideLeft, 0, kPanelOpen, 240, 420, {{u"+", 31, u"LAYER_TITLE_ADD"}}},
        {3, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
        {4, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
        {2, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
        {14, kPanelSideLeft, 0, kPanelCollapsed, 240, 420, {{u"\uF3F1", 55, u"INPUT_TITLE_ASSIGN"}}},
        {7, kPanelSideRight, 0, kPanelCollapsed, 240, 420,
         {{u"+", 32, u"SOUND_TITLE_IMPORT"}, {u"\uF65E", 33, u"SOUND_TITLE_ADD"},
          {u"\uE55F", 34, u"SOUND_TITLE_IMPORTVST"}}},
        {12, kPanelSideLeft, 0, kPanelOpen, 240, 420, {}},
        {10, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
        {13, kPanelSideRight, 1, kPanelClosed, 240, 420,
         {{u"+", 48, u"PANEL_FEPSCRIPTS_ADD"}, {u"\uF044", 49, u"PANEL_FEPSCRIPTS_EDITOR"}}},
        {5, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
        {8, kPanelSideRight, 0, kPanelCollapsed, 240, 420, {}},
    };
    return table;
}

// The panel whose rows (or header) hold the row, a child through its top-level row; null when none does.
// Builders fill rows in place, so this holds while a panel is being built, before layout writes the
// rows' panel serials.
const GuiPanel* OwningPanel(const PanelItem* row) {
    if (row == nullptr) return nullptr;
    while (row->parent != nullptr) row = row->parent;
    const std::less<const PanelItem*> before;
    for (const GuiPanel& panel : GuiPanels) {
        if (row == &panel.header) return &panel;
        if (panel.rows.empty()) continue;
        const PanelItem* first = panel.rows.data();
        if (!before(row, first) && before(row, first + panel.rows.size())) return &panel;
    }
    return nullptr;
}

}  // namespace

bool CreatePanels() {
    SidePanelsLock();
    const bool firstCreation = GuiPanels.empty();
    for (auto& side : DockSlots) {
        for (DockSlot& slot : side) slot = DockSlot{};
    }
    PanelSerialCounter = 1;
    const std::vector<PanelPlace>& table = CreationTable();
    GuiPanels.assign(table.size(), GuiPanel{});
    for (size_t place = 0; place < table.size(); ++place) {
        const PanelPlace& row = table[place];
        GuiPanel* panel = &GuiPanels[place];
        InitPanel(panel, row.id, row.side, row.slot, row.state, row.width, row.weight,
                  static_cast<uint32_t>(row.buttons.size()));
        for (size_t button = 0; button < row.buttons.size(); ++button) {
            AddPanelHeaderButton(panel, static_cast<uint32_t>(button), row.buttons[button].controlId,
                                 row.buttons[button].glyph, row.buttons[button].labelKey);
        }
    }
    ReleaseMutex(&SidePanelsMutex);
    if (firstCreation) DLMidiStart();
    // The status file's placements are applied by the second start-up phase, which reads the file.
    SortPanels();
    SetAllPanelRebuildFlags(1);
    RefreshPanels(1);
    return true;
}

void FreePanels() {
    SidePanelsLock();
    GuiPanels.clear();
    GuiPanels.shrink_to_fit();
    ReleaseMutex(&SidePanelsMutex);
}

bool InitSliderEntry(PanelEntry* entry, uint32_t controlId, int16_t width, const char16_t* label,
                     uint32_t builderValue, PanelRgb labelColour, uint32_t textureIndex, uint16_t glyph,
                     const char16_t* valueText, uint32_t displayMode, const uint32_t colour[3], uint8_t option,
                     PanelItem* row, bool keepActive, const char16_t* toolTip, float referenceValue,
                     float value) {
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
    if (colour != nullptr) {
        for (int component = 0; component < 3; ++component) slider.colour[component] = colour[component];
    }
    if (MidiLearnMode == 2 && MidiLearnController >= 0) {
        const GuiPanel* panel = OwningPanel(row);
        const PanelReference reference = PanelEntryRef(row);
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
    entry->payload = std::move(slider);
    return true;
}

uint8_t PanelLearnOption(uint32_t panelId, uint32_t controlId) {
    if (!DLIsEffectGroupKind(panelId)) return static_cast<uint8_t>(controlId);
    return controlId >= kPaletteFirstSliderControl && controlId < kPaletteFirstSliderControl + 3
               ? static_cast<uint8_t>(controlId - kPaletteFirstSliderControl)
               : 255;
}

void TogglePanelShown(uint32_t panelId) {
    SidePanelsLock();
    if (GuiPanel* panel = GetPanelById(panelId)) {
        panel->state = panel->state == kPanelClosed ? kPanelOpen : kPanelClosed;
        panel->stateTime = GetTickCount();
    }
    RefreshPanels(1);
    RelayoutPending = 1;
    ReleaseMutex(&SidePanelsMutex);
}
