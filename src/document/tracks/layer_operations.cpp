// Layers of a track: lookups, state tests and records (see layer_operations.h).
#include "document/tracks/layer_operations.h"

#include "document/analysis/input_activity.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "platform/wide_string.h"
#include "document/metronome_layer.h"
#include "document/effects/effect_list.h"

// Finds layers by id and derives their mute, solo and selection states from flag bits. Table
// searches go through LayersOf, which turns a bad track or absent tables into an empty range, so
// the loops need no checks of their own. The state tests by id build on DLLayerById and share its
// handling of the special ids. The metronome layer lies outside the table, so functions that must
// include it handle it separately. DLUpdateLayerSoloState stores its results in globals, which
// hold until it runs again.
bool SingleAudibleLayer = false;

namespace {

// The track's layers in use, and their count (0 when the track has no tables).
DLLayer* LayersOf(DLTrack* record, uint32_t* count) {
    *count = 0;
    if (record == nullptr || record->tables == nullptr) return nullptr;
    *count = record->layerCount < kMaxTrackLayers ? record->layerCount : kMaxTrackLayers;
    return record->tables->layers;
}

// The note's layer as NotesShareLayer compares it: no body and id 0 count as 65535.
uint16_t SharedLayerKey(const DLNote& note) {
    const DLNoteData* body = note.partCount > 0 ? note.part.body : nullptr;
    const uint16_t id = body != nullptr ? body->layerBlock[0].layerId : kLayerZeroId;
    return id == 0 ? kLayerZeroId : id;
}

}  // namespace

DLLayer* DLLayerById(uint16_t id, int32_t track) {
    if (id == kMetronomeLayerId) {
        // While a timed recording runs, the click comes from the track being recorded into.
        if (InputLayerTimedStop() && InputLayerTrack >= 0) track = InputLayerTrack;
        // Returns before the table search, so the metronome layer is found even in a track without
        // layer tables.
        DLTrack* record = DLTrackRecord(track);
        return record != nullptr ? &record->metronomeLayer : nullptr;
    }
    if (id == kLayerZeroId) id = 0;
    uint32_t count = 0;
    DLLayer* layers = LayersOf(DLTrackRecord(track), &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (layers[i].id == id) return &layers[i];
    }
    return nullptr;
}

bool DLLayerMissing(uint16_t id, int32_t track) { return DLLayerById(id, track) == nullptr; }

// Has no case for the metronome id, because that record has no table index.
uint16_t DLLayerIndexById(uint16_t id, int32_t track) {
    if (id == kLayerZeroId) id = 0;
    uint32_t count = 0;
    const DLLayer* layers = LayersOf(DLTrackRecord(track), &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (layers[i].id == id) return static_cast<uint16_t>(i);
    }
    return kNoLayerIndex;
}

bool DLAnyLayerSolo(int32_t track) {
    uint32_t count = 0;
    const DLLayer* layers = LayersOf(DLTrackRecord(track), &count);
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSolo) != 0) return true;
    }
    return false;
}

// Solo takes precedence over an unset mute bit but does not lift a set one: with layer A solo, an
// unmuted layer B is silent, and A is silent too if its own hidden bit is set.
bool LayerIsSilent(const DLLayer* layer, int32_t track) {
    if (layer == nullptr) return false;
    const bool muted = (layer->flags & kLayerHidden) != 0;
    // Decided before the solo test, so soloing a layer leaves the click audible.
    if (layer->id == kMetronomeLayerId) return muted;
    if (DLAnyLayerSolo(track) && (layer->flags & kLayerSolo) == 0) return true;
    return muted;
}

bool DLLayerIsMuted(uint16_t id, int32_t track) { return LayerIsSilent(DLLayerById(id, track), track); }

bool LayerHasSolo(const DLLayer* layer) { return layer != nullptr && (layer->flags & kLayerSolo) != 0; }

bool DLLayerIsSolo(uint16_t id, int32_t track) { return LayerHasSolo(DLLayerById(id, track)); }

bool DLLayerIsSelected(uint16_t id, int32_t track) {
    const DLLayer* layer = DLLayerById(id, track);
    return layer != nullptr && (layer->flags & kLayerSelected) != 0;
}

bool DLLayerIsUnselected(uint16_t id, int32_t track) {
    const DLLayer* layer = DLLayerById(id, track);
    // A missing layer counts as neither selected nor unselected, so callers cannot treat this as
    // the negation of DLLayerIsSelected.
    if (layer == nullptr || (layer->flags & kLayerSelected) != 0) return false;
    return DLFirstSelectedLayerIndex(track) >= 0;
}

