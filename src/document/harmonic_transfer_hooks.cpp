// The installed services of harmonic transfer (see harmonic_transfer_hooks.h); a call while none is
// installed stops the program. Installed once at start-up on the main thread.
#include "document/harmonic_transfer_hooks.h"
#include "platform/required_hook.h"

namespace {

// Keeps one table of function pointers and forwards calls to it. Each wrapper reads its pointer
// from gHooks at the moment of the call and passes it through RequiredHook before invoking it, so
// a newly installed table takes effect from the next call.
HarmonicTransferHooks gHooks = {};

}  // namespace

HarmonicTransferHooks SetHarmonicTransferHooks(HarmonicTransferHooks hooks) {
    // The whole table is replaced, not merged: a member left null in hooks becomes missing even if
    // it was installed before. Passing the returned table back restores the earlier services.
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

bool HarmonicTransferInUnpitchedEditMode() {
    return RequiredHook(gHooks.unpitchedEditMode, "HarmonicTransferHooks.unpitchedEditMode")();
}

void HarmonicTransferShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks) {
    RequiredHook(gHooks.shapeSpectrum, "HarmonicTransferHooks.shapeSpectrum")(spectrum, count, f0, envelope, peaks);
}

bool HarmonicTransferPhaseContinues(float f0, float f1, float p0, float p1, float a, float b, float dt) {
    return RequiredHook(gHooks.phaseContinues, "HarmonicTransferHooks.phaseContinues")(f0, f1, p0, p1, a, b, dt);
}

void HarmonicTransferFundamentalLimits(float* lowest, float* highest) {
    *lowest = 0.0f;
    *highest = 1e9f;
    // The wide range written above stands for any output the service leaves unset. Both pointers
    // must be non-null.
    RequiredHook(gHooks.fundamentalLimits, "HarmonicTransferHooks.fundamentalLimits")(lowest, highest);
}
