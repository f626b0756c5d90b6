// Spike limiting of high harmonics (see high_harmonic_spikes.h).
#include "engine/analysis/high_harmonic_spikes.h"

#include <algorithm>
#include <vector>

#include "engine/analysis/track_pitch_ranges.h"
#include "engine/analysis/track_support.h"

namespace {

// The mean of values[j - 1 .. j + 1] over the indexes inside [lo, hi].
float ThreePointMean(const std::vector<float>& values, int64_t j, int64_t lo, int64_t hi) {
    float sum = 0.0f;
    int count = 0;
    // The window shrinks at the side's borders: at j equal to hi only j - 1 and j are averaged.
    // The caller keeps j inside [lo, hi], so count is at least 1 and the division holds.
    for (int64_t k = std::max(lo, j - 1); k <= std::min(hi, j + 1); ++k) {
        sum += values[static_cast<size_t>(k)];
        ++count;
    }
    return sum / static_cast<float>(count);
}

// The highest 3-point mean at the positions [from, to], the means kept inside [lo, hi] (one side of
// the point judged, so the point itself never counts); false when no position lies inside.
bool HighestMean(const std::vector<float>& values, int64_t from, int64_t to, int64_t lo, int64_t hi, float* mean) {
    lo = std::max<int64_t>(0, lo);
    hi = std::min<int64_t>(static_cast<int64_t>(values.size()) - 1, hi);
    // Near a track's start the span can fall wholly outside: with i = 3 and a gap of 5, to is -2
    // while from is raised to 0, so there is no mean on that side.
    from = std::max(lo, from);
    to = std::min(hi, to);
    if (from > to) return false;
    float best = ThreePointMean(values, from, lo, hi);
    for (int64_t j = from + 1; j <= to; ++j) best = std::max(best, ThreePointMean(values, j, lo, hi));
    *mean = best;
    return true;
}

}  // namespace

void DLLimitHighHarmonicSpikes(const DLBlockState* state, DLPartialTrack* tracks, uint32_t count) {
    std::vector<float> values;
    for (uint32_t t = 0; t < count; ++t) {
        DLPartialTrack& track = tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.kind != 1 || track.points == nullptr) continue;
        if (track.harmonicNumber <= kSpikeHarmonicAbove) continue;
        // The negated comparison also passes over a track whose frequency is not a number.
        if (!(DLTrackHarmonicFrequency(&track) >= kSpikeLowestFrequency)) continue;
        const bool low = track.groupFundamental <= kSpikeLowFundamental;
        const int64_t reach = DLFramesForSeconds(low ? 0.1 : 0.07);
        const int64_t gap = DLFramesForSeconds(low ? 0.05 : 0.025);
        // Block frames become point indexes of this track: one starting at frame 90 in a block
        // starting at 100 is judged from point 10, one starting later from point 0. A track wholly
        // outside the block gives first >= end and stays as it is.
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(state->firstFrame) - track.startFrame);
        const int64_t end = std::min<int64_t>(
            track.pointCount, static_cast<int64_t>(state->firstFrame) + state->tableFrames - track.startFrame);
        values.resize(track.pointCount);
        for (uint32_t u = 0; u < 3; ++u) {
            for (uint32_t c = 0; c < 2; ++c) {
                // All points are copied, also those outside the block, so that points at the
                // block's edges still find neighbours. Reading the copy keeps a cap just written
                // from lowering the means of the points after it.
                for (uint32_t i = 0; i < track.pointCount; ++i) values[i] = track.points[i].layers[u].amplitude[c];
                for (int64_t i = first; i < end; ++i) {
                    float before = 0.0f;
                    float after = 0.0f;
                    const bool hasBefore = HighestMean(values, i - reach, i - gap, 0, i - 1, &before);
                    const bool hasAfter = HighestMean(values, i + gap, i + reach, i + 1, track.pointCount - 1, &after);
                    // Without this test both means would still be 0 and the point would be
                    // silenced.
                    if (!hasBefore && !hasAfter) continue;
                    float& amplitude = track.points[i].layers[u].amplitude[c];
                    // The larger side decides, so a level that starts or stops here is kept: with
                    // 10 before and 40 after, an amplitude of 90 becomes 40, not 10.
                    amplitude = std::min(amplitude, std::max(before, after));
                }
            }
        }
    }
}
