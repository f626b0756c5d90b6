// Note visibility (see note_visibility.h).
#include "document/notes/note_visibility.h"

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"

// Decides whether a note is shown by testing the note's own hidden flag first and then the flags
// of the layer its body names. DLNoteIsVisible resolves the track once and passes the index to
// DLFindLayerRecord, which searches the layers by id. The flags below are shared state that is
// only read here, yet a visibility query can still write to the note's body when its layer is
// gone.
bool NoteHidingOverride = false;
bool FeppingInProgress = false;
bool SomeLayerSolo = false;

bool DLNoteIsPercussion(const DLNote* note) {
    if (note == nullptr || note->partCount == 0 || note->part.body == nullptr) return false;
    return NoteDataIsPercussion(note->part.body);
}

DLLayer* DLFindLayerRecord(uint16_t layerId, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->tables == nullptr) return nullptr;
    for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
        if (record->tables->layers[i].id == layerId) return &record->tables->layers[i];
    }
    return nullptr;
}

bool DLNoteIsVisible(const DLNote* note, int32_t track, bool ignoreHiddenA, bool ignoreHiddenB) {
    const int32_t index = DLResolveTrack(track);
    if (note == nullptr || index < 0) return false;
    if (!NoteHidingOverride && !ignoreHiddenA && !ignoreHiddenB && (note->flags & kNoteHidden) != 0) return false;

    DLNoteData* body = note->partCount > 0 ? note->part.body : nullptr;
    uint16_t layerId = body != nullptr ? body->layerBlock[0].layerId : 0;
    if (layerId >= kLayerZeroId) layerId = 0;
    const DLLayer* layer = DLFindLayerRecord(layerId, index);
    if (layer == nullptr) {
        // Returning before the repair means that a query made during fepping leaves the body's
        // layer id untouched.
        if (FeppingInProgress || body == nullptr) return false;
        // The layer was removed under the note: move the note to layer 0, which 65535 stands for.
        body->layerBlock[0].layerId = kLayerZeroId;
        layer = DLFindLayerRecord(0, index);
        if (layer == nullptr) return true;
    }

    // SomeLayerSolo describes the current track alone, so another track has to be asked through
    // DLAnyLayerSolo.
    const bool anySolo = index == DLCurrentTrack ? SomeLayerSolo : DLAnyLayerSolo(index);
    const bool hidden = (layer->flags & kLayerHidden) != 0;
    if (!anySolo) return !hidden;
    return (layer->flags & kLayerSolo) != 0 && !hidden;
}
