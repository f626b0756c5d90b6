// The popup menus' preparation and commands (see popup_menu_commands.h). Index:
//   1. Preparation by type
//   2. Handlers of the FepList panel, Fep and FepCut menus
//   3. Handlers of the layer, FepScripts, input device and palette menus
//   4. Handlers of the marker menus
//   5. DispatchPopupCommand
// Names reach the title formats as arguments, never as the format. Relies on the FepList (storage/), the
// FepCut, layer, marker and document commands (document/; the layer commands themselves are the
// application's, asked for with DocumentChange::LayerCommandAsked), the layer lookups (recognition/),
// the scripting host and the key and scale and editing view menus (gui/key_scale_menu.h,
// gui/edit_view_menu.h).
// Main thread only.
#include "gui/popup_menu_commands.h"

#include "scripting/host/yes_no_question.h"
#include "document/document_changes.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_document_info.h"
#include "document/timing/markers.h"
#include "document/timing/bar_positions.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "gui/device_config_import.h"
#include "audio_io/input_layers/input_devices.h"
#include "editor/editor_mouse_down.h"
#include "editor/view/view_furniture_hover.h"
#include "gui/background_image.h"
#include "gui/edit_view_menu.h"
#include "gui/in_window_menus.h"
#include "gui/key_scale_menu.h"
#include "gui/menu_bar_tracking.h"
#include "gui/popup_menu.h"
#include "platform/mouse_tracking.h"
#include "platform/path_strings.h"
#include "recognition/instrument_definitions.h"
#include "recognition/instrument_types.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_operations.h"
#include "editor/layer_selection.h"
#include "document/tracks/track_change_mark.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/host/fep_script_name_prompts.h"
#include "editor/effects/palette_combos.h"
#include "document/effects/palette_entry.h"
#include "sounds/sound_library.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/fep_reveal.h"
#include "storage/project_save.h"
#include "storage/undo_change_set.h"

namespace {

// Popup menu rows are adjusted to their context before the menu opens, and a chosen row is turned
// into a call on the document, storage or device services. PreparePopupMenu and the handlers share
// PopupState: the context values name the Fep, layer, device or palette entry, and the highlight
// names the row. DispatchPopupCommand filters the event, RunHandler picks a handler by menu type,
// and the handler maps its row to a command number through CommandOf. The category Fep and palette
// sound handlers translate their commands into rows of the Fep and FepCut menus and reuse those
// handlers. A handler's false result skips the hover refresh.
constexpr int32_t kYes = kAnswerYes;
// The largest uint16_t value. PrepareLayer disables the rename row 502 for a layer with this id.
constexpr uint16_t kLayerZero = 65535;
// FepCutMenuCommand deletes a cut of this kind at once; other kinds are deleted only after a yes
// to its question.
constexpr uint32_t kFepCutKindNoQuestion = kFepCutKindFepple;

// ---- 1. Preparation by type ----

void TitleRow(PopupMenuItem* items, uint32_t command, const char16_t* format, const char16_t* name) {
    const int32_t row = FindPopupItem(items, command);
    // A table without this command is left as it is, so callers need not know whether the row is
    // present.
    if (row >= 0) SetPopupItemTitle(&items[row], format, name);
}

// Types 1, 2 and 3: the bulk rows follow the marks of the FepList.
void PrepareMarkRows(PopupMenuItem* items) {
    // Built-in palettes are counted apart, because the select-all row 103 is judged by the
    // ordinary entries alone while the bulk rows 105 and 106 count a mark on either sort.
    uint32_t marked = 0;
    uint32_t ordinary = 0;
    uint32_t markedOrdinary = 0;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const bool isMarked = (FepListEntries[i].flags & kFepMarked) != 0;
        const bool palette = FepListIsBuiltInPalette(static_cast<int32_t>(i), nullptr, true);
        if (isMarked) ++marked;
        if (!palette) ++ordinary;
        if (isMarked && !palette) ++markedOrdinary;
    }
    // With no mark there is nothing for 105 (remove) or 106 (delete) to work on. This function
    // only switches rows off, so it counts on the rows arriving enabled.
    if (FepListCount == 0 || marked == 0) {
        SetPopupItemEnabled(items, 105, false);
        SetPopupItemEnabled(items, 106, false);
    } else if (markedOrdinary == ordinary) {
        // Every ordinary entry is marked already. With 5 entries of which 2 are palettes, marks on
        // the other 3 give 3 == 3 and disable the row; a marked palette beside 2 marked ordinary
        // entries gives 2 against 3 and leaves it enabled.
        SetPopupItemEnabled(items, 103, false);
    }
}

