// The layer commands (see layer_commands.h). Sections: the steps they share, renaming, the entry commands,
// duplicating and deleting, stems, the popup dispatch. The name prompts and making a named layer are
// editor/layer_naming.h's. Main thread.
#include "app/commands/layer_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sounds/instrument_entries.h"
#include "app/dialogs/colour_panel.h"
#include "scripting/host/yes_no_question.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/input_devices.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_list.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/note_visibility.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/selection.h"
#include "document/selection/selection_delete.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "recognition/layer_new_mark.h"
#include "editor/layer_naming.h"
#include "editor/side_panels.h"
#include "platform/message_box.h"
#include "recognition/instrument_definitions.h"
#include "editor/notes/layer_assignment.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_note_selection.h"
#include "sounds/sounds_panel.h"


namespace {

// ---- The steps the commands share ----

bool Entry(uint16_t id, InstrumentEntryValues* values) {
    *values = {};
    // The id is tested before the table is read, and an entry without a name counts as no entry.
    // The values were cleared first, so nothing is left over from the caller's earlier use of
    // them.
    return id < kLayerIdCount && InstrumentEntryRead(id, values) && values->name != nullptr;
}

// The side panels are rebuilt on each call. Callers pass true when layers were removed or
// recoloured, which also invalidates the input-layer and Sounds panels, and false after renaming,
// duplicating or clearing an entry.
void RebuildPanels(bool soundsToo) {
    SidePanelsRebuild();
    if (!soundsToo) return;
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
}

void MarkAdded(uint16_t id) { LayerRequestRevealById(id); }

DLTrack* Current() { return DLTrackRecord(-1); }

// The loop condition also covers a null record and missing tables, so callers may pass Current()
// untested. The result points into the track's layer array: after an insertion or removal the same
// address can hold another layer.
DLLayer* LayerById(DLTrack* record, uint16_t id) {
    for (uint32_t k = 0; record != nullptr && record->tables != nullptr && k < record->layerCount; ++k) {
        if (record->tables->layers[k].id == id) return &record->tables->layers[k];
    }
    return nullptr;
}

// Gives a position instead of a pointer because LayerDuplicate inserts right after it; -1 when the
// track has no such layer.
int32_t LayerIndex(DLTrack* record, uint16_t id) {
    for (uint32_t k = 0; record != nullptr && record->tables != nullptr && k < record->layerCount; ++k) {
        if (record->tables->layers[k].id == id) return static_cast<int32_t>(k);
    }
    return -1;
}

// Cuts the text to units - 1 characters and always ends it with a zero: with units 512, a text of
// 600 keeps 511. The caller must pass at least 1, as units - 1 would wrap at 0.
void CopyText(char16_t* out, uint32_t units, const std::u16string& text) {
    const size_t n = std::min<size_t>(text.size(), units - 1);
    text.copy(out, n);
    out[n] = 0;
}

// Whether id names an entry the commands may work on (0..1023 with an entry).
bool EditableEntry(uint16_t id) {
    InstrumentEntryValues values;
    return Entry(id, &values);
}

// Moves the bodies of the current track's notes on layer `from` to layer `to`.
void MoveNotesToLayer(uint16_t from, uint16_t to, const NoteSet* only) {
    DLTrack* record = Current();
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    auto move = [&](uint32_t i) {
        // An index past the end of the list gives a null body, so an outdated set index is
        // skipped.
        DLNoteData* body = i < list.count ? list.notes[i].part.body : nullptr;
        // Notes on other layers are left alone even when the set names them. Only the first layer
        // block of a body is tested and changed.
        if (body != nullptr && body->layerBlock[0].layerId == from) body->layerBlock[0].layerId = to;
    };
    if (only != nullptr) {
        for (uint32_t k = 0; k < only->count; ++k) move(only->indexes[k]);
    } else {
        for (uint32_t i = 0; i < list.count; ++i) move(i);
    }
}

// Looks at the same place that MoveNotesToLayer writes: note list 0 and the first layer block of
// each body.
bool TrackHasNoteOnLayer(uint16_t id) {
    DLTrack* record = Current();
    if (record == nullptr) return false;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNoteData* body = list.notes[i].part.body;
        if (body != nullptr && body->layerBlock[0].layerId == id) return true;
    }
    return false;
}

