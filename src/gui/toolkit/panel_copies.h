// Copies of the side panels' records handed to content handlers and drags, so that they can run without
// the side-panel mutex: a panel without its rows, an entry with its payload and row, a row with its
// entries and its parent rows. A copy owns everything it holds and stays where it was made (its rows
// point into it). Made under the side-panel mutex (editor/side_panels.h), used anywhere after.
#pragma once

#include <memory>

#include "gui/toolkit/panel_records.h"

// A row with its entries and payloads and, recursively, its parent row; no children.
struct PanelItemCopy {
    PanelItemCopy() = default;
    PanelItemCopy(const PanelItemCopy&) = delete;
    PanelItemCopy& operator=(const PanelItemCopy&) = delete;
    PanelItem row;
    std::unique_ptr<PanelItemCopy> parent;
};
// An entry with its payload and, when it has one, a copy of its row.
struct PanelEntryCopy {
    PanelEntryCopy() = default;
    PanelEntryCopy(const PanelEntryCopy&) = delete;
    PanelEntryCopy& operator=(const PanelEntryCopy&) = delete;
    PanelEntry entry;
    std::unique_ptr<PanelItemCopy> row;
};
// A whole panel record without its rows (its header row comes with it).
void CopyPanel(GuiPanel* out, const GuiPanel* panel);
void CopyPanelEntry(PanelEntryCopy* out, const PanelEntry* entry);
void CopyPanelItem(PanelItemCopy* out, const PanelItem* row);
void FreePanelCopy(GuiPanel* copy);
void FreePanelEntryCopy(PanelEntryCopy* copy);
void FreePanelItemCopy(PanelItemCopy* copy);
