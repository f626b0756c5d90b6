// The side panels' lookups for the content builders and the pointer handling: rows by stored reference
// (panel serial, row id, child id), entries by control id or kind, the Sound family's rows and slider
// payloads, panels by id range and by docking place, and the small setters of the hover-only flags.
// Everything answers none when nothing matches. The caller holds the side-panel mutex
// (editor/side_panels.h) while it keeps a result; main task.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/toolkit/panel_records.h"

// A stored reference to a row: a top-level row is (its id, -1), a child row (its parent's id, its id).
struct PanelReference {
    uint64_t rowId = UINT64_MAX;
    uint64_t childId = UINT64_MAX;
    uint64_t panelSerial = 0;
};

// The row a reference names, resolving the panel by serial; *panel (when given) receives the panel.
PanelItem* PanelEntryFromRef(const PanelReference& reference, GuiPanel** panel);
// Like PanelFindEntryById, but the panel by serial.
PanelItem* PanelFindRowByRef(uint64_t panelSerial, uint64_t rowId, uint64_t childId);
// The reference of a laid-out row (its panel serial is the one the last layout wrote).
PanelReference PanelEntryRef(const PanelItem* row);
// True when the reference names the row: the same pair, a child id of -1 or -2 matching a top-level row.
bool RefMatchesRow(const PanelReference& reference, const PanelItem* row);

// The row's first entry with that control id.
PanelEntry* PanelEntryByControlId(PanelItem* row, uint32_t controlId);
// The Sound family's parameter sliders are numbered from 62: slider k has control id k + 62.
PanelEntry* PanelEntryById(PanelItem* row, uint32_t k);
// The payload of slider k (and the entry in *entry when given).
PanelPayload* PanelEntryPayloadById(PanelItem* row, uint32_t k, PanelEntry** entry);
// In every panel with that id, the row with that id, or the child with that id of a category row (type
// 6); then the slider payload of its entry k + 62.
PanelSliderPayload* SoundRowSliderPayload(uint32_t panelId, uint64_t rowId, uint32_t k);
// The payload of the row's first text button (and the entry in *entry when given).
PanelTextPayload* PanelRowFirstButton(PanelItem* row, PanelEntry** entry);
// The row's first entry of that kind.
PanelEntry* PanelRowEntryOfKind(PanelItem* row, uint32_t kind);
// The row with that id, or the child with that id of a category row, in the Sound family panels (ids
// 2..10); *panel receives its panel. Id 65533 finds nothing.
PanelItem* FindPanelItemByObject(uint64_t id, GuiPanel** panel);
// Clears the selected flag of every row (and child row) of that type; type 5 only in the Sound family.
void ClearRowSelectionByType(uint32_t type);
// The panels whose id lies in first..last, in table order.
std::vector<GuiPanel*> PanelsWithIdsIn(uint32_t first, uint32_t last);
// The panel in that docking place.
GuiPanel* PanelAtSlotOrder(uint32_t side, uint32_t slot, uint32_t order);
// The panel of the same side and slot with the highest order below the panel's own.
GuiPanel* PreviousPanelInSlot(const GuiPanel* panel);

// Entry flag 8 (shown only while the pointer is over its row) set when on; entry flag 16 (a child row's
// entry shown only while the pointer is over that child) set when on; flag 8 on each slider of the row
// when on. None of them clears a flag.
void SetEntryRowHoverOnly(PanelEntry* entry, bool on);
void SetEntryChildHoverOnly(PanelEntry* entry, bool on);
void SetRowSlidersHoverOnly(PanelItem* row, bool on);

// Frees each entry's payload and the array.
void FreePanelEntries(std::vector<PanelEntry>& entries);