void PrepareFepListPanel(PopupMenuItem* items) {
    // Without a FepList file of its own the list is the default "FepList.feplist".
    char16_t name[kPathStringCapacity] = u"FepList";
    // Only the base name is asked for; the drive, folder and extension are dropped, so a list file
    // "Live.feplist" is titled "Rename Live...".
    if (FepListPath[0] != 0) _wsplitpath(FepListPath, nullptr, nullptr, name, nullptr);
    TitleRow(items, 102, u"Rename %s...", ShortenMenuTitle(name));
}

bool PrepareFep(PopupMenuItem* items, int32_t entry) {
    const FepListEntry* fep = FepListEntryAt(entry);
    // The sign is tested as well as the lookup: PreparePopupMenu passes -1 for a context too large
    // for an index, and such a menu must not open.
    if (entry < 0 || fep == nullptr) return false;
    // A Fep without a track has a negative number here. It must not reach DLTrackRecord, since -1
    // is the value this code passes to get the current track, whose image would then be judged
    // instead.
    const DLTrack* track = fep->track >= 0 ? DLTrackRecord(fep->track) : nullptr;
    const bool showingItself = entry == CurrentFep && fep->currentCut == 0;
    // Row 206 removes the track's background image, so it needs a track that has one, and the Fep
    // must be the current one and showing its cut 0.
    if (track == nullptr || track->backgroundImage == nullptr || !showingItself) SetPopupItemEnabled(items, 206, false);
    TitleRow(items, 200, u"Rename %s...", ShortenMenuTitle(FepDisplayName(entry)));
    return true;
}

bool PrepareFepCut(PopupMenuItem* items, int32_t entry, int32_t cut) {
    const FepCutEntry* record = entry >= 0 ? FepListCutAt(entry, cut) : nullptr;
    if (record == nullptr) return false;
    // Renaming and deleting from this menu are limited to cuts of the current Fep. The limit works
    // through the disabled flag, because DispatchPopupCommand does not run a disabled row.
    if (entry != CurrentFep) {
        SetPopupItemEnabled(items, 300, false);
        SetPopupItemEnabled(items, 301, false);
    }
    TitleRow(items, 300, u"Rename %s...", ShortenMenuTitle(record->name));
    return true;
}

