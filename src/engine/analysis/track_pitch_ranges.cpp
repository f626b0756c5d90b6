// Harmonic frequencies and pitch ranges of partial tracks (see track_pitch_ranges.h).
#include "engine/analysis/track_pitch_ranges.h"

#include <algorithm>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/track_support.h"

namespace {

// The range of value(point) over the points near the frame; false when none counts.
template <typename Value>
bool RangeNear(int32_t frame, const DLPartialTrack* track, DLTrackRange* range, Value value) {
    if (track->points == nullptr) return false;
    // Frames to each side: a time step of 0.02 s gives trunc(7.5 + 0.5) = 8.
    const int64_t reach = DLFramesForSeconds(kTrackRangeSeconds);
    // The frame may lie before or after the track. The clamps below then leave only the part of
    // the window that overlaps the points, or from > to, and the loop does not run. A track
    // starting at 100 with 50 points, asked at 140 with a reach of 15, is read from 25 to 49.
    const int64_t centre = static_cast<int64_t>(frame) - track->startFrame;
    const int64_t from = std::max<int64_t>(0, centre - reach);
    const int64_t to = std::min<int64_t>(track->pointCount - 1, centre + reach);
    float low = 0.0f;
    float high = 0.0f;
    bool found = false;
    for (int64_t i = from; i <= to; ++i) {
        // Written as a negated test so that a NaN is skipped along with zero and negative values.
        if (!(track->points[i].fundamental > 0.0f)) continue;
        const float f = value(track->points[i]);
        if (!(f > 0.0f)) continue;
        // The first value found replaces the starting 0, which would otherwise always win as the
        // minimum.
        low = found ? std::min(low, f) : f;
        high = found ? std::max(high, f) : f;
        found = true;
    }
    if (!found) return false;
    range->frequencyLow = low;
    range->frequencyHigh = high;
    range->pitchLow = DLFrequencyToPitchF(low);
    range->pitchHigh = DLFrequencyToPitchF(high);
    return true;
}

}  // namespace

float DLTrackHarmonicFrequency(const DLPartialTrack* track) {
    return DLTrackPointHarmonicFrequency(track, track->groupFundamental);
}

float DLTrackPointHarmonicFrequency(const DLPartialTrack* track, float fundamental) {
    return DLHarmonicFrequency(track->kind, track->harmonicNumber, track->inharmonicity, fundamental);
}

bool DLTrackPitchRange(int32_t frame, const DLPartialTrack* track, DLTrackRange* range) {
    // Each point's own fundamental is used here, not the group fundamental that
    // DLTrackHarmonicFrequency takes.
    return RangeNear(frame, track, range,
                     [track](const DLPartialPoint& p) { return DLTrackPointHarmonicFrequency(track, p.fundamental); });
}

bool DLTrackFundamentalPitchRange(int32_t frame, const DLPartialTrack* track, DLTrackRange* range) {
    return RangeNear(frame, track, range, [](const DLPartialPoint& p) { return p.fundamental; });
}
