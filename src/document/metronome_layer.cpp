// The application's metronome state (see metronome_layer.h).
#include "document/metronome_layer.h"

#include "platform/required_hook.h"
#include "document/tracks/layer_operations.h"

namespace {

LayerEffectListCopyHook InstalledCopyHook = nullptr;
// The layer's recording-sounds list.
constexpr uint32_t kRecordingSounds = 0;

}  // namespace

LayerEffectListCopyHook SetLayerEffectListCopyHook(LayerEffectListCopyHook hook) {
    const LayerEffectListCopyHook previous = InstalledCopyHook;
    InstalledCopyHook = hook;
    return previous;
}

void CopyLayerEffectList(const LayerEffectList& source, LayerEffectList* destination) {
    if (destination == nullptr || source.count == 0) return;
    // The hook is looked up only once there is something to copy, so an empty source or a null
    // destination returns quietly even when no hook is installed.
    RequiredHook(InstalledCopyHook, "LayerEffectListCopyHook")(&source, destination);
}

void DLApplyMetronomeLayer() {
    bool timed = false;
    const DLLayer* source = MetronomeLayerSource(&timed);
    if (source == nullptr) return;
    DLLayer& destination = timed ? RecordingMetronomeLayer : PlaybackMetronomeLayer;
    // With source and destination the same layer, the free below would destroy the lists about to
    // be copied.
    if (&destination == source) return;
    DLLayerFreeEffects(&destination);
    destination = *source;
    // The assignment also brought over the source's list records. They are blanked here without
    // being freed, because the entries still belong to the source; the copy below then fills an
    // empty list.
    for (LayerEffectList& list : destination.effectLists) list = LayerEffectList{};
    CopyLayerEffectList(source->effectLists[kRecordingSounds], &destination.effectLists[kRecordingSounds]);
}