void PrepareLayer(PopupMenuItem* items, uint16_t id) {
    DLTrack* track = DLTrackRecord(-1);
    DLTrackTables* tables = track != nullptr ? DLTrackTablesOf(track) : nullptr;
    SetPopupItemEnabled(items, 502, id != kLayerZero);
    // Select all is useful only while at least one layer is unselected; with no current track the
    // row is disabled before layerCount is read.
    SetPopupItemEnabled(items, 515, track != nullptr && DLCountSelectedLayers(-1) < track->layerCount);
    for (uint32_t command : {512u, 513u}) {
        const int32_t row = FindPopupItem(items, command);
        // The table's rows outlive a closed menu, so a mark set for the previous layer would still
        // show beside the new one. The cast is needed because ~ widens the flags to int.
        if (row >= 0) items[row].flags &= static_cast<uint16_t>(~(PMF_MARK_LEFT | PMF_MARK_RIGHT));
    }
    const int32_t defaultsRow = FindPopupItem(items, 506);
    if (defaultsRow >= 0) {
        // The slot test keeps an id beyond the table from being used as an index; such an id is
        // treated like an empty slot.
        const InstrumentType* type = id < kBuiltInTypeSlots ? InstrumentTypeTable[id] : nullptr;
        // Defaults are offered only for ids 0 to 127 that have both a named type and a definition
        // name. Id 130, for example, gets the plain disabled title even if its slot is filled.
        // Both branches set title and state, so nothing of the previous layer remains.
        if (id < 128 && type != nullptr && type->name != nullptr && InstrumentDefinitionName(id) != nullptr) {
            SetPopupItemTitle(&items[defaultsRow], u"Set Defaults For %s", ShortenMenuTitle(type->name));
            SetPopupItemEnabled(items, 506, true);
        } else {
            SetPopupItemTitle(&items[defaultsRow], u"Set Defaults", nullptr);
            SetPopupItemEnabled(items, 506, false);
        }
    }
    SetPopupItemEnabled(items, 511, false);
    const DLLayer* layer = track != nullptr ? DLLayerById(id, -1) : nullptr;
    if (tables != nullptr) {
        // Row 512 carries stems 0 and 1, row 513 stems 2 and 3, the even one in the left column.
        // LayerMenuCommand computes the stem from the same layout, so the two must change
        // together.
        const int32_t rows[2] = {FindPopupItem(items, 512), FindPopupItem(items, 513)};
        for (int32_t pair = 0; pair < 2; ++pair) {
            if (rows[pair] < 0) continue;
            PopupMenuItem& row = items[rows[pair]];
            SetPopupItemTitle(&row, u"%s", ShortenMenuTitle(tables->stems[pair * 2].name));
            // SetPopupItemTitle fills text, the left column. The right column's title is therefore
            // formatted in a temporary item and copied unit by unit into text2.
            PopupMenuItem second{};
            SetPopupItemTitle(&second, u"%s", ShortenMenuTitle(tables->stems[pair * 2 + 1].name));
            for (size_t k = 0; k < kPopupTextUnits; ++k) row.text2[k] = second.text[k];
        }
        // The layer's stem gets the mark: stem 3 gives row 3 / 2 = 1, command 513, and the odd
        // remainder picks the right column. A stem of 4 or more has no place in the menu and gets
        // no mark.
        if (layer != nullptr && layer->stem < 4) {
            const int32_t row = rows[layer->stem / 2];
            if (row >= 0) items[row].flags |= (layer->stem % 2) == 0 ? PMF_MARK_LEFT : PMF_MARK_RIGHT;
        }
    }
    bool visuals = false;
    if (layer != nullptr) {
        // An existing layer's own option bit decides the check. Only when the track has no such
        // layer does the definition of the instrument type supply it, and an id outside both
        // leaves the row unchecked.
        visuals = (layer->option & 1) != 0;
    } else if (id < kInstrumentTypeCount) {
        visuals = (InstrumentDefinitionTable[id].playbackVisuals & 1) != 0;
    }
    SetPopupItemChecked(items, 505, visuals);
    const char16_t* name = DLLayerNameById(id, -1);
    TitleRow(items, 502, u"Rename %s...", ShortenMenuTitle(name != nullptr ? name : u""));
}

const char16_t* DeviceName(uint64_t index) {
    // The table is read only for an index below the count; a device that is gone gives an empty
    // name rather than a read past the end.
    return index < InputDeviceCount ? InputDeviceTable[index].name : u"";
}

const PaletteEntry* PaletteEntryOfContext() { return PaletteEntryFind(PopupState.context1); }

}  // namespace

