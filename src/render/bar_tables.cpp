// Bar positions for the renderer (see bar_tables.h).
#include "render/bar_tables.h"

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"

namespace {

// A time counts as inside the next bar only when it lies more than a millisecond past its line, so a
// note placed on a bar line belongs to the bar that the line opens.
constexpr double kBarLineSlack = 0.001;

}  // namespace

uint32_t DLTrackBarIndexAt(int32_t track, float t) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0;
    const double u = record->timeStep + t + kBarLineSlack;
    for (uint32_t i = 0; i < record->barCount; ++i) {
        if (DLBarLineTime(i, track) > u) return i;
    }
    return record->barCount;
}

float DLTrackBarDurationAt(int32_t track, float t) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0.0f;
    uint32_t i = DLTrackBarIndexAt(track, t);
    if (i > record->barCount - 1) i = record->barCount - 1;
    const float before = i == 0 ? record->startTime : DLBarLineTime(i - 1, track);
    return DLBarLineTime(i, track) - before;
}
