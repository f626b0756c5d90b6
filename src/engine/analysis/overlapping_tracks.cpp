// Overlapping higher tracks in a frame's list (see overlapping_tracks.h).
#include "engine/analysis/overlapping_tracks.h"

#include <algorithm>

#include "engine/analysis/partial_match_score.h"
#include "engine/analysis/track_pitch_ranges.h"

namespace {

// The overlap value of two ranges with the margin (semitones).
float OverlapValue(const DLRunSettings& run, const DLTrackRange& own, const DLTrackRange& other, float margin) {
    const float ownLow = own.pitchLow - margin;
    const float ownHigh = own.pitchHigh + margin;
    // Edges that just touch still count as meeting; only a strict gap gives 0, which sends the
    // caller on to the next entry.
    if (other.pitchLow > ownHigh || other.pitchHigh < ownLow) return 0.0f;
    const bool otherInside = other.pitchLow >= ownLow && other.pitchHigh <= ownHigh;
    const bool ownInside = own.pitchLow >= other.pitchLow && own.pitchHigh <= other.pitchHigh;
    if (otherInside || ownInside) return 1.0f;
    // Comparing the sums of the edges compares the midpoints without halving them. Equal midpoints
    // take the lower branch below.
    const bool otherHigher = other.pitchLow + other.pitchHigh > own.pitchLow + own.pitchHigh;
    if (otherHigher) {
        return DLPartialMatchScoreScaled(run, own.pitchHigh, own.frequencyHigh, other.pitchLow, other.frequencyLow, margin);
    }
    return DLPartialMatchScoreScaled(run, own.pitchLow, own.frequencyLow, other.pitchHigh, other.frequencyHigh, margin);
}

}  // namespace

void DLGroupRunEnd(uint32_t* position, const DLPartialTrack* tracks, const DLFrameListEntry* list, uint32_t count) {
    // A position at or past the end is left as it is, so an empty list is never read.
    if (*position >= count) return;
    const int32_t group = tracks[list[*position].track].groupId;
    while (*position + 1 < count && tracks[list[*position + 1].track].groupId == group) ++*position;
}

bool DLFindOverlappingHigherTrack(const DLRunSettings& run, const DLPartialTrack* tracks, const DLFrameListEntry* list,
                                  uint32_t count, int32_t frame, const DLPartialTrack* track, uint32_t* position,
                                  float* value) {
    DLTrackRange own{};
    if (!DLTrackPitchRange(frame, track, &own)) return false;
    const float meanPitch = (own.pitchLow + own.pitchHigh) * 0.5f;
    // The margin shrinks as the pitch rises: at a mean pitch of 60 it is (45 - 30) / 1.1 x 0.75 +
    // 1.5, about 11.7 semitones, and from 90 up it stays at 1.5.
    const float margin = std::max(0.0f, (45.0f - meanPitch / 2.0f) / 1.1f) * 0.75f + 1.5f;
    for (uint32_t p = *position + 1; p < count; ++p) {
        const DLPartialTrack& other = tracks[list[p].track];
        if (other.groupId == track->groupId) {
            // Leaves p on the last entry of the run, so the loop's own step lands on the first
            // entry of the next group.
            DLGroupRunEnd(&p, tracks, list, count);
            continue;
        }
        if ((other.flags & kTrackClosed) != 0 || other.harmonicNumber > track->harmonicNumber) continue;
        // Written as negated tests so that a fundamental that is not a number is passed over as
        // well.
        if (!(other.groupFundamental > track->groupFundamental) ||
            !(other.groupFundamental < track->groupFundamental * kHigherTrackFundamentalLimit)) {
            continue;
        }
        DLTrackRange range{};
        if (!DLTrackPitchRange(frame, &other, &range)) continue;
        const float v = OverlapValue(run, own, range, margin);
        if (!(v > 0.0f)) continue;
        *position = p;
        *value = v;
        return true;
    }
    return false;
}
