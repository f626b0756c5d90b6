// The side panels' records, creation, entry initialisers and lookups (see gui_panels.h). Main task, under
// SidePanelsMutex.
#include "gui/gui_panels.h"

#include <algorithm>
#include <functional>

#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/midi/midi_input_start.h"
#include "editor/side_panels.h"
#include "gui/frame_drawing.h"
#include "gui/panel_layout.h"
#include "gui/panel_lookups.h"
#include "gui/side_panel_refresh.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "recognition/layer_display.h"
#include "sounds/palette_panels.h"
#include "sounds/panel_row_types.h"

std::vector<GuiPanel> GuiPanels;
PanelRebuildFlags PanelRebuild{};

void SetAllPanelRebuildFlags(uint8_t value) {
    for (std::atomic<uint8_t>* flag : {&PanelRebuild.layers, &PanelRebuild.feps, &PanelRebuild.soundFamily,
                                       &PanelRebuild.fepScripts, &PanelRebuild.interactiveHelp,
                                       &PanelRebuild.inputs}) {
        flag->store(value);
    }
}
DockSlot DockSlots[5][8];
uint64_t PanelSerialCounter = 1;

namespace {

constexpr PanelKindInfo kPanelKinds[14] = {
    {"PANEL_FEPS_TITLE", "PANEL_FEPS", u"Feps", 0xF07B, 350},
    {"PANEL_LEVELEFFECTS_TITLE", "PANEL_LEVELEFFECTS", u"Level", 0xF6FD, 352},
    {"PANEL_PITCHEFFECTS_TITLE", "PANEL_PITCHEFFECTS", u"Pitch", 0xF001, 361},
    {"PANEL_TIMEEFFECTS_TITLE", "PANEL_TIMEEFFECTS", u"Time", 0xF017, 362},
    {"PANEL_REPAIRS_TITLE", "PANEL_REPAIRS", u"Repair", 0xE2CA, 354},
    {"PANEL_NUANCES_TITLE", "PANEL_NUANCES", u"Nuances", 0, 355},
    {"PANEL_SOUNDS_TITLE", "PANEL_SOUNDS", u"Sound", 0xF53F, 353},
    {"PANEL_LOOPS_TITLE", "PANEL_LOOPS", u"Loops", 0xF8A5, 364},
    {"PANEL_APPLIED_TITLE", "PANEL_APPLIED", u"Applied", 0, 357},
    {"PANEL_PRESETS_TITLE", "PANEL_PRESETS", u"Presets", 0xE4A2, 356},
    {"PANEL_LAYERS_TITLE", "PANEL_LAYERS", u"Layers", 0xF5FD, 351},
    {"PANEL_INTERACTIVEHELP_TITLE", "PANEL_INTERACTIVEHELP", u"Interactive Help", 0xF30F, 360},
    {"PANEL_FEPSCRIPTS_TITLE", "PANEL_FEPSCRIPTS", u"FepScripts", 0xF70E, 358},
    {"PANEL_INPUTS_TITLE", "PANEL_INPUTS", u"Input", 0xF8D5, 359},
};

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

std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Cut(const char16_t* text, size_t units) {
    std::u16string copy = text == nullptr ? std::u16string() : std::u16string(text);
    if (copy.size() > units - 1) copy.resize(units - 1);
    return copy;
}

bool IsTopLevelChildId(uint64_t childId) { return childId == UINT64_MAX || childId == UINT64_MAX - 1; }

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

PanelKindInfo PanelKind(uint32_t panelId) {
    if (panelId < 1 || panelId > 14) return {"", "", u"", 0, 0};
    return kPanelKinds[panelId - 1];
}

PanelRgb LayerKindColour(uint32_t panelId) {
    switch (panelId) {
        case 1:
        case 7:
        case 8: return {30, 96, 145};
        case 2:
        case 3:
        case 4:
        case 12:
        case 14: return {22, 138, 173};
        case 5:
        case 11: return {26, 117, 159};
        case 6:
        case 9: return {10, 147, 150};
        case 10: return {0, 95, 115};
        case 13: return {187, 62, 3};
        default: return {0, 0, 0};
    }
}

void InitPanel(GuiPanel* panel, uint32_t id, uint32_t side, uint32_t slot, uint32_t state, uint32_t width,
               float weight, uint32_t buttonCount) {
    DockSlot& dock = DockSlots[side % 5][slot % 8];
    panel->text.clear();
    panel->id = id;
    panel->state = state;
    panel->side = side;
    panel->slot = static_cast<uint8_t>(slot);
    panel->order = dock.placedCount++;
    panel->placed = 1;
    panel->weight = weight;
    panel->verticalScroll = PanelScroll{};
    panel->verticalScroll.axis = 1;
    panel->horizontalScroll = PanelScroll{};
    panel->scrollHints[0] = panel->scrollHints[1] = PanelRowRef{};
    panel->horizontalHints[0] = panel->horizontalHints[1] = PanelRowRef{};
    panel->colour = LayerKindColour(id);
    panel->flags |= kPanelVerticalScrollBar;
    panel->serial = PanelSerialCounter++;
    dock.width = std::max(dock.width, width);
    PanelItem& header = panel->header;
    header.id = panel->serial;
    header.type = 1;
    SetPanelEntryCount(header.entries, 2 + buttonCount);
    const PanelKindInfo kind = PanelKind(id);
    const char16_t glyph[2] = {kind.icon, 0};
    InitHeaderEntry(&header.entries[0], 36, &header, kind.icon != 0 ? glyph : nullptr, 0, 19, 0);
    if (auto* icon = std::get_if<PanelTextPayload>(&header.entries[0].payload)) {
        icon->font = 13;
        icon->colour = kPanelLightBlue;
    }
    PanelEntry& title = header.entries[1];
    InitPanelEntry(&title, kEntryTitle, 13, kEntryWidthRest, &header);
    title.payload = PanelTextPayload{kind.shortName, 6, kPanelWhite, 0, 0, 0, 0, 1};
    title.label = Wide(kind.titleKey);
    panel->name = Wide(kind.nameKey);
}

void AddPanelHeaderButton(GuiPanel* panel, uint32_t index, uint32_t controlId, const char16_t* glyph,
                          const char16_t* labelKey) {
    std::vector<PanelEntry>& entries = panel->header.entries;
    if (index + 2 >= entries.size()) return;
    PanelEntry& entry = entries[index + 2];
    InitButtonEntry(&entry, controlId, glyph, 24, &panel->header, 13, kPanelWhite, 2);
    entry.flags |= 32;
    std::get<PanelTextPayload>(entry.payload).style |= 16;
    SetPanelEntryLabel(&entry, labelKey);
}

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

bool SetPanelEntryCount(std::vector<PanelEntry>& entries, uint32_t n) {
    for (PanelEntry& entry : entries) entry.payload = std::monostate{};
    entries.resize(n);
    return true;
}

bool SetPanelItemCount(GuiPanel* panel, uint32_t n) {
    panel->rows.clear();
    panel->rows.resize(n);
    return true;
}

bool SetPanelChildCount(PanelItem* row, uint32_t n) {
    row->children.clear();
    row->children.resize(n);
    for (PanelItem& child : row->children) child.parent = row;
    return true;
}

bool InitPanelEntry(PanelEntry* entry, uint32_t kind, uint32_t controlId, int16_t width, PanelItem* row) {
    entry->kind = kind;
    entry->controlId = controlId;
    entry->width = width;
    entry->row = row;
    entry->label.clear();
    entry->flags &= static_cast<uint16_t>(~(4 | 8 | 16 | 32 | 64 | 128 | 256));
    switch (kind) {
        case kEntryButton:
        case kEntryIcon:
        case kEntryTitle: entry->payload = PanelTextPayload{}; break;
        case kEntryCell: entry->payload = PanelCellPayload{}; break;
        case kEntrySlider: entry->payload = PanelSliderPayload{}; break;
        default: entry->payload = std::monostate{}; break;
    }
    return true;
}

bool InitSpacerEntry(PanelEntry* entry, int16_t width, PanelItem* row) {
    return InitPanelEntry(entry, kEntrySpacer, 0, width, row);
}

bool InitLineEntry(PanelEntry* entry, PanelItem* row) {
    return InitPanelEntry(entry, kEntryLine, 1, kEntryWidthRest, row);
}

bool InitButtonEntry(PanelEntry* entry, uint32_t controlId, const char16_t* text, int16_t width, PanelItem* row,
                     uint32_t font, PanelRgb colour, uint16_t style) {
    if (!InitPanelEntry(entry, kEntryButton, controlId, width, row)) return false;
    entry->payload = PanelTextPayload{Cut(text, 128), font, colour, style, 0, 0, 0, 1};
    return true;
}

bool InitCellEntry(PanelEntry* entry, uint32_t controlId, uint32_t a, PanelItem* row, uint32_t b) {
    const int16_t height = static_cast<int16_t>(row == nullptr ? 0 : PanelEntryHeight(row));
    if (!InitPanelEntry(entry, kEntryCell, controlId, height, row)) return false;
    entry->payload = PanelCellPayload{a, b};
    return true;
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
    slider.valueText = Cut(valueText, 64);
    slider.displayMode = displayMode;
    slider.label = Cut(label, 64);
    slider.builderValue = builderValue;
    slider.toolTip = Cut(toolTip, 128);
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

bool InitHeaderEntry(PanelEntry* entry, uint32_t controlId, PanelItem* row, const char16_t* glyph,
                     uint32_t textureIndex, int16_t width, uint32_t timeStamp) {
    const bool shows = (glyph != nullptr && glyph[0] != 0) || textureIndex != 0;
    const int16_t chosen = width != 0 ? width : static_cast<int16_t>(shows ? 20 : 14);
    if (!InitPanelEntry(entry, kEntryIcon, controlId, chosen, row)) return false;
    if (!shows) {
        entry->payload = std::monostate{};
        return true;
    }
    entry->payload = PanelTextPayload{Cut(glyph, 2), 13, kPanelLightBlue, 0, textureIndex, timeStamp, UINT32_MAX, 0};
    return true;
}

void SetPanelEntryLabel(PanelEntry* entry, const char16_t* text) { entry->label = Cut(text, 64); }

void SetPanelName(GuiPanel* panel, const char16_t* text) { panel->name = Cut(text, 64); }

GuiPanel* PanelFind(uint64_t serial) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.serial == serial) return &panel;
    }
    return nullptr;
}