bool PreparePopupMenu(uint32_t type, PopupMenuItem* items) {
    // A context above the int32_t range, such as a 64-bit key, becomes -1 instead of being cut
    // down to an index that might name an unrelated Fep.
    const int32_t entry = PopupState.context1 <= 0x7fffffffu ? static_cast<int32_t>(PopupState.context1) : -1;
    // Runs before the switch because the Fep case returns from it directly.
    if (type == PopupFepListPanel || type == PopupFepListSelection || type == PopupFep) PrepareMarkRows(items);
    switch (type) {
        case PopupFepListPanel: PrepareFepListPanel(items); break;
        case PopupFep: return PrepareFep(items, entry);
        case PopupFepCut: return PrepareFepCut(items, entry, static_cast<int32_t>(PopupState.context2));
        case PopupLayer: PrepareLayer(items, static_cast<uint16_t>(PopupState.context1)); break;
        case PopupLayerSelection: {
            const DLTrack* track = DLTrackRecord(-1);
            SetPopupItemEnabled(items, 515, track != nullptr && DLCountSelectedLayers(-1) < track->layerCount);
            break;
        }
        case PopupFepScripts: SetPopupItemEnabled(items, 802, false); break;
        case PopupMidiInput: {
            const uint64_t device = PopupState.context1;
            // An index past the device list counts as off. The range test comes first so that the
            // flags are read only for a device that exists.
            const bool off = device >= InputDeviceCount || (InputDeviceTable[device].flags & kInputDeviceOff) != 0;
            TitleRow(items, 901, off ? u"Enable %s" : u"Disable %s", DeviceName(device));
            break;
        }
        case PopupAudioInput: TitleRow(items, 900, u"Reset %s To Default", DeviceName(PopupState.context1)); break;
        case PopupPaletteCombo:
        case PopupPaletteSound: {
            const PaletteEntry* palette = PaletteEntryOfContext();
            // Combos and sounds share this preparation and differ only in the number of their
            // rename row.
            TitleRow(items, type == PopupPaletteCombo ? 1000 : 1009, u"Rename %s...",
                     palette != nullptr ? palette->name : u"");
            break;
        }
        case PopupComboStep: {
            const PaletteEntry* palette = PaletteEntryOfContext();
            const uint32_t step = PopupState.context2;
            // The step number comes from the opener, so it is checked against the entry's current
            // step count before the name is read; otherwise the title gets an empty name.
            const bool valid = palette != nullptr && palette->steps != nullptr && step < palette->stepCount;
            TitleRow(items, 1002, u"Rename %s...", valid ? palette->steps[step].name : u"");
            break;
        }
        case PopupCategoryFep: {
            int32_t found = -1;
            int32_t cut = -1;
            // This menu's context is a Fep id, not a list index, so the entry is looked up. Both
            // results start at -1, and a negative entry gives an empty name.
            FepListFindById(static_cast<uint32_t>(PopupState.context1), &found, &cut);
            TitleRow(items, 1004, u"Rename %s...", found >= 0 ? FepDisplayName(found) : u"");
            break;
        }
        case PopupKeyScale: UpdateKeyScaleMenu(); break;
        case PopupEdit: PrepareEditMenu(items); break;
        default: break;
    }
    return true;
}

namespace {

// The command of a row of the open table, after the menu was closed (the tables keep their rows).
uint32_t CommandOf(const PopupMenuItem* items, int32_t row) {
    if (items == nullptr || row < 0) return 0;
    // The walk stops at the terminator, so a row at or past the end is never read as a command. In
    // a table of 3 rows, row 2 gives its command and row 3 gives 0, which the handlers' switches
    // do not list.
    for (int32_t i = 0; i <= row; ++i) {
        if (IsPopupTerminator(&items[i])) return 0;
    }
    return items[row].command;
}

// Removes every marked entry; after a removal the same index is examined again.
void RemoveMarkedFeps(bool deleteFiles) {
    for (uint32_t i = 0; i < FepListCount;) {
        if ((FepListEntries[i].flags & kFepMarked) == 0) {
            ++i;
            continue;
        }
        const uint32_t before = FepListCount;
        FepListRemoveFep(static_cast<int32_t>(i), false, true, 0, deleteFiles);
        // The count tells whether the entry really went. If a marked entry stays in the list, the
        // index must move on, or the loop would try the same entry forever.
        if (FepListCount == before) ++i;
    }
}

// The layer commands are the application's: it runs them at once on layer id of the current track.
void AskLayerCommand(uint32_t command, uint16_t layerId, uint32_t stemRow) {
    AnnounceDocumentChange({DocumentChange::LayerCommandAsked, -1, -1, static_cast<int32_t>(command),
                            static_cast<int32_t>(stemRow), layerId});
}

}  // namespace

