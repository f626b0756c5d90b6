// Finding the note a group continues (see group_continuation.h).
#include "engine/analysis/group_continuation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/track_support.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

// Pans closer than this may belong to one source.
constexpr int32_t kPanSameSourceDistance = 28673;

struct Scratch {
    float trackLevels[kRecordHarmonics];
};

// The number of frames a stopped track may have been silent and still be continued.
int32_t AllowedGap(const DLRunSettings& run, const DLPartialTrack& track, float level, float recent, bool strong) {
    const DLPartialPoint& last = track.points[track.pointCount - 1];
    const bool shortGap = run.modeVoice != 0 && run.modeWide == 0 && (strong || last.fundamental <= 85.0f);
    int32_t a = static_cast<int32_t>(DLFramesForSeconds(shortGap ? 0.025 : 0.05));
    // A group less than 1.414 times as loud as the track's recent level lets a loud track bridge
    // longer gaps. With recent 200, a level of 250 is below 282.8 and adds two frames; a level of
    // 300 adds none.
    if (level < recent * 1.414214f) {
        if (recent > 128.0f) ++a;
        if (recent > 192.0f) ++a;
    }
    if (track.pointCount >= DLFramesForSeconds(0.05) && level > 768.0f) a = std::max(a, 2);
    return std::min<int32_t>(a, track.pointCount);
}

// Whether enough of the track's last points have a note amplitude of kEmptyLevel or more.
bool StoppedTrackUsable(const DLBlockState* state, const DLPartialTrack& track, std::span<const uint32_t> members) {
    const uint32_t need = DLFramesForSeconds(0.025);
    uint32_t found = 0;
    // Counts backwards and stops as soon as need is met. Silent points in between are passed over,
    // so the sounding ones need not be adjacent, and the amplitude is that of the whole track
    // group.
    for (int32_t i = track.pointCount - 1; i >= 0 && found < need; --i) {
        const float a = DLGroupAmplitudeAtFrame(state->tracks, members, track.startFrame + i, nullptr, false);
        if (a >= kEmptyLevel) ++found;
    }
    return found >= need;
}

// Compares the track group's harmonic levels at frame with those of g; lower is closer. Levels 300
// and 100 against 200 and 100 differ by 100 out of the larger sum 400, costing 0.375, and the
// sums' ratio 400/300 adds 2.0, in all 2.375. Identical series with some level still cost 1.5,
// from the ratio of 1.
float ShapeCost(DLBlockState* state, std::span<const uint32_t> members, int32_t frame, const DLHarmonicGroup& g,
                uint32_t harmonics) {
    Scratch s{};
    DLGroupAmplitudeAtFrame(state->tracks, members, frame, s.trackLevels, true);
    float trackSum = 0.0f;
    float groupSum = 0.0f;
    float difference = 0.0f;
    for (uint32_t h = 0; h < kRecordHarmonics; ++h) {
        const float gl = (h < harmonics && g.harmonics[h].frequency != 0.0f) ? g.harmonics[h].level : 0.0f;
        trackSum += s.trackLevels[h];
        groupSum += gl;
        difference += std::fabs(s.trackLevels[h] - gl);
    }
    const float larger = std::max(trackSum, groupSum);
    float cost = larger > 0.0f ? 1.5f * difference / larger : 0.0f;
    // A series without any level has no defined ratio; it counts as far apart as a 1:1000 pair.
    const float ratio = (trackSum > 0.0f && groupSum > 0.0f) ? std::max(trackSum / groupSum, groupSum / trackSum)
                                                              : 1000.0f;
    cost += 1.5f * ratio;
    return cost;
}

}  // namespace

float DLBackgroundLevelAt(DLBlockState* state, int32_t frame, float frequency, int32_t pan, uint32_t mask,
                          uint32_t flags) {
    return DLBandEnergyNear(state, frame, static_cast<uint32_t>(DLPanSide(pan)), mask, flags, frequency);
}

