// The side panels' lookups (see panel_lookups.h). Main task, under the side-panel mutex.
#include "gui/toolkit/panel_lookups.h"

namespace {

// As a child id, this value and the next both stand for the row itself; PanelEntryRef writes this
// one.
constexpr uint64_t kNone = UINT64_MAX;
constexpr uint64_t kNoneAlso = UINT64_MAX - 1;
// Rows of this type group the Sound family's rows; their children are found by id as well.
constexpr uint32_t kCategoryRow = 6;
// Rows of this type are selected only in the Sound family panels.
constexpr uint32_t kSoundRow = 5;
constexpr uint32_t kFirstSlider = 62;
// FindPanelItemByObject turns this id down before it searches, so even a row that carries it is
// not found.
constexpr uint64_t kNoObject = 65533;
constexpr uint16_t kEntryChildHoverOnly = 16;

bool IsTopLevel(uint64_t childId) { return childId == kNone || childId == kNoneAlso; }

bool InSoundFamily(uint32_t panelId) { return panelId >= 2 && panelId <= 10; }

// The row with that id among the panel's rows, or the child with that id of one of its category rows.
PanelItem* RowOrCategoryChild(GuiPanel& panel, uint64_t id) {
    // A row's own id is tested before its children's, and the first match in table order wins when
    // an id occurs twice. Children of rows of other types are passed over.
    for (PanelItem& row : panel.rows) {
        if (row.id == id) return &row;
        if (row.type != kCategoryRow) continue;
        for (PanelItem& child : row.children) {
            if (child.id == id) return &child;
        }
    }
    return nullptr;
}

void ClearSelection(PanelItem& row, uint32_t type) {
    if (row.type == type) row.flags &= static_cast<uint16_t>(~kRowSelected);
    // The descent does not depend on the row's own type, so a matching child under a row of
    // another type is cleared too.
    for (PanelItem& child : row.children) ClearSelection(child, type);
}

}  // namespace

PanelItem* PanelEntryFromRef(const PanelReference& reference, GuiPanel** panel) {
    GuiPanel* found = PanelFind(reference.panelSerial);
    // The panel is handed out even when the row is not found, so a caller can tell a missing panel
    // from a missing row.
    if (panel != nullptr) *panel = found;
    return PanelFindEntry(found, reference.rowId, reference.childId);
}

PanelItem* PanelFindRowByRef(uint64_t panelSerial, uint64_t rowId, uint64_t childId) {
    return PanelFindEntry(PanelFind(panelSerial), rowId, childId);
}

PanelReference PanelEntryRef(const PanelItem* row) {
    if (row == nullptr) return PanelReference{};
    // A child row with id 7 under row 3 gives rowId 3 and childId 7. Only the immediate parent's
    // id is recorded.
    if (row->parent != nullptr) return PanelReference{row->parent->id, row->id, row->panel};
    return PanelReference{row->id, kNone, row->panel};
}

// Only the two ids are compared. The panel serial plays no part, so a caller to whom the panel
// matters has to compare it separately.
bool RefMatchesRow(const PanelReference& reference, const PanelItem* row) {
    if (row == nullptr) return false;
    const PanelReference own = PanelEntryRef(row);
    if (own.rowId != reference.rowId) return false;
    // A top-level row may have been stored with either of the two special child ids, so they count
    // as equal instead of being compared directly.
    if (IsTopLevel(own.childId)) return IsTopLevel(reference.childId);
    return own.childId == reference.childId;
}

PanelEntry* PanelEntryByControlId(PanelItem* row, uint32_t controlId) {
    if (row == nullptr) return nullptr;
    for (PanelEntry& entry : row->entries) {
        if (entry.controlId == controlId) return &entry;
    }
    return nullptr;
}

PanelEntry* PanelEntryById(PanelItem* row, uint32_t k) { return PanelEntryByControlId(row, k + kFirstSlider); }

PanelPayload* PanelEntryPayloadById(PanelItem* row, uint32_t k, PanelEntry** entry) {
    PanelEntry* found = PanelEntryById(row, k);
    // The caller's entry is written in either case and becomes null when the row has no such
    // slider.
    if (entry != nullptr) *entry = found;
    return found == nullptr ? nullptr : &found->payload;
}