// ---- 2. Handlers of the FepList panel, Fep and FepCut menus ----

bool FepListPanelMenuCommand(int32_t row) {
    // The table pointer is taken before closing, because the row is resolved to its command only
    // afterwards.
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 100: FepListCreateNamed(nullptr); break;
        case 101: OpenFepListCommand(nullptr); break;
        case 102: FepListRenameInteractive(); break;
        case 107: ShowFepListInFinder(); break;
        default: break;
    }
    return true;
}

bool FepListSelectionMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 103: FepListMarkEntries(true); break;
        case 105:
            // The question is asked once for the whole selection, and anything but yes leaves the
            // list untouched. The argument is the only difference from 106: false keeps the files,
            // true deletes them.
            if (AskYesNoByKey("MGS_QDremoveselectedfeps") == kYes) RemoveMarkedFeps(false);
            break;
        case 106:
            if (AskYesNoByKey("MGS_QDdeleteselectedfeps") == kYes) RemoveMarkedFeps(true);
            break;
        default: break;
    }
    return true;
}

bool FepMenuCommand(int32_t row, int32_t entry) {
    ClosePopupMenu();
    if (entry < 0 || FepListEntryAt(entry) == nullptr) return false;
    // The row is looked up in the Fep table and not in PopupState.items, because
    // CategoryFepMenuCommand also calls this with a Fep row while its own menu is the open one.
    const uint32_t command = CommandOf(PopupMenuItems(PopupFep, static_cast<uint64_t>(entry)), row);
    const bool palette = FepListIsBuiltInPalette(entry, nullptr, true);
    switch (command) {
        // The result matters twice: false skips the hover refresh after a click in the Fep menu,
        // and it keeps CategoryFepMenuCommand from rebuilding the sound palette.
        case 200: return FepRenameInteractive(entry);
        case 201:
            if (AskYesNoByKey(palette ? "MGS_QDremovepalette" : "MGS_QDremovefep") != kYes) return false;
            FepListRemoveFep(entry, false, true, 0, false);
            return true;
        case 202:
            if (AskYesNoByKey(palette ? "MGS_QDdeletepalette" : "MGS_QDdeletefep") != kYes) return false;
            FepListRemoveFep(entry, false, true, 0, true);
            return true;
        case 203: ShowFepInFinder(entry); return true;
        // The same removal as 201, files kept, but without a question.
        case 205: FepListRemoveFep(entry, false, true, 0, false); return false;
        case 206: {
            const FepListEntry* fep = FepListEntryAt(entry);
            // Checked again here for the same reason as in PrepareFep: a negative number does not
            // stand for this Fep's own track.
            if (fep->track >= 0) RemoveBackgroundImage(fep->track);
            return false;
        }
        case 103: FepListMarkEntries(true); return true;
        default: return false;
    }
}

bool FepCutMenuCommand(int32_t row, int32_t entry, int32_t cut) {
    ClosePopupMenu();
    // Read from the FepCut table, as PaletteSoundMenuCommand passes rows of that table while its
    // own menu was the open one.
    const uint32_t command = CommandOf(PopupMenuItems(PopupFepCut, static_cast<uint64_t>(entry)), row);
    const FepCutEntry* record = entry >= 0 ? FepListCutAt(entry, cut) : nullptr;
    if (record == nullptr) return false;
    if (command == 300) return FepCutRenameInteractive(entry, cut);
    if (command != 301) return false;
    if ((record->flags & kFepCutKindMask) != kFepCutKindNoQuestion) {
        const bool palette = FepListIsBuiltInPalette(entry, nullptr, true);
        if (AskYesNoByKey(palette ? "MGS_QDdeletesound" : "MGS_QDdeletefepcut") != kYes) return false;
    }
    // The id is kept from before the deletion, since afterwards the index alone cannot tell
    // whether the same Fep is still there.
    const uint32_t fepId = FepListEntryAt(entry)->fepId;
    FepCutDelete(entry, cut, 0);
    // The only FepCut of a built-in palette takes its entry with it, and a later entry moves into its place.
    const FepListEntry* fep = FepListEntryAt(entry);
    if (fep == nullptr || fep->fepId != fepId) return true;
    // The deletion is written to the Fep's document at once instead of waiting for a later save,
    // and the changed mark is cleared after that.
    DLSaveProject(fep->documentPath, entry, false, false, false, fep->track, false, 0);
    FepListSetChanged(entry, false, -1);
    return true;
}

