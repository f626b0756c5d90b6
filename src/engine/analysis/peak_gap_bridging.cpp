// Gap bridging (see peak_gap_bridging.h).
#include "engine/analysis/peak_gap_bridging.h"

#include "document/note_body_measurements.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/partial_match_score.h"

namespace {

float Score(const DLRunSettings& run, const DLSpectralPeak& a, const DLSpectralPeak& b) {
    return DLPartialMatchScore(run, a.pitch, b.pitch, a.frequency, b.frequency);
}

// Bridges the middle frame for one peak p of frame f, q looked for in the far frame.
void BridgeOne(DLBlockState* state, const DLSpectralPeak& p, int32_t farFrame, int32_t middleFrame) {
    uint32_t farCount = 0;
    const DLSpectralPeak* farPeaks = DLFramePeaks(state, farFrame, &farCount);
    const DLSpectralPeak* q = nullptr;
    float best = 0.0f;
    for (uint32_t i = 0; i < farCount; ++i) {
        if (!DLPansCompatible(&p, &farPeaks[i])) continue;
        const float value = Score(state->run, p, farPeaks[i]) * farPeaks[i].level;
        if (value > best) {
            best = value;
            q = &farPeaks[i];
        }
    }
    if (q == nullptr) return;

    DLSpectralPeak* middle = DLFramePeakRow(state, middleFrame);
    if (middle == nullptr) return;
    uint16_t& middleCount = state->peakCounts[middleFrame - static_cast<int32_t>(state->firstFrame)];
    DLSpectralPeak* r = nullptr;
    best = 0.0f;
    for (uint32_t i = 0; i < middleCount; ++i) {
        if (!DLPansCompatible(&p, &middle[i])) continue;
        const float s1 = Score(state->run, p, middle[i]);
        if (!(s1 > 0.0f)) continue;
        const float s2 = Score(state->run, *q, middle[i]);
        const float value = middle[i].level * (s1 < s2 ? s1 : s2);
        if (value > best) {
            best = value;
            r = &middle[i];
        }
    }
    if (r != nullptr) {
        if (p.level > r->level) r->level = p.level;
        return;
    }

    DLSpectralPeak bridge = p;
    bridge.pitch = (p.pitch * p.level + q->pitch * q->level) / (p.level + q->level);
    bridge.frequency = static_cast<float>(DLPitchToFrequency(bridge.pitch, 440.0));
    bridge.binFrequency = 0.0f;
    bridge.flags = 0;
    bridge.level = p.level;
    if (middleCount < kMaxFramePeaks) {
        middle[middleCount] = bridge;
        middleCount = static_cast<uint16_t>(middleCount + 1);
        return;
    }
    uint32_t weakest = 0;
    for (uint32_t i = 1; i < middleCount; ++i) {
        if (middle[i].level < middle[weakest].level) weakest = i;
    }
    if (middle[weakest].level < p.level) middle[weakest] = bridge;
}

void BridgeFrame(DLBlockState* state, int32_t f, int32_t d) {
    uint32_t count = 0;
    const DLSpectralPeak* peaks = DLFramePeaks(state, f, &count);
    for (uint32_t i = 0; i < count; ++i) BridgeOne(state, peaks[i], f - 2 * d, f - d);
}

}  // namespace

void DLBridgePeakGaps(DLBlockState* state, int32_t start, int32_t end) {
    for (int32_t f = end - 3; f >= start - 1; --f) BridgeFrame(state, f, -1);
    for (int32_t f = start + 1; f <= end - 1; ++f) BridgeFrame(state, f, 1);
}
