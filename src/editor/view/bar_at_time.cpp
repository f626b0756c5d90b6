// The bar at a time and the bar-line spacing rule (see bar_at_time.h). Main thread.
#include "editor/view/bar_at_time.h"

#include <algorithm>

#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

constexpr float kLeastBarLength = 0.3001f;
constexpr float kEarliestBarLine = 0.05f;
// Lies just above the limit it is tested against, so a line set to it passes the test next time.
constexpr float kEarliestBarLineTaken = 0.0501f;

}  // namespace

int32_t BarAtTime(float* barStart, float* barEnd, bool otherTrack, float time) {
    if (barStart != nullptr) *barStart = -1.0f;
    if (barEnd != nullptr) *barEnd = -1.0f;
    const DLTrack* track = DLTrackRecord(otherTrack ? DLBestTrackIndex() : -1);
    if (track == nullptr || track->tables == nullptr || track->barCount == 0) return 0;
    const float* lines = track->tables->barLineTimes;
    const double after = static_cast<double>(time) + track->timeStep + 0.001;
    for (uint32_t i = 0; i < track->barCount; ++i) {
        if (static_cast<double>(lines[i]) > after) {
            if (barStart != nullptr) *barStart = i == 0 ? track->startTime : lines[i - 1];
            if (barEnd != nullptr) *barEnd = lines[i];
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(track->barCount);
}

int32_t ClampBarLineSpacing(int32_t bar) {
    DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->tables == nullptr || bar < 0 || static_cast<uint32_t>(bar) >= track->barCount) {
        return 1;
    }
    float* lines = track->tables->barLineTimes;
    float t = std::max(lines[bar], track->startTime + kLeastBarLength);
    // Example: with the previous line at 2.0, a line dragged to 2.1 lands on 2.3001.
    if (bar > 0) t = std::max(t, lines[bar - 1] + kLeastBarLength);
    // Matters for a negative track start: from -0.5 the first bar line could otherwise stay at
    // -0.1999.
    if (t < kEarliestBarLine) t = kEarliestBarLineTaken;
    lines[bar] = t;
    return 1;
}
