// The time grid (see time_grid.h). Main thread, inside the frame.
#include "editor/view/time_grid.h"

#include <algorithm>
#include <cmath>

#include "document/timing/bar_count.h"
#include "document/timing/bar_ranges.h"
#include "document/timing/markers.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_vertex_batch.h"

namespace {

constexpr uint32_t kWhiteRgb = 0xFFFFFF;
// The two ruler bands above the pitch area: the upper (loop) band, then the bar ruler band.
constexpr int32_t kUpperRulerHeight = 18;
// Both bands together: with the upper one at 18, the bar ruler band gets the remaining 24.
constexpr int32_t kRulerBandsHeight = 42;
constexpr int32_t kBottomMargin = 40;

// The alpha must fit in 8 bits and the colour must leave its top byte clear, or the two would mix.
uint32_t Argb(uint32_t alpha, uint32_t rgb) { return (alpha << 24) | rgb; }

uint32_t MarkerArgb(RGBColor c) {
    return 0xFF000000u | (RGBColorRed8(c) << 16) | (RGBColorGreen8(c) << 8) | RGBColorBlue8(c);
}

// True once four or fewer entries are free; the grid then stops adding instead of running past the
// batch.
bool BatchShort(const uint32_t* count) { return *count >= GuiVertexBatchCapacity - 4; }

void VLine(uint32_t* count, uint32_t argb, float x, float y1, float y2) { GLAddLine(count, argb, argb, x, y1, x, y2); }

// The alpha of a grid line of kind (0 the bar line, 1 a beat, 2 a subdivision) of bar i.
uint32_t LineAlpha(uint8_t kind, uint32_t i, uint32_t subdivisions) {
    // Subdivisions keep this value.
    uint32_t alpha = 96;
    if (kind == 1) alpha = 128;
    if (kind == 0) {
        // With bar lines switched off, a bar line still passes as a beat and gets a beat's 128;
        // hover brightens it just when the option is on.
        alpha = ShowBarLines == 0 ? 128 : (static_cast<int32_t>(i) == HoverBarLine ? 255 : 192);
    }
    // Without subdivisions, zooming out fades the lines but leaves at least a quarter of the
    // alpha: 192 becomes 96 at zoom 0.5 and 48 at zoom 0.1.
    if (subdivisions == 0 && ViewZoomX < 1.0f) {
        const float cut = std::min(0.75f, 1.0f - ViewZoomX);
        alpha -= static_cast<uint32_t>(static_cast<float>(alpha) * cut);
    }
    return alpha;
}

}  // namespace

// Seconds between guide ticks, from the first row whose zoom is not below ViewZoomX, so the rows
// must stay in ascending order. At 32 pixels per second per unit of zoom, a row's limit spaces
// ticks 192 pixels apart: zoom 1.5 gives 4 s, while 1.6 falls to the next row's 2 s, about 102
// pixels.
float TimeGuideStep() {
    struct Row {
        float zoom;
        float step;
    };
    static constexpr Row kRows[] = {{0.01171875f, 512.0f}, {0.0234375f, 256.0f}, {0.046875f, 128.0f},
                                    {0.09375f, 64.0f},     {0.1875f, 32.0f},     {0.375f, 16.0f},
                                    {0.75f, 8.0f},         {1.5f, 4.0f},         {3.0f, 2.0f},
                                    {6.0f, 1.0f},          {12.0f, 0.5f},        {30.0f, 0.2f}};
    for (const Row& row : kRows) {
        if (ViewZoomX <= row.zoom) return row.step;
    }
    return 0.1f;
}