void SelectNotesOfLayer(uint16_t id) { DLSelectNotesOfLayer(id, false); }

// Opens the layer's colour panel, its colour packed 16 bits a component (red lowest); the choice comes
// back through DLSetLayerColour.
void PickColour(uint16_t id, RGBColor current) {
    // Each component is widened to 64 bits before shifting, because blue moves up by 32 bits. For
    // example red 0x1111, green 0x2222 and blue 0x3333 pack to 0x333322221111.
    const uint64_t packed = static_cast<uint64_t>(current.red) | (static_cast<uint64_t>(current.green) << 16) |
                            (static_cast<uint64_t>(current.blue) << 32);
    ShowColourPanel(id, packed);
}

bool AskYes(const char16_t* text) { return AskYesNo(text) == kAnswerYes; }

// Deletes the selected notes as the Delete key does: one undo step holding them, then the deletion.
void DeleteSelection() {
    // Stored before the deletion because the step is built from NoteSelectionSet, whose notes are
    // gone afterwards. The lock covers only the deletion itself.
    RangeEditStoreSetUndo(NoteSelectionSet);
    EditLockGuard lock;
    DeleteSelectedNotes(nullptr);
}

// The refreshes after layers were removed.
void AfterLayersRemoved() {
    DLSyncInputDeviceLayers();
    DLResetControllerPositions(255, false);
    RebuildPanels(true);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

// Removes the layers with the ids, deleting their notes first in one step (or storing a step when none
// has notes).
void DeleteLayers(const std::vector<uint16_t>& ids) {
    bool anyNotes = false;
    // One layer with notes is enough to send all the ids down the selection path; a layer without
    // notes then adds nothing to the selection.
    for (uint16_t id : ids) anyNotes = anyNotes || TrackHasNoteOnLayer(id);
    if (anyNotes) {
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        // The selection is cleared once and then grows layer by layer, so that a single
        // DeleteSelection takes the notes of all the ids in one undo step.
        for (uint16_t id : ids) SelectNotesOfLayer(id);
        DeleteSelection();
        AnnounceDocumentChange({DocumentChange::NoteImagesStale});
        RebuildPanels(false);
    } else {
        // DeleteSelection stores its own step, so one is stored here only on the other path; the
        // whole command then takes one undo step either way.
        TrackCommandStoreUndoStep();
    }
    // The layers go after their notes, so that no note is left naming a layer the track no longer
    // has. Removing by id keeps the later removals right when earlier ones shift the array.
    for (uint16_t id : ids) {
        DLRemoveLayer(id, false, -1);
    }
    AfterLayersRemoved();
}

}  // namespace

void LayerCommandRebuildPanels(bool soundsToo) { RebuildPanels(soundsToo); }

// ---- Renaming ----

bool LayerIdInUse(uint16_t id) {
    // Searches the track slots in use, not only the current track, because the instrument table is
    // shared between them. InstrumentDelete relies on this before it clears an entry.
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        DLTrack* record = &DLTracks[t];
        if ((record->flags & kTrackSlotInUse) != 0 && LayerById(record, id) != nullptr) return true;
    }
    return false;
}

