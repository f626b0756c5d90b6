// Copies of the side panels' records (see panel_copies.h).
#include "gui/toolkit/panel_copies.h"

namespace {

// Points the row's entries at the row (a copied row's entries still name the original).
void OwnEntries(PanelItem* row) {
    for (PanelEntry& entry : row->entries) entry.row = row;
}

}  // namespace

void CopyPanel(GuiPanel* out, const GuiPanel* panel) {
    if (out == nullptr || panel == nullptr) return;
    out->rows.clear();
    // The whole record is copied and the rows dropped from the copy afterwards, so a member added
    // to GuiPanel is carried along without a change here.
    GuiPanel copy = *panel;
    copy.rows.clear();
    copy.rows.shrink_to_fit();
    *out = std::move(copy);
    // This has to follow the move: the entries need the address of the header in its final place.
    OwnEntries(&out->header);
}

void CopyPanelItem(PanelItemCopy* out, const PanelItem* row) {
    if (out == nullptr || row == nullptr) return;
    // Members are taken one by one to leave the children out. A new member of PanelItem reaches
    // the copies only when it is added here.
    out->row = PanelItem{};
    out->row.panel = row->panel;
    out->row.type = row->type;
    out->row.id = row->id;
    out->row.rect = row->rect;
    out->row.colour = row->colour;
    out->row.selectedColour = row->selectedColour;
    out->row.entries = row->entries;
    out->row.flags = row->flags;
    out->row.progress = row->progress;
    out->row.duration = row->duration;
    OwnEntries(&out->row);
    out->parent.reset();
    // The recursion climbs the parent chain. Each level owns the next through parent, and
    // row.parent points into that owned copy, not at the live row.
    if (row->parent != nullptr) {
        out->parent = std::make_unique<PanelItemCopy>();
        CopyPanelItem(out->parent.get(), row->parent);
        out->row.parent = &out->parent->row;
    }
}

void CopyPanelEntry(PanelEntryCopy* out, const PanelEntry* entry) {
    if (out == nullptr || entry == nullptr) return;
    out->entry = *entry;
    out->row.reset();
    // The assignment above brought the live row's address along; it is cleared so that an entry
    // without a row ends with null.
    out->entry.row = nullptr;
    if (entry->row != nullptr) {
        out->row = std::make_unique<PanelItemCopy>();
        CopyPanelItem(out->row.get(), entry->row);
        out->entry.row = &out->row->row;
    }
}

void FreePanelCopy(GuiPanel* copy) {
    if (copy != nullptr) *copy = GuiPanel{};
}

void FreePanelEntryCopy(PanelEntryCopy* copy) {
    if (copy == nullptr) return;
    // The entry goes first because its row pointer leads into the copy freed on the next line.
    copy->entry = PanelEntry{};
    copy->row.reset();
}

void FreePanelItemCopy(PanelItemCopy* copy) {
    if (copy == nullptr) return;
    copy->row = PanelItem{};
    copy->parent.reset();
}