// Walks the tracks of g's kind and harmonic s. A final point at frame f that fits g's frequency
// ends the search at once as represented; otherwise points before f compete by a cost that adds up
// pitch distance, age, pan and the shape of the harmonics. The track stays -1 when nothing
// qualifies. The harmonic s counts from 1, and a passed of 0 excludes no group.
DLContinuation DLFindContinuation(DLBlockState* state, const DLHarmonicGroup& g, uint32_t s, int32_t f,
                                  const DLGroupTrackIndex& notes, int32_t passed, const std::vector<int32_t>* held) {
    const DLRunSettings& run = state->run;
    DLContinuation best{false, -1, -1, FLT_MAX};
    bool bestNextFinal = false;
    const uint32_t harmonics = DLKindHarmonicCount(g.kind);
    const float level = g.harmonics[s - 1].level;
    const double groupPitch = g.harmonics[0].pitch;
    const bool anyMode = run.modeWide != 0 || run.modeVoice != 0 || run.modeLow != 0 || run.modeGeneral != 0;
    const float wp = (run.modeWide != 0 || run.modeVoice != 0) ? 0.5f : 1.5f;
    const float wt = (run.modeWide != 0 || run.modeVoice != 0) ? 1.0f : 1.5f;

    for (uint32_t t = 0; t < state->trackCount; ++t) {
        const DLPartialTrack& track = state->tracks[t];
        if ((track.flags & kTrackClosed) != 0 || track.points == nullptr || track.kind != g.kind ||
            track.harmonicNumber != s || (passed != 0 && track.groupId == passed)) {
            continue;
        }
        const int32_t start = track.startFrame;
        if (start <= f && f < start + track.pointCount) {
            const DLPartialPoint& at = track.points[f - start];
            if ((at.flags & kPointFinal) != 0 && DLWithinPitchWindow(at.fundamental, g.frequency, 0.5f, -1.0f)) {
                best.represented = true;
                best.track = static_cast<int32_t>(t);
                return best;
            }
        }
        // Placed after the check above, so a held group can still be reported as represented but
        // cannot be continued.
        if (held != nullptr && std::find(held->begin(), held->end(), track.groupId) != held->end()) continue;
        if (start >= f || track.pointCount == 0) continue;
        const auto groupTracks = [&]() { return notes.Of(track.groupId); };
        // n counts the track's points before f, and gap below counts the empty frames between its
        // end and f. With start 10, f 15 and 3 points, n is 3 and gap is 2 (frames 13 and 14);
        // with 8 points, n is 5 and gap is 0.
        const int32_t n = std::min<int32_t>(f - start, track.pointCount);
        float recent = 0.0f;
        for (int32_t i = std::max(0, n - 3); i < n; ++i) recent = std::max(recent, track.points[i].layers[0].amplitude[0]);
        const bool strong = run.modeFewPeaks != 0 && level > 2.0f * recent;
        const int32_t gap = std::max(0, f - start - static_cast<int32_t>(track.pointCount));
        int32_t allowed = 0;
        if (gap >= 1) {
            if (!StoppedTrackUsable(state, track, groupTracks())) continue;
            allowed = AllowedGap(run, track, level, recent, strong);
            if (run.modeVoice != 0) {
                const DLPartialPoint& last = track.points[track.pointCount - 1];
                for (int32_t fr = start + track.pointCount; fr < f && allowed > 0; ++fr) {
                    if (DLBackgroundLevelAt(state, fr, last.layers[0].frequency[0], last.pan, 255, 64) > 250.0f) --allowed;
                }
            }
        } else if (strong) {
            allowed = std::min(allowed, 2);
        }
        if (gap > allowed) continue;

        // Reach left over after the gap allows continuing from before the last point. With allowed
        // 3, gap 1 and n 10, points 7, 8 and 9 are tried; with no reach left, just the last one.
        const int32_t back = std::max(0, std::min(allowed - gap, n - 1));
        const int32_t from = std::max(0, n - 1 - back);
        for (int32_t i = from; i <= n - 1; ++i) {
            const DLPartialPoint& p = track.points[i];
            const int32_t pf = start + i;
            if (pf < static_cast<int32_t>(state->firstFrame)) continue;
            const bool final = (p.flags & kPointFinal) != 0;
            if (!final && std::abs(static_cast<int32_t>(p.pan) - g.pan) >= kPanSameSourceDistance) continue;
            if (p.fundamental <= 0.0f) continue;
            const float d = static_cast<float>(std::fabs(DLFrequencyToPitch(p.fundamental, 440.0) - groupPitch));
            const float scale = p.fundamental > 500.0f ? 0.75f : 0.6666667f;
            float w = scale;
            // Widens the acceptance window but not scale, which divides the pitch distance in the
            // cost, so a far point is admitted without becoming cheaper.
            if (p.fundamental > 85.0f && (gap < 3 || strong) && anyMode) w = run.modeLow != 0 ? 1.5f : 3.0f;
            float floor = p.fundamental > 500.0f ? 0.0f : 1.0f;
            if (p.fundamental > 60.0f && DLBackgroundLevelAt(state, pf, p.fundamental, p.pan, 253, 0) == 0.0f) {
                floor = 4.0f;
            }
            float below = 0.0f;
            float above = 0.0f;
            DLSemitoneWindow(p.fundamental, w, floor, &below, &above);
            float lo = p.fundamental - below;
            float hi = p.fundamental + above;
            // Follows a moving pitch by stretching the window in its direction. Rising from 200 to
            // 204 Hz with gap 1 and above at 5, hi would go from 209 to 217 and is capped at
            // 216.5. Requiring i > from also keeps i - 1 a valid index.
            if (i > from && gap < 2 && p.fundamental >= 150.0f) {
                const float slope = gap == 0 ? 5.0f : 2.0f;
                const float previous = track.points[i - 1].fundamental;
                if (previous <= p.fundamental) {
                    hi = std::min(p.fundamental + 2.5f * above, hi + slope * (p.fundamental - previous));
                } else {
                    lo = std::max(p.fundamental - 2.5f * below, lo - slope * (previous - p.fundamental));
                }
            }
            if (g.frequency < lo || g.frequency > hi) continue;
            // With neither wide nor voice mode, a pitch distance of 0.5 at scale 0.6666667 costs
            // 1.125, and an age of 2 frames with 2 allowed adds 1.5. The divisor of at least 1
            // covers a running track, whose allowance is 0.
            float cost = (d / scale) * wp + wt * static_cast<float>(f - pf) / static_cast<float>(std::max(1, allowed));
            cost += 1.0f - static_cast<float>(DLPanCloseness(p.pan, g.pan));
            cost += ShapeCost(state, groupTracks(), pf, g, harmonics);
            bool nextFinal = false;
            if (i + 1 < static_cast<int32_t>(track.pointCount)) {
                const DLPartialPoint& next = track.points[i + 1];
                nextFinal = (next.flags & kPointFinal) != 0;
                // A following point that is not final gives way just when its strength, read here
                // as a cost, is above the new cost.
                if (!nextFinal && !(next.strength > cost)) continue;
            }
            // A point followed by a final one displaces a best that is not, even at a higher cost,
            // which then becomes the cost to beat. On equal costs the earlier find otherwise
            // stays.
            if (cost < best.cost || (nextFinal && !bestNextFinal && best.track >= 0)) {
                best.track = static_cast<int32_t>(t);
                best.point = i;
                best.cost = cost;
                bestNextFinal = nextFinal;
            }
        }
    }
    return best;
}
