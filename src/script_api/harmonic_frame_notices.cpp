// Frame edits passed from a Harmonic to its Layers' LayerSlice registries (see
// harmonic_frame_notices.h). Relies on the registry walks of script_api/script_registry.h. Main thread,
// interpreter lock held.
#include "script_api/harmonic_frame_notices.h"

#include <vector>

#include "script_api/script_registry.h"

namespace {

// New references to the live Layers of the harmonic: the walks below may release objects.
std::vector<LayerObject*> LiveLayers(const HarmonicObject* harmonic) {
    std::vector<LayerObject*> layers;
    if (harmonic->layers == nullptr) return layers;
    for (const auto& entry : *harmonic->layers) {
        PyObject* object = ScriptWeakTarget(entry.second);
        if (object == nullptr || !PyObject_TypeCheck(object, &LayerType)) continue;
        Py_INCREF(object);
        layers.push_back(reinterpret_cast<LayerObject*>(object));
    }
    return layers;
}

}  // namespace

void HarmonicFollowInsertDelete(HarmonicObject* harmonic, int32_t position, int32_t count) {
    if (harmonic == nullptr || count == 0) return;
    for (LayerObject* layer : LiveLayers(harmonic)) {
        ScriptRegistryShift(layer->slices, layer->sliceGroups, position, count);
        Py_DECREF(layer);
    }
}

void HarmonicFollowMove(HarmonicObject* harmonic, int32_t from, int32_t to, int32_t count) {
    if (harmonic == nullptr || from == to || count < 1) return;
    for (LayerObject* layer : LiveLayers(harmonic)) {
        ScriptRegistryMove(layer->slices, layer->sliceGroups, from, to, count);
        Py_DECREF(layer);
    }
}
