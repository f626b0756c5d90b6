// The installed services of harmonic transfer (see harmonic_transfer_hooks.h); a call while none is
// installed stops the program. Installed once at start-up on the main thread.
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "platform/required_hook.h"

namespace {

HarmonicTransferHooks gHooks = {};

}  // namespace

HarmonicTransferHooks SetHarmonicTransferHooks(HarmonicTransferHooks hooks) {
    const HarmonicTransferHooks previous = gHooks;
    gHooks = hooks;
    return previous;
}

bool HarmonicTransferRefreshDragSnapshot() {
    return RequiredHook(gHooks.refreshDragSnapshot, "HarmonicTransferHooks.refreshDragSnapshot")();
}

void HarmonicTransferUndoLastStep() {
    RequiredHook(gHooks.undoLastStep, "HarmonicTransferHooks.undoLastStep")();
}

void HarmonicTransferShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks) {
    RequiredHook(gHooks.shapeSpectrum, "HarmonicTransferHooks.shapeSpectrum")(spectrum, count, f0, envelope, peaks);
}
