// The side panels' records, kinds, entry initialisers, lookups and mutex (see panel_records.h). Main task,
// under SidePanelsMutex.
#include "gui/toolkit/panel_records.h"

#include <algorithm>

// Holds the panel table, the dock slots and the serial counter, sets up panels, rows and entries
// in place, and finds them again by serial or id. InitPanel gives a panel its docking place,
// serial and header, and AddPanelHeaderButton then fills the header entries reserved for buttons.
// Rows, children and entries are sized first and initialised afterwards; the specialised entry
// initialisers go through InitPanelEntry before setting their own payload. Lookups return pointers
// into these vectors, so resizing one can invalidate earlier results.
std::vector<GuiPanel> GuiPanels;
PanelRebuildFlags PanelRebuild{};

void SetAllPanelRebuildFlags(uint8_t value) {
    for (std::atomic<uint8_t>* flag : {&PanelRebuild.layers, &PanelRebuild.feps, &PanelRebuild.soundFamily,
                                       &PanelRebuild.fepScripts, &PanelRebuild.interactiveHelp,
                                       &PanelRebuild.inputs}) {
        // Each flag is stored on its own, so another thread may see some of them changed before
        // the rest.
        flag->store(value);
    }
}
DockSlot DockSlots[5][8];
// Counting starts at 1, which leaves serial 0 free to mean no panel.
uint64_t PanelSerialCounter = 1;
MutexHandle SidePanelsMutex = nullptr;

namespace {

// Entry n belongs to panel id n + 1, so the order is fixed. A new kind goes at the end, and the
// limit of 14 in PanelKind and PanelIdForMenuCommand has to grow with it. An icon of 0 means that
// the header shows no glyph.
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

// Each char becomes one UTF-16 unit, which is right only for ASCII text such as the keys in the
// table.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

bool IsTopLevelChildId(uint64_t childId) { return childId == UINT64_MAX || childId == UINT64_MAX - 1; }

}  // namespace

PanelKindInfo PanelKind(uint32_t panelId) {
    // An unknown id gets empty strings, not null ones, so callers can use the fields without a
    // check.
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
    // The remainders keep the indices inside the table; sides below 5 and slots below 8 are
    // unchanged by them.
    DockSlot& dock = DockSlots[side % 5][slot % 8];
    panel->text.clear();
    panel->id = id;
    panel->state = state;
    panel->side = side;
    panel->slot = static_cast<uint8_t>(slot);
    // The order is the number of panels placed in the slot so far: the third panel gets 2 and the
    // count becomes 3.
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
    // A slot only widens here: a panel of 300 widens a slot of 240, while one of 200 leaves it
    // alone.
    dock.width = std::max(dock.width, width);
    PanelItem& header = panel->header;
    // The header row borrows the panel's serial as its id, so the serial must be assigned first.
    header.id = panel->serial;
    header.type = 1;
    // Entry 0 is the icon, entry 1 the title, and the buttons start at 2; three buttons make five
    // entries.
    SetPanelEntryCount(header.entries, 2 + buttonCount);
    const PanelKindInfo kind = PanelKind(id);
    const char16_t glyph[2] = {kind.icon, 0};
    InitHeaderEntry(&header.entries[0], 36, &header, kind.icon != 0 ? glyph : nullptr, 0, 19, 0);
    // A kind without an icon was given no payload by InitHeaderEntry, so get_if returns null and
    // the styling is skipped.
    if (auto* icon = std::get_if<PanelTextPayload>(&header.entries[0].payload)) {
        icon->font = 13;
        icon->colour = kPanelLightBlue;
    }
    PanelEntry& title = header.entries[1];
    InitPanelEntry(&title, kEntryTitle, 13, kEntryWidthRest, &header);
    // Payload and label are set after InitPanelEntry, which blanks both.
    title.payload = PanelTextPayload{kind.shortName, 6, kPanelWhite, 0, 0, 0, 0, 1};
    title.label = Wide(kind.titleKey);
    panel->name = Wide(kind.nameKey);
}

void AddPanelHeaderButton(GuiPanel* panel, uint32_t index, uint32_t controlId, const char16_t* glyph,
                          const char16_t* labelKey) {
    std::vector<PanelEntry>& entries = panel->header.entries;
    // InitPanel fixed the number of entries, so an index beyond the reserved buttons is ignored.
    // With four entries, only 0 and 1 fit.
    if (index + 2 >= entries.size()) return;
    PanelEntry& entry = entries[index + 2];
    InitButtonEntry(&entry, controlId, glyph, 24, &panel->header, 13, kPanelWhite, 2);
    // The flag, the style and the label follow InitButtonEntry because it resets all three. It has
    // also just stored a text payload, which std::get below relies on.
    entry.flags |= 32;
    std::get<PanelTextPayload>(entry.payload).style |= 16;
    SetPanelEntryLabel(&entry, labelKey);
}

bool SetPanelEntryCount(std::vector<PanelEntry>& entries, uint32_t n) {
    // resize keeps the entries that still fit, so their payloads are emptied here; their other
    // fields stay until InitPanelEntry runs on them.
    for (PanelEntry& entry : entries) entry.payload = std::monostate{};
    entries.resize(n);
    return true;
}

bool SetPanelItemCount(GuiPanel* panel, uint32_t n) {
    // Clearing first makes every row a fresh default one instead of keeping old content in those
    // that still fit.
    panel->rows.clear();
    panel->rows.resize(n);
    return true;
}

