// Voices of a layer's notes for the MIDI export (see midi_layer_voices.h).
#include "notation/midi_layer_voices.h"

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"

namespace {

// Sweeps the track's first note list once, with a table of slots recording which note holds each
// voice, and reports the highest slot reached. A voice is judged ended only against the start of
// the note being placed, so the result depends on list order.
constexpr uint32_t kVoices = 16;
constexpr uint16_t kLayerZeroMark = 65535;

// Ids 65535 and 0 count as the same layer, so both sides of a comparison pass through here.
uint16_t LayerOf(uint16_t id) { return id == kLayerZeroMark ? 0 : id; }

}  // namespace

uint32_t AssignLayerVoices(int32_t track, const NoteSet* set, uint16_t layerId) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    const DLNote* held[kVoices] = {};
    uint32_t used = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        if (note.part.body == nullptr || LayerOf(note.part.body->layerBlock[0].layerId) != LayerOf(layerId)) continue;
        if (set != nullptr && !NoteSetContains(set, i, -1, nullptr, 0)) continue;
        for (const DLNote*& voice : held) {
            if (voice != nullptr && voice->placementEnd <= note.placementStart + 0.0001f) voice = nullptr;
        }
        // When no slot is free the loop ends without placing the note, and used stays at 16.
        for (uint32_t v = 0; v < kVoices; ++v) {
            if (held[v] == nullptr) {
                held[v] = &note;
                if (v + 1 > used) used = v + 1;
                break;
            }
        }
    }
    return used;
}
