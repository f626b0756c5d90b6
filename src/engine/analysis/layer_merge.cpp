// Layer merging and picking (see layer_merge.h).
#include "engine/analysis/layer_merge.h"

#include <algorithm>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/harmonics/phase_continuity.h"
#include "engine/analysis/partial_track_records.h"

namespace {

// Moves energy between the layers of partial points: one function hands out a point's layers one
// at a time, the other finds a place for a layer's energy in a target point and blends it in
// there. The constant marks a channel of a newly opened layer that has received nothing yet, so
// that its first contribution is copied instead of blended.
constexpr float kNoPhase = -999999.0f;

uint32_t Channels() { return AnalysisChannelSlots >= 3 ? 2u : 1u; }

}  // namespace

uint8_t DLMergeLayer(DLPartialPoint* target, const DLPartialPoint* source, uint32_t k, const float amounts[2],
                     bool testOnly, float threshold) {
    if (k >= kPointLayers || DLLayerAmplitude(source, k) < threshold) return kNoMergeLayer;
    const DLPartialLayer& from = source->layers[k];
    const uint32_t channels = Channels();
    uint32_t chosen = kPointLayers;
    // The first layer that fits wins, even if a later one would continue the phase more closely.
    for (uint32_t u = 0; u < target->activeLayers && u < kPointLayers; ++u) {
        const DLPartialLayer& l = target->layers[u];
        bool fits = true;
        for (uint32_t c = 0; c < channels && fits; ++c) {
            fits = l.amplitude[c] < threshold &&
                   DLPhaseContinues(l.frequency[c], from.frequency[c], l.phase[c], from.phase[c], l.amplitude[c],
                                    amounts[c], 0.0f);
        }
        if (fits) {
            chosen = u;
            break;
        }
    }
    // Without a fit the index of the next free slot is activeLayers itself; a point with all three
    // in use refuses the merge.
    if (chosen == kPointLayers) chosen = target->activeLayers;
    if (chosen >= kPointLayers) return kNoMergeLayer;
    if (testOnly) return static_cast<uint8_t>(chosen);

    DLPartialLayer& to = target->layers[chosen];
    if (chosen == target->activeLayers) {
        // The slot may hold old values, so it is reset whole before it counts as active. Only a
        // point's first layer brings the source's pan with it.
        to = DLPartialLayer{{kNoPhase, kNoPhase}, {0.0f, 0.0f}, {0.0f, 0.0f}};
        if (chosen == 0) target->pan = source->pan;
        target->activeLayers = static_cast<uint8_t>(target->activeLayers + 1);
    }
    for (uint32_t c = 0; c < channels; ++c) {
        const float amount = std::max(0.0f, amounts[c]);
        if (to.phase[c] == kNoPhase) {
            to.phase[c] = from.phase[c];
            to.frequency[c] = from.frequency[c];
            to.amplitude[c] = amount;
            continue;
        }
        const float sum = to.amplitude[c] + amounts[c];
        // The target's share of the blend: amplitudes 3 and 1 give w = 0.75, so 200 Hz and 204 Hz
        // become 201 Hz. Two zero amplitudes fall back to an even split.
        const float w = sum != 0.0f ? to.amplitude[c] / sum : 0.5f;
        to.phase[c] = DLBlendPhase(to.phase[c], from.phase[c], w);
        to.frequency[c] = (1.0f - w) * from.frequency[c] + w * to.frequency[c];
        // Stored amplitudes are compressed, so they are expanded before adding and compressed
        // again.
        to.amplitude[c] = DLCompressAmplitude(DLExpandAmplitude(to.amplitude[c]) + DLExpandAmplitude(amount));
    }
    if (channels == 1) {
        to.phase[1] = to.phase[0];
        to.frequency[1] = to.frequency[0];
        to.amplitude[1] = to.amplitude[0];
    }
    return static_cast<uint8_t>(chosen);
}

// The caller keeps `taken` between calls. With amplitudes 5, 9 and 2 and level 4, successive calls
// return 0, 1, 2 and then -1; equal amplitudes go to the lower index.
int32_t DLPickLayer(const DLPartialPoint* point, uint8_t taken[3], float level) {
    int32_t above = -1;
    int32_t below = -1;
    for (uint32_t u = 0; u < point->activeLayers && u < kPointLayers; ++u) {
        if (taken[u] != 0) continue;
        const float a = DLLayerAmplitude(point, u);
        if (a >= level) {
            if (above < 0 || a < DLLayerAmplitude(point, static_cast<uint32_t>(above))) above = static_cast<int32_t>(u);
        } else if (below < 0 || a > DLLayerAmplitude(point, static_cast<uint32_t>(below))) {
            below = static_cast<int32_t>(u);
        }
    }
    const int32_t chosen = above >= 0 ? above : below;
    if (chosen >= 0) taken[chosen] = 1;
    return chosen;
}
