// Channel values of partial point layers (see layer_channel_values.h).
#include "engine/analysis/layer_channel_values.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_record.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/layer_merge.h"
#include "engine/analysis/partial_track_records.h"

namespace {

// Derives a pan from a point's layers and rewrites layer values in place from one channel or both.
// Index 0 of a layer's arrays is the left channel and index 1 the right, and the analysed channel
// count decides which work is done. Both rewriting passes share one walk over the frame lists and
// hand it a small function that changes a single layer.
bool TwoChannels() { return AnalysisChannelSlots >= 3; }

// Calls visit on every layer of every point the frame lists name in [firstFrame, endFrame).
template <typename Visit>
void ForEachListedLayer(DLBlockState* state, int32_t firstFrame, int32_t endFrame, Visit visit) {
    const DLFrameLists* lists = state->frameLists;
    if (lists == nullptr) return;
    const int64_t to = std::min<int64_t>(endFrame, lists->frames);
    for (int64_t f = std::max(0, firstFrame); f < to; ++f) {
        const uint32_t count = std::min(lists->counts[f], kMaxFrameListEntries);
        for (uint32_t e = 0; e < count; ++e) {
            DLPartialPoint* point = DLFrameListPoint(state, static_cast<uint32_t>(f), e);
            if (point == nullptr) continue;
            // Slots past activeLayers are visited too, so a visitor must cope with unused layers.
            for (DLPartialLayer& layer : point->layers) visit(layer);
        }
    }
}

}  // namespace

int16_t DLPointSumPan(const DLPartialPoint* point) {
    if (!TwoChannels()) return 0;
    if (point->activeLayers < 2) return DLLayerPan(point, 0);
    const uint32_t layers = std::min<uint32_t>(point->activeLayers, kPointLayers);
    float levels[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t c = 0; c < 2; ++c) {
        double re = 0.0;
        double im = 0.0;
        // Layers in opposite phase cancel: two of amplitude 1 at phases 0 and pi leave a level of
        // about 0, where adding the amplitudes would give 2.
        for (uint32_t u = 0; u < layers; ++u) {
            const DLPartialLayer& layer = point->layers[u];
            re += layer.amplitude[c] * std::cos(layer.phase[c]);
            im += layer.amplitude[c] * std::sin(layer.phase[c]);
        }
        levels[1 + c] = static_cast<float>(std::sqrt(re * re + im * im));
    }
    return static_cast<int16_t>(DLPanFromChannelLevels(levels));
}

void DLCopyLeftFrequencies(DLBlockState* state, int32_t firstFrame, int32_t endFrame) {
    if (!TwoChannels()) return;
    ForEachListedLayer(state, firstFrame, endFrame,
                       [](DLPartialLayer& layer) { layer.frequency[1] = layer.frequency[0]; });
}

void DLUnifyLayerChannels(DLBlockState* state, int32_t firstFrame, int32_t endFrame) {
    if (TwoChannels()) {
        ForEachListedLayer(state, firstFrame, endFrame, [](DLPartialLayer& layer) {
            const float weight = layer.amplitude[0] + layer.amplitude[1];
            // Two silent channels would make the mean divide by zero.
            if (!(weight > 0.0f)) return;
            // 440 Hz at amplitude 3 and 444 Hz at 1 give (1320 + 444) / 4 = 441 Hz. The right
            // frequency keeps its value, so a second run over the same frames would shift the left
            // one again, to 441.75 Hz.
            layer.frequency[0] =
                (layer.frequency[0] * layer.amplitude[0] + layer.frequency[1] * layer.amplitude[1]) / weight;
        });
        return;
    }
    ForEachListedLayer(state, firstFrame, endFrame, [](DLPartialLayer& layer) {
        layer.amplitude[1] = layer.amplitude[0];
        layer.phase[1] = layer.phase[0];
    });
}