// Adds the bar and beat grid, the start line and the marker lines, or else the time guide's ticks;
// ticksOnly leaves out the former. Every path returns 1, also without a current track or with a
// full batch.
int32_t DrawTimeGrid(uint32_t* count, int32_t viewHeight, const Rect32& view, int32_t pitchHeight, bool ticksOnly,
                     bool bandMode, double pixelsPerSecond) {
    if (!ticksOnly && BatchShort(count)) return 1;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return 1;
    const double x0 = MainAreaLeft(true);
    const int32_t bottom = viewHeight - kBottomMargin;
    const int32_t top = ViewTopMargin - kRulerBandsHeight;
    const float y2 = static_cast<float>(top + kRulerBandsHeight);
    // Lines start at the pitch area's top edge, y2. In band mode they run up through the bar ruler
    // band, otherwise down to the bottom margin.
    const float y1 = static_cast<float>(bandMode ? top + kUpperRulerHeight : bottom);
    const double width = view.right - view.left;
    const double areaRight = EditorAreaRight();
    const bool gridShown = ShowBarLines != 0 || ShowBeatMarkers != 0;
    const bool hasBars = track->barCount > 0 && track->tables != nullptr;

    if (gridShown && !ticksOnly) {
        if (hasBars) {
            BeatGridEntry entries[kAutoBeatGridEntries];
            const uint32_t n = BuildBeatSubdivisions(entries, kAutoBeatGridEntries, -1, 0.0f);
            const float lastBar = DLBarDuration(-1);
            double prev = track->startTime;
            // Past the last bar line the grid goes on at the last bar's length; the walk ends at the
            // first bar that reaches the view's right edge or the editing area's.
            for (uint32_t i = 0;; ++i) {
                // barLineTimes[i] closes bar i, and bar 0 opens at startTime, which is why the
                // start line is drawn separately below. If the last line is at 10 s and the last
                // bar lasts 2 s, the grid goes on to 12, 14 and so on.
                const double end = i < track->barCount ? track->tables->barLineTimes[i] : prev + lastBar;
                // Stays far left when no entry of the bar is drawn, so the edge test after the
                // loop lets the walk go on.
                double lastX = -1e300;
                for (uint32_t k = 0; k <= n; ++k) {
                    const uint8_t kind = entries[k].kind;
                    if (ShowBeatMarkers == 0 && kind != 0) continue;
                    // Entries hold fractions of a bar, so one pattern fits bars of differing
                    // length: 0.25 of a bar from 2 s to 4 s is 2.5 s.
                    const double t = prev + entries[k].fraction * (end - prev);
                    const double x = t * pixelsPerSecond + x0;
                    lastX = x;
                    if (x + view.left < 0.0) continue;
                    if (x + view.left >= width || x > areaRight) break;
                    const uint32_t argb = Argb(LineAlpha(kind, i, n), kGridLineRgb);
                    const float fx = static_cast<float>(x);
                    VLine(count, argb, fx, y1, y2);
                    if (kind == 0 && static_cast<int32_t>(i) == HoverBarLine) {
                        VLine(count, argb, fx - 1.0f, y1, y2);
                        VLine(count, argb, fx + 1.0f, y1, y2);
                    }
                    if (BatchShort(count)) return 1;
                }
                // Repeats the inner loop's edge test, so a break there ends the whole walk.
                if (lastX + view.left >= width || lastX > areaRight) break;
                prev = end;
            }
            if (ShowBarLines != 0) {
                const double xs = track->startTime * pixelsPerSecond + x0;
                if (xs + view.left >= 0.0 && xs + view.left < width && xs < areaRight) {
                    const float fx = static_cast<float>(xs);
                    VLine(count, Argb(HoverStartLine != 0 ? 255 : 64, kWhiteRgb), fx, y1, y2);
                    // Shades the stretch left of the track's start; the height is negative in band
                    // mode, where y1 lies above y2.
                    GLAddQuad(count, Argb(32, kWhiteRgb), 0.0f, y2, fx, y1 - y2);
                }
            }
        }
        for (uint16_t m = 0; m < track->markerCount && track->markers != nullptr; ++m) {
            const Marker& marker = track->markers[m];
            const double t = std::max(0.0f, DLBarLineAt(-1, marker.position));
            const double x = t * pixelsPerSecond + x0;
            if (x + view.left < 0.0) continue;
            // Stopping here relies on the markers being in ascending order of time.
            if (x + view.left >= width || x > areaRight) break;
            VLine(count, MarkerArgb(marker.colour), static_cast<float>(x), y1, y2);
        }
    }

    // The guide stands in for the musical grid: it shows when the track has no bars or both grid
    // options are off.
    if (ShowTimeGuide == 0 || (hasBars && gridShown)) return 1;
    const double step = TimeGuideStep();
    // Widens the visible range to whole steps: 5 s to 11 s with a step of 4 gives ticks at 4, 8
    // and 12.
    const double t0 = step * std::trunc(ViewTimeRange[0] / step);
    const double t1 = step * std::trunc(ViewTimeRange[1] / step + 1.0);
    Rect32 client{};
    EditorClientRect(&client, 1);
    const float pitchTop = static_cast<float>(bottom - pitchHeight);
    const uint32_t tick = Argb(160, kWhiteRgb);
    for (int64_t k = 0;; ++k) {
        // Multiplying keeps rounding errors from adding up over steps such as 0.1; the small
        // tolerance below saves a last tick that rounds just above t1.
        const double t = t0 + static_cast<double>(k) * step;
        if (t > t1 + step * 1e-6) break;
        const int32_t x = static_cast<int32_t>(t * pixelsPerSecond + x0);
        if (x < client.left) continue;
        if (x > client.right || x > areaRight) break;
        VLine(count, tick, static_cast<float>(x), pitchTop + 4.0f, pitchTop + 7.0f);
    }
    return 1;
}
