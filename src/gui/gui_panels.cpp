// The side panels' creation and the Panels menu's show and hide (see gui_panels.h). Main task, under
// SidePanelsMutex where each says.
#include "gui/gui_panels.h"

#include <vector>

#include "audio_io/midi/midi_input_start.h"
#include "gui/frame_drawing.h"
#include "gui/panel_layout.h"
#include "gui/side_panel_refresh.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "gui/palette_panels.h"

namespace {

// One header button of a table row. The pointers refer to string literals, so they stay valid for
// the life of the program. The glyph is "+" or a single private-use character such as U+F044.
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

}  // namespace

bool CreatePanels() {
    SidePanelsLock();
    // Read before assign fills the table, because it decides whether DLMidiStart runs below.
    // FreePanels empties the table, so a creation after it counts as a first one again.
    const bool firstCreation = GuiPanels.empty();
    for (auto& side : DockSlots) {
        for (DockSlot& slot : side) slot = DockSlot{};
    }
    PanelSerialCounter = 1;
    const std::vector<PanelPlace>& table = CreationTable();
    // The table gets its full size before the loop takes pointers into it; adding rows one by one
    // could move the vector and leave those pointers dangling.
    GuiPanels.assign(table.size(), GuiPanel{});
    for (size_t place = 0; place < table.size(); ++place) {
        const PanelPlace& row = table[place];
        GuiPanel* panel = &GuiPanels[place];
        // The button count goes in with the panel, and the inner loop then fills places 0 to count
        // - 1: panel 7 passes 3 and gets places 0, 1 and 2.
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
    // clear alone keeps the vector's capacity; this asks for the memory to be given back.
    GuiPanels.shrink_to_fit();
    ReleaseMutex(&SidePanelsMutex);
}

void TogglePanelShown(uint32_t panelId) {
    SidePanelsLock();
    if (GuiPanel* panel = GetPanelById(panelId)) {
        // A closed panel becomes open; an open or collapsed one becomes closed. A collapsed panel
        // switched twice therefore comes back open, not collapsed.
        panel->state = panel->state == kPanelClosed ? kPanelOpen : kPanelClosed;
        panel->stateTime = GetTickCount();
    }
    // Reached for an unknown id too: no panel changes, but the refresh and the re-layout are still
    // asked for.
    RefreshPanels(1);
    RelayoutPending = 1;
    ReleaseMutex(&SidePanelsMutex);
}
