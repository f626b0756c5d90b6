// The beat points of one bar (see bar_beat_points.h). Main thread.
#include "notation/bar_beat_points.h"

#include "document/tracks/track_table.h"

namespace {

constexpr uint8_t kGridBeat = 1;
constexpr uint8_t kGridSubdivision = 2;
constexpr uint8_t kGridBarEnd = 0;

// Subdivisions per beat chosen by the grid's density.
int32_t SubdivisionsForDensity(float density) {
    if (density > 11.999f) return 16;
    if (density > 5.999f) return 8;
    if (density > 2.999f) return 4;
    if (density > 1.499f) return 2;
    return 1;
}

}  // namespace

uint32_t BuildBarBeatPoints(BeatGridEntry* out, uint32_t capacity, int32_t subdivisionsPerBeat, float density) {
    if (out == nullptr || capacity == 0) return 0;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) track = DLTrackRecord(0);
    const uint32_t beats = track != nullptr ? track->timeSigNumerator : 0;
    uint32_t written = 0;
    const auto finish = [&]() {
        out[written] = BeatGridEntry{1.0, kGridBarEnd};
        return written;
    };
    if (beats == 0) return finish();
    int32_t n = subdivisionsPerBeat;
    uint32_t step = 1;
    if (subdivisionsPerBeat != -1) {
        if (subdivisionsPerBeat < 1) return finish();
    } else {
        const bool odd = (beats % 2) != 0;
        if ((odd && density <= 0.125f) || (!odd && density <= 0.0625f)) return finish();
        step = density > 0.125f ? 1 : 2;
        n = SubdivisionsForDensity(density);
    }
    const bool compound = beats >= 6 && beats % 3 == 0;
    for (uint32_t i = 0; i < beats; i += step) {
        if (i != 0) {
            if (written + 1 >= capacity) return finish();
            const uint8_t kind = (!compound || i % 3 == 0) ? kGridBeat : kGridSubdivision;
            out[written++] = BeatGridEntry{static_cast<double>(i) / beats, kind};
        }
        for (int32_t j = 1; j < n; ++j) {
            if (written + 1 >= capacity) return finish();
            out[written++] = BeatGridEntry{(i + static_cast<double>(j) / n) / beats, kGridSubdivision};
        }
    }
    return finish();
}