PanelItem* PanelFindEntry(GuiPanel* panel, uint64_t id, uint64_t childId) {
    if (panel == nullptr) return nullptr;
    for (PanelItem& row : panel->rows) {
        if (row.id != id) continue;
        if (IsTopLevelChildId(childId)) return &row;
        for (PanelItem& child : row.children) {
            if (child.id == childId) return &child;
        }
    }
    return nullptr;
}

PanelItem* PanelFindEntryById(uint32_t panelId, uint64_t id, uint64_t childId) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.id != panelId) continue;
        if (PanelItem* row = PanelFindEntry(&panel, id, childId)) return row;
    }
    return nullptr;
}

GuiPanel* GetPanelById(uint32_t id) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.id == id) return &panel;
    }
    return nullptr;
}

uint32_t PanelState(const GuiPanel* panel) { return panel->state; }

int32_t PanelEntryTypeHeight(int32_t type) {
    if (type >= 1 && type <= 14) return 23;
    if (type == 15) return 18;
    return 0;
}

int32_t PanelEntryHeight(const PanelItem* row) { return PanelEntryTypeHeight(static_cast<int32_t>(row->type)); }

int32_t SliderKnobWidth(const Rect32& slider) { return std::min(11, (slider.right - slider.left) / 4); }

uint32_t PanelIdForMenuCommand(uint32_t command) {
    for (uint32_t id = 1; id <= 14; ++id) {
        if (command != 0 && PanelKind(id).menuCommand == command) return id;
    }
    return 0;
}

bool IsPanelShown(uint32_t panelId, bool openOnly) {
    const GuiPanel* panel = GetPanelById(panelId);
    if (panel == nullptr || panel->state == kPanelClosed || (panel->flags & kPanelSuppressed) != 0) return false;
    return !openOnly || panel->state != kPanelCollapsed;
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