// ---- 3. Handlers of the layer, FepScripts, input device and palette menus ----

bool LayerMenuCommand(int32_t row, int32_t column, int32_t overEditButton, uint16_t layerId) {
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    const uint32_t command = CommandOf(items, row);
    switch (command) {
        case 502:
        case 503:
        case 504:
        case 505:
        case 506:
        case 507:
        case 508:
        // These commands share one route: the number is passed on unchanged, and the application
        // tells them apart.
        case 509: AskLayerCommand(command, layerId, 0); break;
        case 512:
        case 513: {
            if (DLTrackRecord(-1) == nullptr) break;
            // The inverse of the layout in PrepareLayer: 513 in column 1 gives 2 + 1 = 3, 512 in
            // column 0 gives 0. A column other than 1 counts as the left one.
            const uint32_t stem = (command == 512 ? 0u : 2u) + (column == 1 ? 1u : 0u);
            if (overEditButton == 1) {
                // A click on the edit button does not assign the stem. The application gets the
                // column alone, as the command already tells which pair is meant.
                AskLayerCommand(command, layerId, column == 1 ? 1u : 0u);
            } else {
                // The undo step must be stored before the stem changes, or it would hold the new
                // value and undo would restore nothing.
                DLStoreUndoStep(nullptr, 0, -1, 0, 0);
                if (DLLayer* layer = DLLayerById(layerId, -1)) layer->stem = static_cast<uint16_t>(stem);
            }
            DLTrackMarkChanged(0, -1);
            break;
        }
        case 515: DLSelectAllLayers(-1); break;
        default: break;
    }
    return true;
}

bool LayerSelectionMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 514: AskLayerCommand(514, 0, 0); break;
        case 515: DLSelectAllLayers(-1); break;
        default: break;
    }
    return true;
}

bool FepScriptsMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 800: NewFepScriptFromTemplate(); break;
        case 801: OpenFepScriptEditor(nullptr, nullptr, -1, -1, nullptr, false); break;
        default: break;
    }
    return true;
}

bool MidiInputMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    // Copied before the menu closes, so that the command does not depend on what closing leaves in
    // PopupState.
    const uint64_t device = PopupState.context1;
    ClosePopupMenu();
    // Checked before the switch because both commands pass the index on to the device functions.
    if (device >= InputDeviceCount) return true;
    switch (CommandOf(items, row)) {
        case 900: DLResetDeviceConfig(static_cast<uint32_t>(device), false); break;
        // One command serves both titles, "Enable" and "Disable": it toggles the state that
        // PreparePopupMenu read for the title.
        case 901: DLToggleInputDeviceOff(static_cast<uint32_t>(device)); break;
        default: break;
    }
    return true;
}

bool AudioInputMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    const uint64_t device = PopupState.context1;
    ClosePopupMenu();
    if (device < InputDeviceCount && CommandOf(items, row) == 900) {
        DLResetDeviceConfig(static_cast<uint32_t>(device), false);
    }
    return true;
}

bool PaletteComboMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    const EffectKey key = PopupState.context1;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 1000: PaletteRenameCombo(key); break;
        case 1001: PaletteDeleteCombo(key); break;
        default: break;
    }
    return true;
}

