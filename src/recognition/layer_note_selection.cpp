// The note selection by layer (see layer_note_selection.h). Main thread.
#include "recognition/layer_note_selection.h"

#include "document/document_changes.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "document/tracks/layer_operations.h"

namespace {

// The layer of a note as the selection sees it: the body's entry-0 id with 65535 read as 0; notes
// without a body belong to no layer.
bool NoteLayerId(const DLNote& note, uint16_t* id) {
    const DLNoteData* body = note.partCount > 0 ? note.part.body : nullptr;
    if (body == nullptr) return false;
    *id = body->layerBlock[0].layerId == kLayerZeroId ? 0 : body->layerBlock[0].layerId;
    return true;
}

// Removes from the selection the notes whose layer the test picks, keeping the order of the rest.
template <typename Picks>
void DeselectNotesWhere(Picks picks) {
    DLTrack* record = DLTrackRecord(-1);
    NoteSet* selection = NoteSelectionSet;
    if (record == nullptr || selection == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    uint32_t kept = 0;
    for (uint32_t i = 0; i < selection->count; ++i) {
        const uint32_t note = selection->indexes[i];
        uint16_t id = 0;
        if (note < list.count && NoteLayerId(list.notes[note], &id) && picks(id)) {
            list.notes[note].flags &= ~kNoteSelectedMark;
            continue;
        }
        selection->indexes[kept++] = note;
    }
    if (kept == selection->count) return;
    selection->count = kept;
    if (kept == 0) {
        selection->start = -1.0f;
        selection->end = -1.0f;
    }
    SelectionChanged = true;
}

}  // namespace

void DeselectNotesOfLayer(uint16_t id) {
    if (id == kLayerZeroId) id = 0;
    DeselectNotesWhere([id](uint16_t noteLayer) { return noteLayer == id; });
    AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
}

void DeselectNotesOfUnselectedLayers() {
    DeselectNotesWhere([](uint16_t noteLayer) {
        const DLLayer* layer = DLLayerById(noteLayer, -1);
        return layer != nullptr && (layer->flags & kLayerSelected) == 0;
    });
    NoteGroupsDeselectLocked(-1);
    AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
}

void DLSelectNotesOfLayer(uint16_t id, bool includeHidden) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    if (id == kLayerZeroId) id = 0;
    if (IsKeyDown(kVirtualKeyCommand, false) == 0) {
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    }
    // The low option byte asks for the duplicate test by the selection mark, which every selected note
    // carries.
    const uint32_t options = 1u | (includeHidden ? kSelectSkipVisibility : 0u);
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        uint16_t noteLayer = 0;
        if (NoteLayerId(list.notes[i], &noteLayer) && noteLayer == id) {
            NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, options);
        }
    }
    NoteSelectionSort(0, false);
}
