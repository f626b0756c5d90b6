// The import services' hook table (see svp_import_hooks.h): one installed set, each call falling back to
// its default while its member is null. Main thread.
#include "media/svp_import_hooks.h"

namespace {

SvpImportHooks installed{};

}  // namespace

SvpImportHooks SetSvpImportHooks(SvpImportHooks hooks) {
    const SvpImportHooks previous = installed;
    installed = hooks;
    return previous;
}

bool SvpImportRecordingActive() { return installed.recordingActive != nullptr && installed.recordingActive(); }

void SvpImportStoreUndoStep() {
    if (installed.storeUndoStep != nullptr) installed.storeUndoStep();
}

void SvpImportRebuildSidePanels() {
    if (installed.rebuildSidePanels != nullptr) installed.rebuildSidePanels();
}

void SvpImportSetTargetLayer(int32_t layerId) {
    if (installed.setTargetLayer != nullptr) installed.setTargetLayer(layerId);
}

void SvpImportRaiseContinue() {
    if (installed.raiseContinue != nullptr) installed.raiseContinue();
}

void SvpImportPrepareVocalImport(const char16_t* pitchGuidePath) {
    if (installed.prepareVocalImport != nullptr) installed.prepareVocalImport(pitchGuidePath);
}

bool SvpImportOpenWaveFile(const char16_t* path, float startTime) {
    return installed.openWaveFile != nullptr && installed.openWaveFile(path, startTime);
}
