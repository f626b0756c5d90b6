// The FepScripts side panel's rows (see fep_scripts_panel_rows.h).
#include "gui/fep_scripts_panel_rows.h"

#include <vector>

#include "gui/popup_menu.h"
#include "scripting/host/fep_scripts_panel.h"

namespace {

// Converts the script host's row descriptions into the panel's own items and passes clicks back to
// the host. FepScriptsPanelFill does nothing until a rebuild is requested, then builds the
// descriptions and fills one item per row; category rows fill their scripts as children. The row
// ids stored during filling come back in the click and toggle handlers, so both sides must agree
// on how they are encoded. Allocation or entry failures travel up as false.
constexpr int16_t kRowHeight = 23;
constexpr uint32_t kTextFont = 2;
constexpr uint16_t kStyleLeft = 0;
constexpr uint16_t kStyleRight = 1;
// The shares of a script row's width left for its name and its shortcut.
constexpr int16_t kNameShare = -3;
constexpr int16_t kShortcutShare = -1;

// Takes the three low bytes from high to low and ignores the top one: 0x102030 gives 0x10, 0x20,
// 0x30.
PanelRgb ColourOf(uint32_t packed) {
    return PanelRgb{static_cast<uint16_t>((packed >> 16) & 0xFF), static_cast<uint16_t>((packed >> 8) & 0xFF),
                    static_cast<uint16_t>(packed & 0xFF)};
}

// Returns the first match, or null, so callers need a fallback. The pointer refers into the row
// and lasts as long as its entries do.
const FepScriptsPanelEntry* EntryOfKind(const FepScriptsPanelRow& row, uint8_t kind) {
    for (const FepScriptsPanelEntry& entry : row.entries) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

bool FillScriptRow(PanelItem* item, const FepScriptsPanelRow& row) {
    item->type = kFepScriptsRowScript;
    // Going through uint32_t stops a negative id from being sign-extended: -1 is stored as
    // 0xFFFFFFFF, and the int32_t cast in FepScriptsPanelContentClick turns it back into -1.
    item->id = static_cast<uint64_t>(static_cast<uint32_t>(row.id));
    item->flags = 0;
    // The entries have to exist before they are filled by index below.
    if (!SetPanelEntryCount(item->entries, 3)) return false;
    const FepScriptsPanelEntry* name = EntryOfKind(row, kFepScriptsEntryScriptName);
    const FepScriptsPanelEntry* shortcut = EntryOfKind(row, kFepScriptsEntryShortcut);
    const PanelRgb nameColour =
        name != nullptr && name->isRunningColour ? ColourOf(kFepScriptRunningColour) : kPanelWhite;
    // The chain stops at the first entry that fails. A missing name or shortcut becomes an empty
    // text, so the row keeps its three columns.
    return InitPanelEntry(&item->entries[0], kEntrySpacer, kFepScriptsEntryScriptSpacer, kRowHeight, item) &&
           InitButtonEntry(&item->entries[1], kFepScriptsEntryScriptName, name != nullptr ? name->text.c_str() : u"",
                           kNameShare, item, kTextFont, nameColour, kStyleLeft) &&
           InitButtonEntry(&item->entries[2], kFepScriptsEntryShortcut,
                           shortcut != nullptr ? shortcut->text.c_str() : u"", kShortcutShare, item, kTextFont,
                           kPanelWhite, kStyleRight);
}

bool FillCategoryRow(PanelItem* item, const FepScriptsPanelRow& row) {
    item->type = kFepScriptsRowCategory;
    item->id = static_cast<uint64_t>(static_cast<uint32_t>(row.id));
    item->flags = row.isClosed ? kRowCollapsed : 0;
    if (!SetPanelEntryCount(item->entries, 2)) return false;
    const FepScriptsPanelEntry* header = EntryOfKind(row, kFepScriptsEntryCategoryHeader);
    // The header takes text, so the single glyph is wrapped in a zero-terminated string, with the
    // standard category glyph when the row has no header entry.
    const char16_t glyph[2] = {static_cast<char16_t>(header != nullptr ? header->glyph : kFepScriptsCategoryGlyph), 0};
    const FepScriptsPanelEntry* button = EntryOfKind(row, kFepScriptsEntryCategoryButton);
    if (!InitHeaderEntry(&item->entries[0], kFepScriptsEntryCategoryHeader, item, glyph, 0, kRowHeight, 0) ||
        !InitButtonEntry(&item->entries[1], kFepScriptsEntryCategoryButton,
                         button != nullptr ? button->text.c_str() : u"", kEntryWidthRest, item, kTextFont,
                         kPanelWhite, kStyleLeft)) {
        return false;
    }
    // The children are sized before the loop takes their addresses, and each gets its parent
    // before it is filled. They are all filled as script rows, so nesting stops at one level.
    if (!SetPanelChildCount(item, static_cast<uint32_t>(row.children.size()))) return false;
    for (size_t k = 0; k < row.children.size(); ++k) {
        item->children[k].parent = item;
        if (!FillScriptRow(&item->children[k], row.children[k])) return false;
    }
    return true;
}

}  // namespace

bool FepScriptsPanelFill(GuiPanel* panel) {
    // No panel counts as success, as does a panel with nothing to rebuild; false is kept for a
    // failed build.
    if (panel == nullptr) return true;
    // The exchange reads and clears the request in one step, so a request arriving just afterwards
    // survives for the next fill. The second flag carries the work on from here.
    if (PanelRebuild.fepScripts.exchange(0) != 0) FepScriptsPanelNeedsBuild = 1;
    if (FepScriptsPanelNeedsBuild == 0) return true;
    std::vector<FepScriptsPanelRow> rows;
    if (!BuildFepScriptsPanel(&rows) || !SetPanelItemCount(panel, static_cast<uint32_t>(rows.size()))) return false;
    for (size_t k = 0; k < rows.size(); ++k) {
        const FepScriptsPanelRow& row = rows[k];
        const bool made = row.type == kFepScriptsRowCategory ? FillCategoryRow(&panel->rows[k], row)
                                                             : FillScriptRow(&panel->rows[k], row);
        if (!made) return false;
    }
    return true;
}

void FepScriptsPanelContentClick(bool doubleClick, bool contextPress, bool release, uint32_t rowType,
                                 uint64_t rowId, uint32_t controlId) {
    // Clicks on category rows are dropped here; their opening and closing arrives through
    // FepScriptsCategoryToggled.
    if (rowType != kFepScriptsRowScript) return;
    FepScriptsPanelRowClick(contextPress, release || doubleClick, static_cast<int32_t>(rowId),
                            static_cast<uint8_t>(controlId));
}

void FepScriptsPanelHeaderEntryClick(bool doubleClick, bool contextPress, bool release, uint32_t controlId) {
    // A context press opens the menu once. Its release has context false and repeated true, and a
    // double context press has both true, so these go to the header handler instead of opening the
    // menu again.
    const bool context = contextPress && !release;
    const bool repeated = release || doubleClick;
    if (context && !repeated) {
        OpenPopupMenu(PopupFepScripts, -1, -1, 0, 0);
        return;
    }
    FepScriptsPanelHeaderClick(context, repeated, static_cast<uint8_t>(controlId));
}

void FepScriptsCategoryToggled(uint64_t categoryIndex, bool collapsed) {
    // The index is the row id that FillCategoryRow stored, which fits in 32 bits.
    SetFepScriptCategoryClosed(static_cast<uint32_t>(categoryIndex), collapsed);
}
