// The installed analysis services of the unpitched buffer (see unpitched_buffer_hooks.h); a call while
// none is installed stops the program. Installed once at start-up on the main thread.
#include "document/tracks/unpitched_buffer_hooks.h"
#include "platform/required_hook.h"

namespace {

// Forwards the unpitched buffer's calls to analysis and undo services held in one table, so the
// buffer code does not depend on the engine behind them. The table starts empty and has to be
// installed before the first call. The two measuring wrappers also clear their output arrays
// before handing them on.
UnpitchedBufferHooks gHooks = {};

}  // namespace

// Replaces the whole table: entries left null in the new one are not filled from the old. The
// returned table lets a caller put the former services back.
UnpitchedBufferHooks SetUnpitchedBufferHooks(UnpitchedBufferHooks hooks) {
    const UnpitchedBufferHooks previous = gHooks;
    gHooks = hooks;
    return previous;
}

bool UnpitchedPrepareAnalysis() {
    // The entry is checked when called, so a missing service shows up at its first use and not at
    // installation.
    return RequiredHook(gHooks.prepareAnalysis, "UnpitchedBufferHooks.prepareAnalysis")();
}

void UnpitchedAddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                          float phase) {
    RequiredHook(gHooks.addSinusoid, "UnpitchedBufferHooks.addSinusoid")(buf, pos, bufLen, len, rate, amp, f, phase);
}

uint32_t UnpitchedAnalysisWindowLength(float f) {
    return RequiredHook(gHooks.analysisWindowLength, "UnpitchedBufferHooks.analysisWindowLength")(f);
}

float UnpitchedLowestFrequency() {
    return RequiredHook(gHooks.lowestFrequency, "UnpitchedBufferHooks.lowestFrequency")();
}

bool UnpitchedPercussionClass(uint32_t index, uint32_t* id, uint32_t* bands) {
    return RequiredHook(gHooks.percussionClass, "UnpitchedBufferHooks.percussionClass")(index, id, bands);
}

float UnpitchedPercussionBandFrequency(uint32_t id, uint32_t k) {
    return RequiredHook(gHooks.percussionBandFrequency, "UnpitchedBufferHooks.percussionBandFrequency")(id, k);
}

void UnpitchedMeasureBand(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                          float amplitudes[3], float phases[3]) {
    // UnpitchedUpdate's band writer passes uninitialised arrays, so a slot the service leaves
    // unfilled reads as silence.
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = 0.0f;
        phases[slot] = 0.0f;
    }
    RequiredHook(gHooks.measureBand, "UnpitchedBufferHooks.measureBand")(channels, length, frame, firstFrame, f,
                                                                         amplitudes, phases);
}

float UnpitchedMeasurePartial(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                              uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3],
                              float phases[3]) {
    // Cleared so that a candidate without a result has level 0 and cannot win.
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = 0.0f;
        phases[slot] = 0.0f;
    }
    return RequiredHook(gHooks.measurePartial, "UnpitchedBufferHooks.measurePartial")(
        channels, length, frame, track, trackFirst, trackFrames, side, amplitudes, phases);
}

void UnpitchedStoreUndoStep(UndoChangeSet* changes, uint32_t first, uint32_t last) {
    RequiredHook(gHooks.storeUndoStep, "UnpitchedBufferHooks.storeUndoStep")(changes, first, last);
}