PanelSliderPayload* SoundRowSliderPayload(uint32_t panelId, uint64_t rowId, uint32_t k) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.id != panelId) continue;
        PanelItem* row = RowOrCategoryChild(panel, rowId);
        // Several panels may share an id, so a panel without the row, or whose row lacks the
        // entry, does not end the search.
        if (row == nullptr) continue;
        PanelPayload* payload = PanelEntryPayloadById(row, k, nullptr);
        // The first entry found settles the answer: if its payload is not a slider's, get_if gives
        // null and no further panel is tried.
        if (payload != nullptr) return std::get_if<PanelSliderPayload>(payload);
    }
    return nullptr;
}

PanelTextPayload* PanelRowFirstButton(PanelItem* row, PanelEntry** entry) {
    PanelEntry* button = PanelRowEntryOfKind(row, kEntryButton);
    if (entry != nullptr) *entry = button;
    // The result is also null when the button holds no text payload, although the caller's entry
    // then still names the button.
    return button == nullptr ? nullptr : std::get_if<PanelTextPayload>(&button->payload);
}

PanelEntry* PanelRowEntryOfKind(PanelItem* row, uint32_t kind) {
    if (row == nullptr) return nullptr;
    for (PanelEntry& entry : row->entries) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

PanelItem* FindPanelItemByObject(uint64_t id, GuiPanel** panel) {
    // Cleared before the first return, so a failed search does not leave an old panel in the
    // caller's variable.
    if (panel != nullptr) *panel = nullptr;
    if (id == kNoObject) return nullptr;
    for (GuiPanel& candidate : GuiPanels) {
        if (!InSoundFamily(candidate.id)) continue;
        if (PanelItem* row = RowOrCategoryChild(candidate, id)) {
            if (panel != nullptr) *panel = &candidate;
            return row;
        }
    }
    return nullptr;
}

void ClearRowSelectionByType(uint32_t type) {
    for (GuiPanel& panel : GuiPanels) {
        if (type == kSoundRow && !InSoundFamily(panel.id)) continue;
        for (PanelItem& row : panel.rows) ClearSelection(row, type);
    }
}

// Both ends are included, and first above last gives an empty list. The pointers lead into
// GuiPanels, so they last only until panels are added to or removed from it.
std::vector<GuiPanel*> PanelsWithIdsIn(uint32_t first, uint32_t last) {
    std::vector<GuiPanel*> panels;
    for (GuiPanel& panel : GuiPanels) {
        if (panel.id >= first && panel.id <= last) panels.push_back(&panel);
    }
    return panels;
}

GuiPanel* PanelAtSlotOrder(uint32_t side, uint32_t slot, uint32_t order) {
    for (GuiPanel& panel : GuiPanels) {
        if (panel.side == side && panel.slot == slot && panel.order == order) return &panel;
    }
    return nullptr;
}

GuiPanel* PreviousPanelInSlot(const GuiPanel* panel) {
    if (panel == nullptr) return nullptr;
    GuiPanel* previous = nullptr;
    for (GuiPanel& candidate : GuiPanels) {
        // The strict comparison leaves out the panel itself. Orders need not be consecutive: among
        // 0, 2 and 5, the panel before 5 is 2, and 0 has none before it.
        if (candidate.side != panel->side || candidate.slot != panel->slot || candidate.order >= panel->order) continue;
        if (previous == nullptr || candidate.order > previous->order) previous = &candidate;
    }
    return previous;
}

// InitPanelEntry clears this flag, so the call belongs after the entry's initialiser.
void SetEntryRowHoverOnly(PanelEntry* entry, bool on) {
    if (entry != nullptr && on) entry->flags |= kEntryRowHoverOnly;
}

void SetEntryChildHoverOnly(PanelEntry* entry, bool on) {
    if (entry != nullptr && on) entry->flags |= kEntryChildHoverOnly;
}

void SetRowSlidersHoverOnly(PanelItem* row, bool on) {
    if (row == nullptr || !on) return;
    for (PanelEntry& entry : row->entries) {
        // Sliders are recognised by kind, so the row's entries must have been initialised before
        // this call.
        if (entry.kind == kEntrySlider) entry.flags |= kEntryRowHoverOnly;
    }
}

void FreePanelEntries(std::vector<PanelEntry>& entries) {
    // Clearing destroys the entries and their payloads but keeps the array's capacity; the next
    // line asks for that memory back as well.
    entries.clear();
    entries.shrink_to_fit();
}
