// The fraction of its bar a time lies at (see bar_phase.h).
#include "document/timing/bar_phase.h"

#include <cstdint>

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"

namespace {

// A bar line that was never set.
constexpr float kUnsetBarLine = -1.0f;

}  // namespace

float BarPhaseAtTime(bool useBestTrack, float time) {
    const int32_t track = useBestTrack ? DLBestTrackIndex() : DLCurrentTrack;
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return 0.0f;
    const DLTrack* current = DLTrackRecord(-1);
    const float later = time + static_cast<float>(current != nullptr ? current->timeStep : 0.0) + 0.001f;
    uint32_t bar = 0;
    while (bar < record->barCount && DLBarLineTime(bar, track) <= later) ++bar;
    if (bar == record->barCount) return 0.0f;
    const float start = bar == 0 ? record->startTime : DLBarLineTime(bar - 1, track);
    const float line = DLBarLineTime(bar, track);
    // A bar without length has no phase; dividing would give infinity.
    if (start == kUnsetBarLine || line == kUnsetBarLine || line <= start) return 0.0f;
    return (time - start) / (line - start);
}