bool ComboStepMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    const EffectKey key = PopupState.context1;
    const uint32_t step = PopupState.context2;
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 1002: PaletteRenameStep(key, step); break;
        case 1003: PaletteDeleteStep(key, step); break;
        default: break;
    }
    return true;
}

bool CategoryFepMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    // Unlike the other handlers this one starts with the menu open. FepMenuCommand closes it on
    // the normal path, so the two early exits have to close it themselves.
    const uint32_t command = CommandOf(items, row);
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(static_cast<uint32_t>(PopupState.context1), &entry, &cut);
    if (entry < 0) {
        ClosePopupMenu();
        return false;
    }
    if (command < 1004 || command > 1007) {
        ClosePopupMenu();
        return true;
    }
    const PopupMenuItem* palette = PopupMenuItems(PopupFep, static_cast<uint64_t>(entry));
    // The two ranges run in parallel: 1004 to 1007 become 200 to 203, so 1005 becomes 201, remove.
    // The row is searched by command, so the order of rows in the Fep table does not matter. Keep
    // both number ranges in step.
    const int32_t paletteRow = FindPopupItem(palette, 200 + (command - 1004));
    const bool done = FepMenuCommand(paletteRow, entry);
    // 1007 only shows the Fep's file and changes nothing the palette displays. The other three
    // rebuild it, but only when they were carried out and not declined.
    if (done && command != 1007) DLBuildSoundPalette();
    return true;
}

bool PaletteSoundMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    const EffectKey key = PopupState.context1;
    ClosePopupMenu();
    // The sound's FepCut: the first cut of its category Fep whose fingerprint gives the sound's key.
    const PaletteEntry* sound = PaletteEntryFind(key);
    if (sound == nullptr) return false;
    int32_t entry = -1;
    FepListFindById(sound->sourceFepId, &entry, nullptr);
    const FepListEntry* fep = FepListEntryAt(entry);
    // The entry stays -1 when the id is not in the list, so its sign is tested before the record
    // is used.
    if (entry < 0 || fep == nullptr) return false;
    int32_t cut = -1;
    for (int32_t c = 0; c < fep->cutCount && cut < 0; ++c) {
        // A zero fingerprint is skipped before a key is made from it, so a cut without one cannot
        // match. The loop condition ends the search at the first match.
        if (fep->cuts[c].fingerprint != 0 && SoundKeyFromFingerprint(static_cast<uint64_t>(fep->cuts[c].fingerprint)) == key) {
            cut = c;
        }
    }
    if (cut < 0) return false;
    const uint32_t command = CommandOf(items, row);
    if (command != 1009 && command != 1010) return true;
    const PopupMenuItem* palette = PopupMenuItems(PopupFepCut, static_cast<uint64_t>(entry));
    // 1009 maps to the rename row 300 and 1010 to the delete row 301. The palette is rebuilt only
    // if the cut command reports success, so a declined question leaves it alone.
    if (FepCutMenuCommand(FindPopupItem(palette, command == 1009 ? 300 : 301), entry, cut)) DLBuildSoundPalette();
    return true;
}

// ---- 4. Handlers of the marker menus ----

bool MarkersMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    ClosePopupMenu();
    const uint32_t command = CommandOf(items, row);
    // A new marker goes to the start of the note selection, or to time 0 when there is no
    // selection set.
    const float t = NoteSelectionSet != nullptr ? NoteSelectionSet->start : 0.0f;
    if (command == 2000) {
        MarkerAddAt(t);
    } else if (command >= 2001 && command <= 2012) {
        // The preset rows double as the marker's data: the row's title and colour become the new
        // marker's. Indexing items is valid here because CommandOf gave a nonzero command for this
        // row.
        MarkerAdd(items[row].text, items[row].color, -1, DLBarPositionAtSnappedTime(-1, t));
    }
    return true;
}

bool MarkerMenuCommand(int32_t row) {
    const PopupMenuItem* items = PopupState.items;
    const int32_t index = static_cast<int32_t>(PopupState.context1);
    ClosePopupMenu();
    switch (CommandOf(items, row)) {
        case 2013: MarkerRename(index); break;
        case 2014: MarkerRemove(index, -1); break;
        default: break;
    }
    return true;
}

