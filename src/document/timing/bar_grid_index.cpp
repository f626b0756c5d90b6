// Grid positions of a time inside a bar (see bar_grid_index.h). Main thread.
#include "document/timing/bar_grid_index.h"

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"

namespace {

uint32_t IndexInTrackBar(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time, double bias) {
    const DLTrack* track = DLTrackRecord(-1);
    // The bar is checked against the count first, because the table can still hold times of
    // dropped bar lines beyond it.
    if (track == nullptr || bar >= track->barCount) return n;
    const float start = DLBarStart(bar, -1);
    return BarGridIndexAt(start, DLBarLineTime(bar, -1) - start, table, n, time, bias);
}

}  // namespace

uint32_t BarGridIndexAt(float barStart, float barLength, const BeatGridEntry* table, uint32_t n, float time,
                        double bias) {
    // Written as a negation so that a NaN length is turned away along with zero and negative ones,
    // before the division.
    if (!(barLength > 0.0f)) return n;
    const double f = (time - barStart) / barLength + bias;
    for (uint32_t j = 0; j <= n; ++j) {
        // Fractions must ascend for the first hit to be the next grid point. With 0, 0.25, 0.5,
        // 0.75, 1 and a time at 0.25 of the bar, bias 0.01 returns 2 and bias -0.01 returns 1.
        if (table[j].fraction > f) return j;
    }
    return n;
}

uint32_t BarGridIndexAfter(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time) {
    // The bias is a share of the bar, not seconds: in a bar of 2 seconds, 0.01 shifts the time by
    // 0.02 seconds.
    return IndexInTrackBar(bar, table, n, time, 0.01);
}

uint32_t BarGridIndexBefore(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time) {
    return IndexInTrackBar(bar, table, n, time, -0.01);
}

uint32_t BarGridIndexNear(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time) {
    return IndexInTrackBar(bar, table, n, time, -0.001);
}
