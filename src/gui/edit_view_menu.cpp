// The editing view's context menu (see edit_view_menu.h). Relies on the selection (document/notes/note_set.h),
// the hover state and edit mode (editor/), the note groups, the editor's key codes, the selection split,
// the scripting host's built-in scripts and the menu command states. Main thread.
#include "gui/edit_view_menu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "editor/view/view_geometry.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "scripting/events/editor_key_offer.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/notes/selection_edge_split.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "gui/menu_command_state.h"
#include "gui/popup_menu.h"
#include "scripting/host/fep_script_runner.h"

namespace {

// Builds the editing view's popup menu for the current selection, disables rows and runs the row
// that is picked. OpenEditMenu puts together an array that ends in a terminator row, taking its
// rows from a fixed variant and from the running script's menu. One table ties a popup command to
// a menu-bar id, which gives its state, and to a key code, which runs it. Commands from
// kVexmoorCommandFirst up skip that table and are found by their position in the script's menu.
struct CommandMapping {
    uint32_t command;
    uint32_t menuBarId;
    uint32_t keyCode;  // the editor key code of the row's shortcut; 0 none
};

// The rows with key code 0 (700, 705 and 708) have cases of their own in EditViewMenuCommand; a
// new row with 0 and no case would do nothing when picked.
constexpr CommandMapping kMappings[] = {
    {700, 519, 0},  {701, 500, 24}, {702, 250, 3},  {703, 501, 22},  {704, 513, 278}, {705, 516, 0},
    {706, 264, 4},  {707, 503, 10}, {708, 521, 0},  {711, 504, 7},   {712, 505, 263}, {713, 265, 538},
};

const CommandMapping* MappingOf(uint32_t command) {
    for (const CommandMapping& mapping : kMappings) {
        if (mapping.command == command) return &mapping;
    }
    return nullptr;
}

constexpr uint32_t kStateDisabled = 3;
constexpr uint32_t kSplitUnselectedKey = 266;

uint32_t SelectedNoteCount() { return NoteSelectionSet != nullptr ? NoteSelectionSet->count : 0; }

}  // namespace

EditMenuVariant ChooseEditMenuVariant() {
    const uint32_t n = SelectedNoteCount();
    // Tested before the counts, because in unpitched mode a selection of one or more notes gets
    // the time-selection menu whatever its size.
    if ((EditMode == kEditModeUnpitched && n > 0) || HasTimeSelectionOnly()) return kEditMenuTimeSelection;
    if (n == 0) return kEditMenuNothingSelected;
    // One selected note with HoverGroup set goes on to the group test, and gets the several-notes
    // menu when no group is selected.
    if (n == 1 && HoverGroup == 0) return kEditMenuOneNote;
    if (HoverGroup != 0 && NoteGroupsAnySelected(DLTrackRecord(-1))) return kEditMenuGroup;
    return kEditMenuSeveralNotes;
}

