// The application's two metronome layers (see metronome_layers.h). Main thread.
#include "document/metronome_layers.h"

#include "document/effects/effect_list.h"

DLLayer PlaybackMetronomeLayer = {};
DLLayer RecordingMetronomeLayer = {};

DLLayer* MetronomeLayer(int32_t which) {
    if (which == 0) return &PlaybackMetronomeLayer;
    return which == 1 ? &RecordingMetronomeLayer : nullptr;
}

void ClearMetronomeLayers() {
    for (DLLayer* layer : {&PlaybackMetronomeLayer, &RecordingMetronomeLayer}) {
        for (LayerEffectList& list : layer->effectLists) {
            // The lists must be freed before the record is reset: the reset overwrites their
            // pointers and counts, after which the entries could no longer be reached. Both layers
            // stay usable as empty records.
            EffectListFree(&list.entries, &list.companions, &list.count, &list.capacity);
        }
        *layer = DLLayer{};
    }
}
