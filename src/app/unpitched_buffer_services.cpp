// The unpitched buffer's analysis services (see unpitched_buffer_services.h): thin adapters over the
// engine's frequency range, run preparation, sinusoid synthesis, window lengths, percussion classes and
// band measurement, rendering's pan gains and change mark, the undo store and the note images. Main thread.
#include "app/unpitched_buffer_services.h"

#include "document/tracks/track_table.h"
#include "document/tracks/track_change_mark.h"
#include "editor/notes/note_image_cache.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"
#include "document/tracks/unpitched_buffer_hooks.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/buffer_measurements.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/sinusoid_synthesis.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/fepping_state.h"
#include "document/tracks/pan_gains.h"

namespace {

// The set-up rewrites the run constants, window and band tables, frequency range and block road
// counter that a running fep's workers read: while the fepping task exists it changes nothing and
// answers false. Main thread, which is also where a fep starts.
bool PrepareAnalysis() {
    if (FeppingTaskExists.load() != 0) return false;
    DLTrackSetFrequencyRange(-1, 0);
    DLAnalysisStart(false, true);
    return true;
}

void AddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, float amp, float f,
                 float phase) {
    DLAddSinusoid(buf, pos, bufLen, len, rate, 0, amp, f, phase);
}

uint32_t WindowLength(float f) { return DLMeasureWindowLength(0, f); }

float LowestFrequency() { return DLLowestFrequency; }

bool PercussionClass(uint32_t index, uint32_t* id, uint32_t* bands) {
    if (index >= kMaxBandTableEntries || DLBandTable.entries[index].kind == 0) return false;
    *id = DLBandTable.entries[index].kind;
    *bands = static_cast<uint32_t>(DLBandTable.entries[index].binCount);
    return true;
}

void MeasureBand(float* const channels[3], uint32_t length, uint32_t frame, uint32_t firstFrame, float f,
                 float amplitudes[3], float phases[3]) {
    DLBufferAnalysisContext context{};
    for (uint32_t slot = 0; slot < 3; ++slot) context.channels[slot] = channels[slot];
    context.length = length;
    DLBufferMeasure out[kMaxChannelGroups];
    PercussionBandAnalysis(&context, frame, firstFrame, out, f);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = out[slot].amplitude;
        phases[slot] = out[slot].phase;
    }
}

float MeasurePartial(float* const channels[3], uint32_t length, uint32_t frame, const float* track,
                     uint32_t trackFirst, uint32_t trackFrames, uint8_t side, float amplitudes[3], float phases[3]) {
    DLBufferAnalysisContext context{};
    for (uint32_t slot = 0; slot < 3; ++slot) context.channels[slot] = channels[slot];
    context.length = length;
    DLBufferMeasure out[kMaxChannelGroups];
    const float refined = BufferPartialAnalysis(&context, frame, track, trackFirst, trackFrames, side, out);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        amplitudes[slot] = out[slot].amplitude;
        phases[slot] = out[slot].phase;
    }
    return refined;
}

void StoreUndoStep(UndoChangeSet* changes, uint32_t first, uint32_t last) {
    UndoChangeSet own{};
    UndoChangeSet* set = changes;
    if (set == nullptr) {
        UndoChangeSetFromSelection(&own, false, nullptr, 0);
        set = &own;
    }
    if (first <= last) UndoChangeSetAddRange(set, DLCurrentTrack, first, last);
    DLStoreUndoStep(set, 0, -1, 0, 0);
    if (changes == nullptr) UndoChangeSetFree(&own);
}

}  // namespace

void InstallUnpitchedBufferServices() {
    UnpitchedBufferHooks hooks = {};
    hooks.prepareAnalysis = PrepareAnalysis;
    hooks.addSinusoid = AddSinusoid;
    hooks.analysisWindowLength = WindowLength;
    hooks.lowestFrequency = LowestFrequency;
    hooks.percussionClass = PercussionClass;
    hooks.percussionBandFrequency = DLUnpitchedBandFrequency;
    hooks.measureBand = MeasureBand;
    hooks.measurePartial = MeasurePartial;
    hooks.storeUndoStep = StoreUndoStep;
    SetUnpitchedBufferHooks(hooks);
}