void OpenEditMenu() {
    {
        // Held from clearing the old items until the new array is set, so that another holder of
        // this mutex does not meet a half-built menu.
        MutexGuard guard(&PopupMenuMutex);
        SetEditMenuItems(nullptr);
        const PopupMenuItem* variant = EditMenuVariantItems(ChooseEditMenuVariant());
        size_t rows = 0;
        while (!IsPopupTerminator(&variant[rows])) ++rows;
        // The running Vexmoor FepScript's menu entries follow a separator.
        const MenuBarMenu* vexmoor = FindVexmoorPanel();
        // Item 0 of the script's menu is left out, so a menu of one item adds no rows and no
        // separator.
        const size_t entries = vexmoor != nullptr && vexmoor->itemCount > 1 ? vexmoor->itemCount - 1 : 0;
        const size_t total = rows + (entries > 0 ? entries + 1 : 0);
        // With 5 variant rows and 3 script entries, total is 5 + 3 + 1 = 9 and the array has 10
        // elements: variant rows at 0 to 4, the separator at 5, entries at 6 to 8 and the
        // terminator at 9.
        auto items = std::make_unique<PopupMenuItem[]>(total + 1);
        for (size_t i = 0; i < rows; ++i) items[i] = variant[i];
        if (entries > 0) {
            // Added rows start as copies of the terminator row, so fields not set here keep its
            // values.
            PopupMenuItem separator = variant[rows];
            separator.text[0] = u'-';
            separator.text[1] = 0;
            separator.command = POPUP_CMD_SEPARATOR;
            separator.flags = PMF_SEPARATOR;
            items[rows] = separator;
            for (size_t k = 0; k < entries; ++k) {
                PopupMenuItem row = variant[rows];
                const MenuBarItem& entry = vexmoor->items[k + 1];
                // copy() writes no closing zero; the next line puts one at the same shortened
                // length.
                std::u16string(entry.text).substr(0, kPopupTextUnits - 1).copy(row.text, kPopupTextUnits - 1);
                row.text[std::min(std::u16string(entry.text).size(), kPopupTextUnits - 1)] = 0;
                std::u16string(entry.shortcut).substr(0, kPopupTextUnits - 1).copy(row.shortcut, kPopupTextUnits - 1);
                row.shortcut[std::min(std::u16string(entry.shortcut).size(), kPopupTextUnits - 1)] = 0;
                row.command = kVexmoorCommandFirst + static_cast<uint32_t>(k);
                row.flags = 0;
                items[rows + 1 + k] = row;
            }
        }
        items[total] = variant[rows];
        // After release() nothing here frees the array; it belongs to the popup tables.
        SetEditMenuItems(items.release());
    }
    PointerInfo pointer{};
    GetPointerPosition(&pointer);
    OpenPopupMenu(PopupEdit, pointer.x - 16, -pointer.y, static_cast<uint64_t>(-1), static_cast<uint32_t>(-1));
}

void PrepareEditMenu(PopupMenuItem* items) {
    for (PopupMenuItem* row = items; row != nullptr && row->text[0] != 0; ++row) {
        // The flag is only added, so a row that is already disabled stays so.
        if (EditCommandState(row->command) == static_cast<int32_t>(kStateDisabled)) row->flags |= PMF_DISABLED;
    }
}

uint32_t EditCommandMenuBarId(uint32_t command) {
    const CommandMapping* mapping = MappingOf(command);
    return mapping != nullptr ? mapping->menuBarId : 0;
}

int32_t EditCommandState(uint32_t command) {
    const uint32_t id = EditCommandMenuBarId(command);
    return id != 0 ? static_cast<int32_t>(MenuCommandState(id, true)) : 0;
}

bool EditViewMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupMenuItems(PopupEdit, 0);
    if (items == nullptr || row < 0) return false;
    ClosePopupMenu();
    const uint32_t command = items[row].command;
    if (command >= kVexmoorCommandFirst) {
        if (MenuBarMenu* vexmoor = FindVexmoorPanel()) {
            // Undoes the numbering given in OpenEditMenu: the first script row has command
            // kVexmoorCommandFirst and yields 1, the item after the one left out.
            ExecuteMenuBarItem(vexmoor, static_cast<int32_t>(command - (kVexmoorCommandFirst - 1)));
        }
        return false;
    }
    const CommandMapping* mapping = MappingOf(command);
    switch (command) {
        case 700:
            StopFepScriptByName(u"Harmonic Editor", false);
            RunFepScriptByName(u"Harmonic Editor", false, -1, false);
            return true;
        case 705: OpenChangeTempoScript(); return true;
        case 708:
            if (SelectedNoteCount() > 0) {
                SplitNotesAtSelectionEdges(nullptr, false, PopupMenuTime, PopupMenuTime);
                // A selection that began before the split time is moved up to it, so that it
                // starts at the new edge.
                if (NoteSelectionSet != nullptr && NoteSelectionSet->start < PopupMenuTime) {
                    NoteSelectionSet->start = PopupMenuTime;
                }
            } else {
                EditorOnKey(kSplitUnselectedKey, 0);
            }
            return true;
        case 714: NoteGroupRename(HoverGroup); return true;
        default:
            // A command with neither a case nor a key code does nothing and still answers true.
            if (mapping != nullptr && mapping->keyCode != 0) EditorOnKey(mapping->keyCode, 0);
            return true;
    }
}
