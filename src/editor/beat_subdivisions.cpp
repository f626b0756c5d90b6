// The beat grid of one bar (see beat_subdivisions.h). Main thread.
#include "editor/beat_subdivisions.h"

#include <algorithm>

#include "document/track_table.h"

namespace {

// Kinds of grid point.
constexpr uint8_t kGridBeat = 1;
constexpr uint8_t kGridBarEnd = 0;
// Beats of a bar without a current track.
constexpr uint32_t kDefaultBeats = 4;

}  // namespace

uint32_t BuildBeatSubdivisions(BeatSubdivision* table) {
    const DLTrack* track = DLTrackRecord(-1);
    uint32_t beats = track != nullptr && track->timeSigNumerator > 0 ? track->timeSigNumerator : kDefaultBeats;
    beats = std::min(beats, kMaxBeatSubdivisions + 1);
    for (uint32_t k = 1; k < beats; ++k) {
        table[k - 1] = BeatSubdivision{static_cast<double>(k) / beats, kGridBeat};
    }
    table[beats - 1] = BeatSubdivision{1.0, kGridBarEnd};
    return beats - 1;
}