// ---- 5. DispatchPopupCommand ----

namespace {

// After a command or a close: the interface's hover states are cleared (the title bar's too) and the
// hover pass runs once at the position for the popup window, so that what lies under the closed menu
// shows the right hover state.
void RefreshHoverAfterPopup(int32_t x, int32_t y, int32_t windowKind) {
    int32_t menu = -2;
    ResetViewHoverState(&menu, true);
    // The popup window's and the menu windows' own moves highlight their rows.
    if (windowKind == kPopupWindowKind) {
        // A redraw is requested only when the move reports a change.
        if (PopupMenuPointerMoved(x, y, windowKind)) RequestPopupRedraw();
    } else if (windowKind != kMainViewKind) {
        if (DropDownPointerMove(x, y, windowKind)) RequestMenuBarRedraw();
    } else {
        ViewFurnitureHover(x, y, windowKind, 0);
    }
}

bool RunHandler(int32_t row) {
    const int32_t entry = static_cast<int32_t>(PopupState.context1);
    switch (PopupState.menuType) {
        case PopupFepListPanel: return FepListPanelMenuCommand(row);
        case PopupFepListSelection: return FepListSelectionMenuCommand(row);
        case PopupFep: return FepMenuCommand(row, entry);
        case PopupFepCut: return FepCutMenuCommand(row, entry, static_cast<int32_t>(PopupState.context2));
        case PopupLayer:
            // The column and edit button state are read while the menu is still open, as
            // arguments, because LayerMenuCommand closes it before using them.
            return LayerMenuCommand(row, PopupState.highlightColumn, PopupState.overEditButton,
                                    static_cast<uint16_t>(PopupState.context1));
        case PopupLayerSelection: return LayerSelectionMenuCommand(row);
        case PopupFepScripts: return FepScriptsMenuCommand(row);
        case PopupMidiInput: return MidiInputMenuCommand(row);
        case PopupAudioInput: return AudioInputMenuCommand(row);
        case PopupPaletteCombo: return PaletteComboMenuCommand(row);
        case PopupComboStep: return ComboStepMenuCommand(row);
        case PopupCategoryFep: return CategoryFepMenuCommand(row);
        case PopupPaletteSound: return PaletteSoundMenuCommand(row);
        case PopupMarkers: return MarkersMenuCommand(row);
        case PopupMarker: return MarkerMenuCommand(row);
        case PopupKeyScale:
            // This menu closes only after its command reports success. On false it stays open, and
            // the caller skips the hover refresh.
            if (!KeyScaleMenuCommand(row, PopupState.highlightColumn)) return false;
            ClosePopupMenu();
            return true;
        case PopupEdit: return EditViewMenuCommand(row);
        default: ClosePopupMenu(); return true;
    }
}

}  // namespace

bool DispatchPopupCommand(int32_t x, int32_t y, int32_t runCommand, int32_t windowKind) {
    if (PopupState.menuType == 0 || windowKind != kPopupWindowKind) return false;
    if (runCommand != 0) {
        // A release uses the last recorded pointer position instead of its own coordinates, and
        // both the hit test and the hover refresh below work with it.
        x = LastPopupPointer.x;
        y = LastPopupPointer.y;
    }
    ResetMouseTracking();
    const Rect32 size = PopupMenuExtent(PopupState.items);
    if (PtInRectXY(x, y, size)) {
        const int32_t row = PopupState.highlight;
        // The order of the tests matters: a highlight of -1 means no row and must be ruled out
        // before it is used as an index.
        if (runCommand == 0 || row < 0 || (PopupState.items[row].flags & PMF_DISABLED) != 0) return true;
        if (!RunHandler(row)) return true;
    } else {
        if (runCommand != 0) return true;
        ClosePopupMenu();
    }
    RefreshHoverAfterPopup(x, y, windowKind);
    return true;
}