// Renames the layer on the current track only. When the new name belongs to a table entry whose id
// this track does not use yet, the layer takes over that entry's id, colour, size and option, and
// its notes move to the new id; otherwise the layer keeps its id and looks.
void LayerRename(uint16_t id) {
    if (id == kFixedLayerId) {
        ShowMessage(0, u"This layer cannot be renamed.", 0);
        return;
    }
    DLTrack* record = Current();
    DLLayer* layer = LayerById(record, id);
    if (layer == nullptr) return;
    char16_t name[kLayerNameUnits] = {};
    if (!LayerNamePrompt(u"Enter new name for Layer:", layer->name, id, false, name)) return;
    // An unchanged name leaves before the undo step, as a cancelled prompt does, so neither adds
    // an empty step.
    if (std::u16string(name) == layer->name) return;
    TrackCommandStoreUndoStep();
    CopyText(layer->name, kLayerNameUnits, name);
    for (uint16_t other = 0; other < kLayerIdCount; ++other) {
        InstrumentEntryValues values;
        // The last test keeps ids unique within the track. For example, layer 20 renamed to the
        // name of entry 7 becomes layer 7, but stays 20 when the track already has a layer 7. It
        // also passes over the layer's own entry, as the layer still carries that id.
        if (!Entry(other, &values) || std::u16string(values.name) != name || LayerById(record, other) != nullptr) {
            continue;
        }
        layer->id = other;
        layer->colour = values.colour;
        layer->size = values.size;
        layer->option = values.option;
        EditLockGuard lock;
        // id still holds the old number although layer->id has changed, and that is what finds the
        // notes to move.
        MoveNotesToLayer(id, other, nullptr);
        break;
    }
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    RebuildPanels(false);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

// ---- The entry commands ----

void LayerColourPick(uint16_t id) {
    // Needs both a table entry and a layer on the current track. No undo step is stored here; that
    // is left to the colour change itself.
    DLLayer* layer = LayerById(Current(), id);
    if (!EditableEntry(id) || layer == nullptr ) return;
    PickColour(id, layer->colour);
}

void LayerSizePrompt(uint16_t id) {
    InstrumentEntryValues values;
    if (!Entry(id, &values)) return;
    DLLayer* layer = LayerById(Current(), id);
    // The prompt starts from the layer's own size, else the entry's size when it is positive, else
    // kNewLayerSize.
    const int32_t current = layer != nullptr ? layer->size : values.size > 0 ? values.size : kNewLayerSize;
    const std::string digits = std::to_string(current);
    char16_t text[kLayerPromptUnits] = {};
    for (size_t i = 0; i < digits.size(); ++i) text[i] = static_cast<char16_t>(digits[i]);
    int32_t size = 0;
    for (;;) {
        // Cancelling leaves before the undo step is stored, so nothing changes.
        if (!FepCutServicePromptForText(u"Enter a size between 1 and 100:", text, kLayerPromptUnits)) return;
        // An empty text is refused like one with other characters.
        bool digitsOnly = text[0] != 0;
        size = 0;
        for (uint32_t i = 0; text[i] != 0; ++i) {
            if (text[i] < u'0' || text[i] > u'9') digitsOnly = false;
            // The cap keeps a long run of digits from overflowing: 99999 is read as 9, 99, 999,
            // 1000, 1000 and then fails the range test.
            size = std::min(1000, size * 10 + (text[i] - u'0'));
        }
        if (digitsOnly && size >= 1 && size <= 100) break;
        ShowMessage(0, u"Please enter a value between 1 and 100", 0);
        // The next round starts from an empty text instead of the refused one.
        text[0] = 0;
    }
    TrackCommandStoreUndoStep();
    if (layer != nullptr) layer->size = size;
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

void LayerToggleOption(uint16_t id) {
    DLLayer* layer = LayerById(Current(), id);
    if (!EditableEntry(id) || layer == nullptr) return;
    TrackCommandStoreUndoStep();
    // Flips the lowest bit and keeps the others: 0 becomes 1, and 3 becomes 2.
    layer->option ^= 1;
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

void InstrumentDefUpdateFromLayer(uint16_t id) {
    InstrumentEntryValues values;
    // Ids from kFirstUserLayerId up are refused; InstrumentDelete draws its line at the same id
    // from the other side.
    if (id >= kFirstUserLayerId || !Entry(id, &values) ) return;
    char16_t text[512];
    std::u16string question = u"This will update the name, color, size, playback visuals and recording sounds/effects used for ";
    question += values.name;
    question += u" in new feps.\n\nAre you sure you wish to do this?";
    CopyText(text, 512, question);
    if (!AskYes(text)) return;
    // Looked up after the question has been answered. Without this layer on the current track
    // there is nothing to copy from, and the entry stays as it is.
    DLLayer* layer = LayerById(Current(), id);
    if (layer != nullptr) InstrumentEntryUpdateFromLayer(id, layer);
}

void InstrumentDefReset(uint16_t id) {
    InstrumentEntryValues values;
    if (id >= kFirstUserLayerId || !Entry(id, &values) ) return;
    char16_t text[512];
    std::u16string question = u"This will reset to default values, the name, color, size, playback visuals and recording sounds/effects used for ";
    question += values.name;
    question += u".\n\nAre you sure you wish to do this?";
    CopyText(text, 512, question);
    if (!AskYes(text)) return;
    DLLayer* layer = LayerById(Current(), id);
    // The reset changes the entry and the layer together, so it runs only when the current track
    // has the layer.
    if (layer != nullptr) InstrumentEntryResetWithLayer(id, layer);
}

// ---- Duplicating and deleting ----

void LayerDuplicate(uint16_t id) {
    DLTrack* record = Current();
    InstrumentEntryValues values;
    const int32_t index = LayerIndex(record, id);
    if (record == nullptr || !Entry(id, &values) || index < 0) return;
    // The insertion below shifts the later layers up by one and writes to layers[layerCount], so a
    // slot must be free.
    if (record->layerCount >= kMaxTrackLayers) {
        ShowMessage(0, u"There are already the maximum number of layers.", 0);
        return;
    }
    char16_t name[kLayerNameUnits] = {};
    if (!LayerNamePrompt(u"Enter name for duplicate layer:", values.name, -1, true, name)) return;
    const int32_t newId = LayerEntryForName(name);
    // A negative id means the name got no table entry. Leaving here is still possible without a
    // trace on the track, as the lock, the undo step and the progress display come later.
    if (newId < 0) return;

    EditLockGuard lock;
    TrackCommandStoreUndoStep();
    TrackCommandBeginProgress(u"Duplicating Instrument");
    DLLayer* layers = record->tables->layers;
    // Opens a gap right after the original; memmove is needed because the ranges overlap. With 5
    // layers and index 1, the 5 - 1 - 1 = 3 records at 2..4 move to 3..5. For the last layer the
    // count is 0.
    std::memmove(&layers[index + 2], &layers[index + 1], sizeof(DLLayer) * (record->layerCount - index - 1));
    DLLayer& copy = layers[index + 1];
    // The slot still holds the bytes of the layer that moved up. They are overwritten and not
    // freed, because whatever they point to now belongs to the moved record.
    copy = DLLayer{};
    copy.id = static_cast<uint16_t>(newId);
    InstrumentEntryValues entry;
    // The looks come from the entry of the new name, not from values, which describes the
    // original's entry.
    if (Entry(static_cast<uint16_t>(newId), &entry)) {
        copy.flags = entry.flags;
        CopyText(copy.name, kLayerNameUnits, entry.name);
        copy.colour = entry.colour;
        copy.size = entry.size;
        copy.option = entry.option;
    }
    LayerStartFromInstrument(copy.id, &copy);
    // Counted only after the new record is filled in.
    ++record->layerCount;

    TrackCommandSetProgress(10);
    // The selection serves to collect the original's notes, so what the user had selected is
    // dropped.
    NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    SelectNotesOfLayer(id);
    TrackCommandSetProgress(20);
    // The duplicates go to the end of the list, each with its own body on the new layer.
    DLNoteList& list = record->noteLists[0];
    // The indexes are copied out so that the loop does not depend on the selection set while notes
    // are added. They stay right during the loop because the duplicates are only appended.
    std::vector<uint32_t> originals(NoteSelectionSet->indexes, NoteSelectionSet->indexes + NoteSelectionSet->count);
    // Room for all the duplicates is made at once. If that fails, the new layer stays but has no
    // notes. The array is read through list afterwards, so a moved array does no harm.
    if (!originals.empty() && DLAddNotes(static_cast<uint32_t>(DLCurrentTrack), 0, static_cast<uint32_t>(originals.size()))) {
        for (uint32_t source : originals) {
            // This plain copy still shares the original's pointers. Before it is stored, the body
            // is replaced by a copy and the script attributes, undo effects and group link are
            // cleared, so that the two notes do not share them.
            DLNote copyNote = list.notes[source];
            DLNoteData* body = nullptr;
            // A body that cannot be copied (result 0) drops only that note. A note without a body
            // is still duplicated, with a null body.
            if (copyNote.part.body != nullptr &&
                NoteDataCopy(copyNote.part.body, &body, false, true, true, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
                continue;
            }
            copyNote.part.body = body;
            if (body != nullptr) body->layerBlock[0].layerId = static_cast<uint16_t>(newId);
            copyNote.scriptAttributes = nullptr;
            copyNote.undoEffects = nullptr;
            copyNote.undoEffectCount = 0;
            copyNote.groupId = 0;
            copyNote.groupNode = nullptr;
            // The undo and selected marks describe the original; the duplicates are selected
            // afresh after sorting.
            copyNote.flags &= ~(kNoteUndoMark | kNoteSelectedMark);
            DLNoteDuplicateNotation(&copyNote);
            list.notes[list.count++] = copyNote;
        }
    }
    TrackCommandSetProgress(70);
    // Sorting must wait until the loop is done, since it may move the notes that the saved indexes
    // name.
    DLSortNotes(0, DLCurrentTrack, 0, 0, 0, true);
    TrackCommandSetProgress(95);
    // Cleared and selected again by the new id, so that the command ends with the duplicates
    // selected, not the originals.
    NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    SelectNotesOfLayer(static_cast<uint16_t>(newId));
    NoteGroupsRefresh(-1, false);
    TrackCommandEndProgress();
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    MarkAdded(static_cast<uint16_t>(newId));
    RebuildPanels(false);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

void LayerDelete(uint16_t id) {
    if (Current() == nullptr) return;
    DeleteLayers({id});
}

void LayersDeleteSelected() {
    DLTrack* record = Current();
    // The ids are gathered first because deleting changes the layer table that this loop walks.
    std::vector<uint16_t> ids;
    for (uint32_t k = 0; record != nullptr && record->tables != nullptr && k < record->layerCount; ++k) {
        if ((record->tables->layers[k].flags & kLayerSelected) != 0) ids.push_back(record->tables->layers[k].id);
    }
    if (!ids.empty()) DeleteLayers(ids);
}

void InstrumentDelete(uint16_t id) {
    if (id < kFirstUserLayerId || id == kFixedLayerId) {
        ShowMessage(0, u"This layer is used by the Fepper and cannot be deleted.", 0);
        return;
    }
    // Clearing an entry that a track still uses would leave a layer without a name in the table,
    // and Entry would then refuse most commands on it.
    if (LayerIdInUse(id)) {
        ShowMessage(0, u"This layer is currently being used and cannot be deleted.", 0);
        return;
    }
    InstrumentDefinitionClear(id);
    RebuildPanels(false);
}

// ---- Stems ----

void StemRename(uint32_t stem) {
    DLTrack* record = Current();
    if (record == nullptr || stem >= kTrackStemCount || DLTrackTablesOf(record) == nullptr) return;
    // Points at the name stored in the track's tables, so the copy at the end of the method writes
    // the new name in place.
    char16_t* current = record->tables->stems[stem].name;
    char16_t name[kLayerNameUnits] = {};
    if (!StemNamePrompt(u"Enter new name for Stem:", current, name)) return;
    if (std::u16string(name) == current) return;
    TrackCommandStoreUndoStep();
    // Limited to the smaller of the two name sizes, with one unit kept for the closing zero.
    CopyText(current, std::min<uint32_t>(kTrackNameUnits, kStemNameUnits), name);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
}

// ---- The popup dispatch ----

void LayerPopupCommand(uint32_t command, uint16_t id, uint32_t stemRow) {
    // Only the stem commands read stemRow; they and the deletion of the selected layers ignore id.
    // An unknown command does nothing.
    switch (command) {
        case kLayerCommandSelectNotes: SelectNotesOfLayer(id); break;
        case kLayerCommandAssignNotes:
            DLAssignSelectedNotesToLayer(id, -1);
            break;
        case kLayerCommandRename: LayerRename(id); break;
        case kLayerCommandColour: LayerColourPick(id); break;
        case kLayerCommandSize: LayerSizePrompt(id); break;
        case kLayerCommandOption: LayerToggleOption(id); break;
        case kLayerCommandUpdateDefaults: InstrumentDefUpdateFromLayer(id); break;
        case kLayerCommandResetDefaults: InstrumentDefReset(id); break;
        case kLayerCommandDuplicate: LayerDuplicate(id); break;
        case kLayerCommandDelete: LayerDelete(id); break;
        // Row 0 holds stems 0 and 2, and any other row stems 1 and 3. On row 1 the low command
        // renames stem 1 and the high command stem 3.
        case kLayerCommandRenameStemLow: StemRename(stemRow == 0 ? 0 : 1); break;
        case kLayerCommandRenameStemHigh: StemRename(stemRow == 0 ? 2 : 3); break;
        case kLayerCommandDeleteSelected: LayersDeleteSelected(); break;
        default: break;
    }
}
