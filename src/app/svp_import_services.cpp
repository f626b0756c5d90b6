// The shell's services of the vocal-synthesiser project import (see svp_import_services.h). Relies on
// the layer commands (app/commands/), document/analysis/input_layer_recording.h, storage/undo_change_set.h, the fepping options
// and state (engine/fepping_options.h, engine/fepping/fepping_state.h), the vocal preset
// (app/fepper/fepper_presets.h) and the fepping task (audio_io/fepping_task.h). Main thread.
#include "app/svp_import_services.h"

#include "app/commands/layer_colour.h"
#include "editor/layer_naming.h"
#include "document/analysis/input_layer_recording.h"
#include "app/fepper/fepper_presets.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "media/svp_import_hooks.h"
#include "storage/undo_change_set.h"

namespace {

bool LiveInputOrCaptureRuns() { return InputLayerRecordingActive(1, 0); }

void StoreCurrentTrackUndo() { DLStoreUndoStep(nullptr, 0, -1, 0, 0); }

int32_t CreateLayer(const char16_t* name, const RGBColor* colour) {
    const int32_t layer = LayerCreateNamed(name, false);
    if (layer >= 1 && colour != nullptr) DLSetLayerColour(static_cast<uint16_t>(layer), *colour, false);
    return layer;
}

void SetTargetLayer(int32_t layerId) { FepTargetLayer = static_cast<int16_t>(layerId); }

void RaiseContinue() { LayerFepFinished.store(1); }

void PrepareVocalImport(const char16_t* pitchGuidePath) {
    FepperPresetSvp(pitchGuidePath);
    FepOptionsTakeFirstNewNote();
}

bool OpenWaveFile(const char16_t* path, float startTime) { return DLOpenWaveFile(path, false, startTime); }

}  // namespace

void InstallSvpImportServices() {
    SvpImportHooks hooks{};
    hooks.recordingActive = LiveInputOrCaptureRuns;
    hooks.storeUndoStep = StoreCurrentTrackUndo;
    hooks.createLayer = CreateLayer;
    hooks.setTargetLayer = SetTargetLayer;
    hooks.raiseContinue = RaiseContinue;
    hooks.prepareVocalImport = PrepareVocalImport;
    hooks.openWaveFile = OpenWaveFile;
    SetSvpImportHooks(hooks);
}
