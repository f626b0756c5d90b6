// Grid snapping of times (see time_grid_snap.h). Main thread.
#include "editor/view/time_grid_snap.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_count.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "platform/editor_setting_values.h"
#include "platform/key_state.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Moves a time onto a nearby bar, beat or subdivision point, or onto an edge of the playback
// range. SnapTimeToGrid checks the settings, has a bar's subdivisions built as fractions, then
// walks bar by bar and keeps the closest candidate until a point passes the time. The two
// functions after it try the playback range first and fall back to that walk. They share the
// Option key test and the zoom-dependent distance.
constexpr int32_t kKeyOption = 58;
// A point must lie this far beyond the time to count as after (or before) it.
constexpr float kDirectionSlack = 0.001f;
constexpr double kNoLimit = 1e10;

bool OptionHeld() { return IsKeyDown(kKeyOption, false) != 0; }

// Whether point is a snap candidate for time in the direction within the limit.
bool Candidate(double point, double time, int32_t direction, double limit) {
    if (std::fabs(point - time) > limit) return false;
    if (direction > 0) return point > time + kDirectionSlack;
    if (direction < 0) return point < time - kDirectionSlack;
    return true;
}

}  // namespace

// The reach in seconds shrinks as the zoom grows, so it stays the same on screen: at zoom 4 it is
// 0.1 s, which at 4 x 32 pixels per second is 12.8 pixels.
float RangeEdgeSnapDistance() { return 0.1f / (ViewZoomX * 0.25f); }

void SnapTimeToGrid(float* time, int32_t direction, bool optionFlag, int32_t level, int32_t* bar, bool unlimited) {
    if (time == nullptr) return;
    if (direction == 0 && level == -1 && ShowBarLines == 0 && ShowBeatMarkers == 0) return;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->barCount == 0 || track->tables == nullptr) return;
    // With optionFlag the setting and the key must differ for snapping to go on: setting on with
    // Option up, or setting off with Option down.
    if (optionFlag ? (DLSettings.snapToBeatMarkers != 0) == OptionHeld() : DLSettings.snapToBeatMarkers == 0) return;
    const double limit = level == -1 && !unlimited ? RangeEdgeSnapDistance() : kNoLimit;
    const bool barsOnly = (level == -1 && direction == 0 && ShowBeatMarkers == 0) || direction == 2 || direction == -2;

    BeatGridEntry grid[kAutoBeatGridEntries];
    const uint32_t inner = BuildBeatSubdivisions(grid, kAutoBeatGridEntries, level, 0.0f);
    const double t = *time;
    // The walk below ends at a point later than the time; NaN or positive infinity would never
    // give it one.
    if (!std::isfinite(t)) return;
    const float* lines = track->tables->barLineTimes;
    const double firstStart = std::max(0.0f, track->startTime);
    bool found = false;
    double best = 0.0;
    int32_t bestBar = 0;

    int32_t b = bar != nullptr ? *bar : -1;
    if (b < 0) {
        if (Candidate(firstStart, t, direction, limit)) {
            // Points after the first start lie even farther from an earlier time, so the search
            // can end here; *bar keeps the negative value it came with.
            if (firstStart > t) {
                *time = static_cast<float>(firstStart);
                return;
            }
            found = true;
            best = firstStart;
            bestBar = 0;
        }
        b = 0;
    }
    const int32_t count = static_cast<int32_t>(track->barCount);
    const double lastLine = lines[count - 1];
    const double lastLength = DLBarDuration(-1);
    for (;; ++b) {
        // Past the last bar line the scan goes on from one bar before the time's bar.
        if (b >= count && t > lastLine + lastLength) {
            // Skips the bars in between instead of stepping through them. With the last line at 10
            // s, a length of 2 s and a time of 100 s, ahead is 45 - 1 = 44, so the walk resumes at
            // the bar starting at 98 s. The cap of 1e9 keeps the conversion to int32_t in range.
            const double ahead = std::floor((t - lastLine) / lastLength) - 1.0;
            if (ahead > static_cast<double>(b - count)) b = count + static_cast<int32_t>(std::min(ahead, 1e9));
        }
        double begin = 0.0;
        double length = 0.0;
        if (b < count) {
            // barLineTimes[b] is the end of bar b, so bar 0 has no line of its own at its start
            // and takes the track's start instead.
            begin = b == 0 ? firstStart : lines[b - 1];
            length = lines[b] - begin;
        } else {
            begin = lastLine + static_cast<double>(b - count) * lastLength;
            length = lastLength;
        }
        bool passed = false;
        for (uint32_t k = 0; k <= inner; ++k) {
            if (barsOnly && grid[k].kind != 0) continue;
            const double point = begin + grid[k].fraction * length;
            if (point < 0.0) continue;
            // The strict comparison lets the earlier of two equally near points win: 1.25 between
            // 1.0 and 1.5 goes to 1.0.
            if (Candidate(point, t, direction, limit) && (!found || std::fabs(point - t) < std::fabs(best - t))) {
                found = true;
                best = point;
                bestBar = b;
            }
            if (point > t) {
                passed = true;
                break;
            }
        }
        if (passed) break;
    }
    if (!found) return;
    *time = static_cast<float>(best);
    // Stepping back one bar lets a caller pass the value in again and still have the bar before
    // the result scanned; a result in bar 0 gives -1, a scan from the start.
    if (bar != nullptr) *bar = bestBar - 1;
}

void SnapTimeToRangeOrGrid(float* time) {
    if (time == nullptr) return;
    float start = -1.0f;
    float end = -1.0f;
    CurrentFepTimeRange(&start, &end);
    if (end >= 0.0f && !OptionHeld() && std::fabs(*time - start) <= RangeEdgeSnapDistance()) {
        *time = start;
        return;
    }
    SnapTimeToGrid(time, 0, true, -1, nullptr, false);
}

void SnapTimeSelectionEdges() {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return;
    const bool notes = selection->count > 0;
    const bool option = OptionHeld();
    float rangeStart = -1.0f;
    float rangeEnd = -1.0f;
    CurrentFepTimeRange(&rangeStart, &rangeEnd);
    const float distance = RangeEdgeSnapDistance();
    bool startSnapped = false;
    bool endSnapped = false;
    const auto toRange = [&](float* edge) {
        for (const float target : {rangeStart, rangeEnd}) {
            if (std::fabs(*edge - target) <= distance) {
                *edge = target;
                return true;
            }
        }
        return false;
    };
    // Option blocks the range edges when no notes are selected; with notes selected it blocks the
    // grid step below instead.
    if (rangeEnd >= 0.0f && !(option && !notes)) {
        startSnapped = toRange(&selection->start);
        endSnapped = toRange(&selection->end);
    }
    if (notes && option) return;
    // An edge already on the range is left out, since the grid could pull it off again.
    if (!startSnapped) SnapTimeToGrid(&selection->start, 0, !notes, -1, nullptr, false);
    if (!endSnapped) SnapTimeToGrid(&selection->end, 0, !notes, -1, nullptr, false);
}