int32_t DLFirstSelectedLayerIndex(int32_t track) {
    uint32_t count = 0;
    const DLLayer* layers = LayersOf(DLTrackRecord(track), &count);
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) return static_cast<int32_t>(i);
    }
    return -1;
}

DLLayer* DLFirstSelectedLayer(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    uint32_t count = 0;
    DLLayer* layers = LayersOf(record, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) return &layers[i];
    }
    // Reached only when no table layer is selected, so a table layer wins over the metronome
    // layer. DLFirstSelectedLayerIndex has no such fallback and gives -1 here.
    if (record != nullptr && InputLayerRecordingActive(0, 0) && (record->metronomeLayer.flags & kLayerSelected) != 0) {
        return &record->metronomeLayer;
    }
    return nullptr;
}

uint32_t DLCountSelectedLayers(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    uint32_t count = 0;
    const DLLayer* layers = LayersOf(record, &count);
    uint32_t selected = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) ++selected;
    }
    if (record != nullptr && InputLayerRecordingActive(0, 0) && (record->metronomeLayer.flags & kLayerSelected) != 0) {
        ++selected;
    }
    return selected;
}

void RedirectToSelectedLayer(uint16_t* id, int32_t track) {
    if (id == nullptr) return;
    const int32_t first = DLFirstSelectedLayerIndex(track);
    // An index of 0 or more proves that the record and its tables exist, which the unchecked
    // access below relies on. An id without a layer stays as it is, since DLLayerIsUnselected is
    // false for it.
    if (first < 0 || !DLLayerIsUnselected(*id, track)) return;
    *id = DLTrackRecord(track)->tables->layers[first].id;
}

bool NotesShareLayer(uint32_t a, uint32_t b) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return false;
    const DLNoteList& list = record->noteLists[0];
    // Note indexes refer to list 0 of the current track; both must be below its count before
    // either note is read.
    if (a >= list.count || b >= list.count) return false;
    return SharedLayerKey(list.notes[a]) == SharedLayerKey(list.notes[b]);
}

void DLLayerFreeEffects(DLLayer* layer) {
    if (layer == nullptr) return;
    for (LayerEffectList& list : layer->effectLists) {
        EffectListFree(&list.entries, &list.companions, &list.count, &list.capacity);
    }
}

void DLInitMetronomeLayer(DLLayer* layer, const DLLayer* templateLayer) {
    if (layer == nullptr) return;
    // Must come before the record is overwritten, or the pointers to its old lists would be lost.
    DLLayerFreeEffects(layer);
    if (templateLayer == nullptr) templateLayer = &PlaybackMetronomeLayer;
    if (templateLayer != layer) *layer = *templateLayer;
    // The template's lists belong to the template: this record starts with lists of its own.
    for (LayerEffectList& list : layer->effectLists) list = LayerEffectList{};
    layer->colour = MakeRGBColor(255, 255, 255);
    WideCopy(layer->name, kLayerNameUnits, u"Metronome");
    layer->id = kMetronomeLayerId;
    // Needs the emptied lists from the loop above. The sounds come from PlaybackMetronomeLayer
    // even when another template was given, and the effects list stays empty.
    CopyLayerEffectList(PlaybackMetronomeLayer.effectLists[0], &layer->effectLists[0]);
}

const DLLayer* MetronomeLayerSource(bool* timedRecording) {
    const bool timed = InputLayerTimedStop();
    if (timedRecording != nullptr) *timedRecording = timed;
    // Without a recording track this falls back to the current one, so *timedRecording can be true
    // while the current track's layer is returned.
    DLTrack* record = DLTrackRecord(timed && InputLayerTrack >= 0 ? InputLayerTrack : -1);
    return record != nullptr ? &record->metronomeLayer : nullptr;
}

void DLUpdateLayerSoloState() {
    uint32_t count = 0;
    const DLLayer* layers = LayersOf(DLTrackRecord(-1), &count);
    bool anySolo = false;
    uint32_t unmuted = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSolo) != 0) anySolo = true;
        if ((layers[i].flags & kLayerHidden) == 0) ++unmuted;
    }
    SomeLayerSolo = anySolo;
    // Three layers with two muted give unmuted == 1 and so true; a lone layer gives true even when
    // muted, and so does any solo, even on several layers.
    SingleAudibleLayer = count == 1 || anySolo || unmuted == 1;
}
