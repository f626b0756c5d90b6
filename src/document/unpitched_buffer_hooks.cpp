// The installed analysis services of the unpitched buffer and their defaults (see
// unpitched_buffer_hooks.h). Installed once at start-up on the main thread.
#include "document/unpitched_buffer_hooks.h"

namespace {

// Zero-initialised, so each member is null until a table is installed. The wrappers below test
// their own member before calling it, so a partly filled table works and a null member gives that
// wrapper's fallback.
UnpitchedBufferHooks gHooks = {};

}  // namespace

UnpitchedBufferHooks SetUnpitchedBufferHooks(UnpitchedBufferHooks hooks) {
    const UnpitchedBufferHooks previous = gHooks;
    // The table is replaced whole, not merged: a member left null in hooks drops the service
    // installed before. Passing the returned copy back in restores the earlier set.
    gHooks = hooks;
    return previous;
}

void UnpitchedPrepareAnalysis() {
    if (gHooks.prepareAnalysis != nullptr) gHooks.prepareAnalysis();
}

void UnpitchedAddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                          float phase) {
    if (gHooks.addSinusoid != nullptr) gHooks.addSinusoid(buf, pos, bufLen, len, rate, amp, f, phase);
}

void UnpitchedPanGains(float out[2], int32_t pan) {
    if (gHooks.panGains != nullptr) {
        gHooks.panGains(out, pan);
        return;
    }
    // Without a service both sides get unity gain, whatever pan is.
    out[0] = 1.0f;
    out[1] = 1.0f;
}

uint32_t UnpitchedAnalysisWindowLength(float f) {
    // The fallback is 0 samples, so callers that divide by the length must allow for zero.
    return gHooks.analysisWindowLength != nullptr ? gHooks.analysisWindowLength(f) : 0;
}

float UnpitchedLowestFrequency() { return gHooks.lowestFrequency != nullptr ? gHooks.lowestFrequency() : 21.0f; }

bool UnpitchedPercussionClass(uint32_t index, uint32_t* id, uint32_t* bands) {
    // With no service this gives the same false as an index past the table's end, so a loop from
    // index 0 stops at once; id and bands are then left unwritten.
    return gHooks.percussionClass != nullptr && gHooks.percussionClass(index, id, bands);
}

float UnpitchedPercussionBandFrequency(uint32_t id, uint32_t k) {
    return gHooks.percussionBandFrequency != nullptr ? gHooks.percussionBandFrequency(id, k) : 0.0f;
}

void UnpitchedMeasureBand(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                          float amplitudes[3], float phases[3]) {
    // Cleared before the service is looked up, so the caller reads zeros and not stale values when
    // none is installed.
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = 0.0f;
        phases[slot] = 0.0f;
    }
    if (gHooks.measureBand != nullptr) gHooks.measureBand(channels, length, frame, firstFrame, f, amplitudes, phases);
}

float UnpitchedMeasurePartial(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                              uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3],
                              float phases[3]) {
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = 0.0f;
        phases[slot] = 0.0f;
    }
    // The outputs are already zero here, and 0 Hz goes with them.
    if (gHooks.measurePartial == nullptr) return 0.0f;
    return gHooks.measurePartial(channels, length, frame, track, trackFirst, trackFrames, side, amplitudes, phases);
}

void UnpitchedStoreUndoStep(UndoChangeSet* changes, uint32_t first, uint32_t last) {
    if (gHooks.storeUndoStep != nullptr) gHooks.storeUndoStep(changes, first, last);
}

void UnpitchedTransferFinished() {
    if (gHooks.transferFinished != nullptr) gHooks.transferFinished();
}
