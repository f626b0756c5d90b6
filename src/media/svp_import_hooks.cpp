// The import services' hook table (see svp_import_hooks.h): one installed set; a call while its member
// is null stops the program. Main thread.
#include "media/svp_import_hooks.h"
#include "platform/required_hook.h"

namespace {

// Starts with every member null and is replaced as a whole, so a caller that wants to change one
// service must pass the others again. Each SvpImport* call reads its member at the moment of the
// call, so a new set takes effect with the next call.
SvpImportHooks installed{};

}  // namespace

SvpImportHooks SetSvpImportHooks(SvpImportHooks hooks) {
    // The old set is copied out before it is overwritten; a caller restores it by passing the
    // returned value to a second call.
    const SvpImportHooks previous = installed;
    installed = hooks;
    return previous;
}

bool SvpImportRecordingActive() { return RequiredHook(installed.recordingActive, "SvpImportHooks.recordingActive")(); }

void SvpImportStoreUndoStep() {
    RequiredHook(installed.storeUndoStep, "SvpImportHooks.storeUndoStep")();
}

int32_t SvpImportCreateLayer(const char16_t* name, const RGBColor* colour) {
    return RequiredHook(installed.createLayer, "SvpImportHooks.createLayer")(name, colour);
}

void SvpImportSetTargetLayer(int32_t layerId) {
    RequiredHook(installed.setTargetLayer, "SvpImportHooks.setTargetLayer")(layerId);
}

void SvpImportRaiseContinue() {
    RequiredHook(installed.raiseContinue, "SvpImportHooks.raiseContinue")();
}

void SvpImportPrepareVocalImport(const char16_t* pitchGuidePath) {
    RequiredHook(installed.prepareVocalImport, "SvpImportHooks.prepareVocalImport")(pitchGuidePath);
}

bool SvpImportOpenWaveFile(const char16_t* path, float startTime) {
    return RequiredHook(installed.openWaveFile, "SvpImportHooks.openWaveFile")(path, startTime);
}
