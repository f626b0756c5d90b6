// Layers of a track (see layer_operations.h).
#include "recognition/layer_operations.h"

#include "document/note_visibility.h"
#include "document/track_table.h"
#include "platform/wide_string.h"
#include "render/effects/effect_list.h"

bool DLAnyLayerSolo(int32_t track) {
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr || record->tables == nullptr) return false;
    for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) {
        if ((record->tables->layers[i].flags & kLayerSolo) != 0) return true;
    }
    return false;
}

void DLLayerFreeEffects(DLLayer* layer) {
    if (layer == nullptr) return;
    for (LayerEffectList& list : layer->effectLists) {
        EffectListFree(&list.entries, &list.companions, &list.count, &list.capacity);
    }
}

void DLInitMetronomeLayer(DLLayer* layer, const DLLayer* templateLayer) {
    if (layer == nullptr) return;
    DLLayerFreeEffects(layer);
    *layer = templateLayer != nullptr ? *templateLayer : DLLayer{};
    WideCopy(layer->name, kLayerNameUnits, u"Metronome");
    layer->id = kMetronomeLayerId;
}

void DLUpdateLayerSoloState() { SomeLayerSolo = DLAnyLayerSolo(-1); }