bool SetPanelChildCount(PanelItem* row, uint32_t n) {
    row->children.clear();
    row->children.resize(n);
    // The children hold the row's address, so the row must not move afterwards: size the panel's
    // rows before giving any of them children.
    for (PanelItem& child : row->children) child.parent = row;
    return true;
}

bool InitPanelEntry(PanelEntry* entry, uint32_t kind, uint32_t controlId, int16_t width, PanelItem* row) {
    entry->kind = kind;
    entry->controlId = controlId;
    entry->width = width;
    entry->row = row;
    entry->label.clear();
    // Only the listed bits are cleared and the others survive. Hover-only flags and the like must
    // therefore be set after this call.
    entry->flags &= static_cast<uint16_t>(~(4 | 8 | 16 | 32 | 64 | 128 | 256));
    switch (kind) {
        case kEntryButton:
        case kEntryIcon:
        case kEntryTitle: entry->payload = PanelTextPayload{}; break;
        case kEntryCell: entry->payload = PanelCellPayload{}; break;
        case kEntrySlider: entry->payload = PanelSliderPayload{}; break;
        // The remaining kinds, such as spacers and lines, carry no payload, so get_if on them
        // gives null.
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
    entry->payload = PanelTextPayload{CutPanelText(text, 128), font, colour, style, 0, 0, 0, 1};
    return true;
}

bool InitCellEntry(PanelEntry* entry, uint32_t controlId, uint32_t a, PanelItem* row, uint32_t b) {
    // The cell is as wide as its row is high, which makes it square. The height comes from the
    // row's type, so the type must be set before this call; a null row gives width 0.
    const int16_t height = static_cast<int16_t>(row == nullptr ? 0 : PanelEntryHeight(row));
    if (!InitPanelEntry(entry, kEntryCell, controlId, height, row)) return false;
    entry->payload = PanelCellPayload{a, b};
    return true;
}

bool InitHeaderEntry(PanelEntry* entry, uint32_t controlId, PanelItem* row, const char16_t* glyph,
                     uint32_t textureIndex, int16_t width, uint32_t timeStamp) {
    const bool shows = (glyph != nullptr && glyph[0] != 0) || textureIndex != 0;
    // A width of 0 asks for the default: 20 with a glyph or texture, 14 for an empty place.
    const int16_t chosen = width != 0 ? width : static_cast<int16_t>(shows ? 20 : 14);
    if (!InitPanelEntry(entry, kEntryIcon, controlId, chosen, row)) return false;
    if (!shows) {
        // The entry stays an icon of the chosen width, so it still takes up its room though it has
        // nothing to draw.
        entry->payload = std::monostate{};
        return true;
    }
    entry->payload =
        PanelTextPayload{CutPanelText(glyph, 2), 13, kPanelLightBlue, 0, textureIndex, timeStamp, UINT32_MAX, 0};
    return true;
}

std::u16string CutPanelText(const char16_t* text, size_t units) {
    std::u16string copy = text == nullptr ? std::u16string() : std::u16string(text);
    // The limit counts a terminator, so 64 keeps at most 63 units. It must be at least 1, as 0 - 1
    // would wrap to a huge size and nothing would be cut.
    if (copy.size() > units - 1) copy.resize(units - 1);
    return copy;
}

void SetPanelEntryLabel(PanelEntry* entry, const char16_t* text) { entry->label = CutPanelText(text, 64); }

void SetPanelName(GuiPanel* panel, const char16_t* text) { panel->name = CutPanelText(text, 64); }

GuiPanel* PanelFind(uint64_t serial) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.serial == serial) return &panel;
    }
    return nullptr;
}

PanelItem* PanelFindEntry(GuiPanel* panel, uint64_t id, uint64_t childId) {
    if (panel == nullptr) return nullptr;
    for (PanelItem& row : panel->rows) {
        // If a row matches but the wanted child is not under it, the search goes on to later rows
        // with the same id.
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
        // A miss in one panel does not end the search, since another panel with the same id may
        // hold the row.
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
    // Types outside 1 to 15 have no height, so a row whose type was not set counts as 0 high.
    if (type >= 1 && type <= 14) return 23;
    if (type == 15) return 18;
    return 0;
}

int32_t PanelEntryHeight(const PanelItem* row) { return PanelEntryTypeHeight(static_cast<int32_t>(row->type)); }

// The knob takes a quarter of the slider, up to 11: a width of 40 gives 10, and from 44 on it
// stays at 11.
int32_t SliderKnobWidth(const Rect32& slider) { return std::min(11, (slider.right - slider.left) / 4); }

uint32_t PanelIdForMenuCommand(uint32_t command) {
    for (uint32_t id = 1; id <= 14; ++id) {
        // Command 0 matches nothing. 354, for example, gives panel 5.
        if (command != 0 && PanelKind(id).menuCommand == command) return id;
    }
    return 0;
}

bool IsPanelShown(uint32_t panelId, bool openOnly) {
    const GuiPanel* panel = GetPanelById(panelId);
    // Only the first panel with this id is considered. A collapsed panel counts as shown unless
    // openOnly is set.
    if (panel == nullptr || panel->state == kPanelClosed || (panel->flags & kPanelSuppressed) != 0) return false;
    return !openOnly || panel->state != kPanelCollapsed;
}

// Waits without a time limit. Each call needs a matching ReleaseMutex on SidePanelsMutex, as in
// PanelsSetCursor.
void SidePanelsLock() { WaitForMutex(&SidePanelsMutex, kWaitForever); }
