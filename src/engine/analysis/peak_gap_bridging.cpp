// Gap bridging (see peak_gap_bridging.h).
#include "engine/analysis/peak_gap_bridging.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "document/notes/note_body_measurements.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/partial_match_score.h"

namespace {

// Pitches further apart than this (semitones) never match above the score's split frequency; the
// margin over one semitone covers the rounding of the pitch difference.
constexpr float kMatchReach = 1.0625f;

float Score(const DLRunSettings& run, const DLSpectralPeak& a, const DLSpectralPeak& b) {
    return DLPartialMatchScore(run, a.pitch, b.pitch, a.frequency, b.frequency);
}

// The peaks of one frame's list ordered by pitch, so that the peaks a peak can match are found without
// scoring the whole list. Peaks whose pitch is not a number are kept apart and always looked at.
class PitchIndex {
public:
    void Build(const DLSpectralPeak* peaks, uint32_t count) {
        sorted_.clear();
        unordered_.clear();
        for (uint32_t i = 0; i < count; ++i) Insert(peaks[i].pitch, i);
    }

    void Insert(float pitch, uint32_t index) {
        if (std::isnan(pitch)) {
            unordered_.push_back(index);
            return;
        }
        const Entry entry{pitch, index};
        sorted_.insert(std::upper_bound(sorted_.begin(), sorted_.end(), entry, Before), entry);
    }

    void Remove(float pitch, uint32_t index) {
        if (std::isnan(pitch)) {
            unordered_.erase(std::find(unordered_.begin(), unordered_.end(), index));
            return;
        }
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(), Entry{pitch, 0}, Before);
        while (at != sorted_.end() && at->index != index) ++at;
        if (at != sorted_.end()) sorted_.erase(at);
    }

    // The list indexes, ascending, of the peaks whose pitch lies within kMatchReach of pitch (pitch
    // itself a number), and of those without a pitch.
    void Near(float pitch, std::vector<uint32_t>* out) const {
        out->assign(unordered_.begin(), unordered_.end());
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(), Entry{pitch - kMatchReach, 0}, Before);
        for (; at != sorted_.end() && at->pitch <= pitch + kMatchReach; ++at) out->push_back(at->index);
        std::sort(out->begin(), out->end());
    }

private:
    struct Entry {
        float pitch;
        uint32_t index;
    };
    static bool Before(const Entry& a, const Entry& b) { return a.pitch < b.pitch; }

    std::vector<Entry> sorted_;
    std::vector<uint32_t> unordered_;
};

// A worker thread's indexes and candidate lists, kept from frame to frame.
struct BridgeScratch {
    PitchIndex far;
    PitchIndex middle;
    std::vector<uint32_t> farNear;
    std::vector<uint32_t> middleNear;
};

thread_local BridgeScratch scratch;

// Whether the score of p against any peak is above 0 only for pitches within a semitone: true where
// the score goes by pitch and frequency distance alone (two peaks at p's frequency two semitones apart
// score 0), false where a small frequency distance also matches (low frequencies) and for a pitch that
// is not a number.
bool MatchesByPitch(const DLRunSettings& run, const DLSpectralPeak& p) {
    if (std::isnan(p.pitch)) return false;
    return DLPartialMatchScore(run, 0.0f, 2.0f, p.frequency, p.frequency) == 0.0f;
}

// Bridges the middle frame for one peak p of frame f, q looked for in the far frame. The peaks looked
// at are the whole lists, or (byPitch) the ones the indexes give, in list order either way: the others
// score 0, so the best found is the same.
void BridgeOne(DLBlockState* state, const DLSpectralPeak& p, int32_t farFrame, int32_t middleFrame) {
    const bool byPitch = MatchesByPitch(state->run, p);
    uint32_t farCount = 0;
    const DLSpectralPeak* farPeaks = DLFramePeaks(state, farFrame, &farCount);
    if (byPitch) scratch.far.Near(p.pitch, &scratch.farNear);
    const uint32_t farLooks = byPitch ? static_cast<uint32_t>(scratch.farNear.size()) : farCount;
    const DLSpectralPeak* q = nullptr;
    float best = 0.0f;
    for (uint32_t k = 0; k < farLooks; ++k) {
        const uint32_t i = byPitch ? scratch.farNear[k] : k;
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
    if (byPitch) scratch.middle.Near(p.pitch, &scratch.middleNear);
    const uint32_t middleLooks = byPitch ? static_cast<uint32_t>(scratch.middleNear.size()) : middleCount;
    DLSpectralPeak* r = nullptr;
    best = 0.0f;
    for (uint32_t k = 0; k < middleLooks; ++k) {
        const uint32_t i = byPitch ? scratch.middleNear[k] : k;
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
    bridge.score = 0.0f;
    bridge.flags = 0;
    bridge.level = p.level;
    if (middleCount < kMaxFramePeaks) {
        middle[middleCount] = bridge;
        scratch.middle.Insert(bridge.pitch, middleCount);
        middleCount = static_cast<uint16_t>(middleCount + 1);
        return;
    }
    uint32_t weakest = 0;
    for (uint32_t i = 1; i < middleCount; ++i) {
        if (middle[i].level < middle[weakest].level) weakest = i;
    }
    if (middle[weakest].level < p.level) {
        scratch.middle.Remove(middle[weakest].pitch, weakest);
        middle[weakest] = bridge;
        scratch.middle.Insert(bridge.pitch, weakest);
    }
}

void BridgeFrame(DLBlockState* state, int32_t f, int32_t d) {
    uint32_t count = 0;
    const DLSpectralPeak* peaks = DLFramePeaks(state, f, &count);
    if (count == 0) return;
    // The far frame's list does not change while frame f is bridged; the middle one's index follows
    // each peak added to it.
    uint32_t farCount = 0;
    const DLSpectralPeak* farPeaks = DLFramePeaks(state, f - 2 * d, &farCount);
    scratch.far.Build(farPeaks, farCount);
    uint32_t middleCount = 0;
    const DLSpectralPeak* middle = DLFramePeaks(state, f - d, &middleCount);
    scratch.middle.Build(middle, middleCount);
    for (uint32_t i = 0; i < count; ++i) BridgeOne(state, peaks[i], f - 2 * d, f - d);
}

}  // namespace

void DLBridgePeakGaps(DLBlockState* state, int32_t start, int32_t end) {
    for (int32_t f = end - 3; f >= start - 1; --f) BridgeFrame(state, f, -1);
    for (int32_t f = start + 1; f <= end - 1; ++f) BridgeFrame(state, f, 1);
}
