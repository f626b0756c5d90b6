// The installed services of harmonic transfer and their defaults (see harmonic_transfer_hooks.h).
// Installed once at start-up on the main thread.
#include "document/harmonic_transfer_hooks.h"

namespace {

HarmonicTransferHooks gHooks = {};

}  // namespace

HarmonicTransferHooks SetHarmonicTransferHooks(HarmonicTransferHooks hooks) {
    const HarmonicTransferHooks previous = gHooks;
    gHooks = hooks;
    return previous;
}

bool HarmonicTransferRefreshDragSnapshot() {
    return gHooks.refreshDragSnapshot == nullptr || gHooks.refreshDragSnapshot();
}

void HarmonicTransferUndoLastStep() {
    if (gHooks.undoLastStep != nullptr) gHooks.undoLastStep();
}

bool HarmonicTransferInUnpitchedEditMode() {
    return gHooks.unpitchedEditMode != nullptr && gHooks.unpitchedEditMode();
}

void HarmonicTransferShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks) {
    if (gHooks.shapeSpectrum != nullptr) {
        gHooks.shapeSpectrum(spectrum, count, f0, envelope, peaks);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) envelope[i] = peaks[i] = spectrum[i];
}

bool HarmonicTransferPhaseContinues(float f0, float f1, float p0, float p1, float a, float b, float dt) {
    return gHooks.phaseContinues != nullptr && gHooks.phaseContinues(f0, f1, p0, p1, a, b, dt);
}

void HarmonicTransferFundamentalLimits(float* lowest, float* highest) {
    *lowest = 0.0f;
    *highest = 1e9f;
    if (gHooks.fundamentalLimits != nullptr) gHooks.fundamentalLimits(lowest, highest);
}
