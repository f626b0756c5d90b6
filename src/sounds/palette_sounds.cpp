// The effects of a note's layer given to the note (see palette_sounds.h).
#include "sounds/palette_sounds.h"

#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_list_merge.h"
#include "render/effects/effect_range_edits.h"

namespace {

// A linear search by id. It gives null when the track has no tables or the id is absent; otherwise
// the pointer leads into the track's own layer table.
const DLLayer* FindLayer(const DLTrack& record, uint16_t id) {
    const DLTrackTables* tables = record.tables;
    for (uint32_t i = 0; tables != nullptr && i < record.layerCount; ++i) {
        if (tables->layers[i].id == id) return &tables->layers[i];
    }
    return nullptr;
}

// Accepts a null layer, so callers can pass FindLayer's result untested, but note->part.body must
// already have been checked.
bool Merge(const DLLayer* layer, uint32_t list, DLNote* note) {
    if (layer == nullptr) return false;
    const LayerEffectList& effects = layer->effectLists[list];
    if (effects.entries == nullptr || effects.count == 0) return false;
    return DLNoteDataInsertEffects(effects.entries, effects.count, note->part.body, kEffectMergeAppend, false,
                                   note->start, note->end);
}

}  // namespace

uint32_t NoteMergeLayerEffects(DLNote* note, uint32_t list, int32_t track) {
    const int32_t index = DLResolveTrack(track);
    if (note == nullptr || note->part.body == nullptr || index < 0) return 0;
    // Keeps the index within the two effect lists.
    if (list > 1) list = 0;
    const DLTrack& record = DLTracks[index];
    uint16_t id = note->part.body->layerBlock[0].layerId;
    // Both spellings of the master layer become 0, which skips the first merge, so its entries go
    // in once.
    if (id == kLayerZeroId) id = 0;
    bool merged = id != 0 && Merge(FindLayer(record, id), list, note);
    // Merge stands left of || so that it runs even after the note's own layer has merged
    // something.
    merged = Merge(FindLayer(record, 0), list, note) || merged;
    return merged ? 1 : 0;
}

uint32_t DLNoteApplyLayerEffects(uint32_t list, uint32_t noteIndex, int32_t track, uint32_t /*flag*/) {
    const int32_t index = DLResolveTrack(track);
    if (index < 0 || noteIndex >= DLTracks[index].noteLists[0].count) return 0;
    return NoteMergeLayerEffects(&DLTracks[index].noteLists[0].notes[noteIndex], list, index);
}
