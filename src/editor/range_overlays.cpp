// The range overlays and the scroll bar's overview marks (see range_overlays.h). Main thread, inside
// the frame.
#include "editor/range_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/timing/bar_ranges.h"
#include "document/timing/markers.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_scroll_bars.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/play_position_marker.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/drag/rubber_band.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/time_grid_snap.h"
#include "document/view_ranges.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/toolkit/frame_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/lower_band.h"
#include "gui/toolkit/round_rects.h"
#include "platform/mutex.h"
#include "recognition/layer_display.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Turns times into pixel positions and appends lines, quads and tabs to the frame's vertex batch.
// In the editing view a time t lands at t * pixelsPerSecond + MainAreaLeft(true), while the scroll
// bar places it by its share of the track's duration. Colours are packed as alpha, red, green,
// blue, and since later shapes cover earlier ones, halos and washes are appended before the marks
// on them. The loop range is read afresh through CurrentFepTimeRange with both ends preset to -1,
// so a negative end means none. The fold progress at the end draws nothing and depends only on the
// last group click.
constexpr int32_t kBottomMargin = 40;
constexpr int32_t kBarRulerHeight = 24;
constexpr int32_t kUpperRulerHeight = 18;
// The sum of the two bands, 18 + 24, so it has to change with either height.
constexpr int32_t kRulerBandsHeight = 42;
// Loop blue scaled by 0.75.
constexpr uint32_t kLoopBlueDarkRgb = 0x16486C;
constexpr uint32_t kLoopSectionRgb = 0x168AAD;
constexpr uint32_t kPlayGreenRgb = 0x6FB353;
constexpr uint32_t kArmedRedRgb = 0xEE1C25;
// Compared for exact equality with a selection's end; a selection carrying it gets no marks in the
// scroll bar.
constexpr float kWholeTrackEnd = 999999.0f;
// The top of the percussion band: the highest frequency a percussion spectrum reaches.
constexpr float kTopBandFrequency = 20000.0f;

// The parts are ORed without masking, so alpha must stay within 0 to 255 and rgb must have an
// empty top byte: Argb(32, 0x1E6091) gives 0x201E6091.
uint32_t Argb(uint32_t alpha, uint32_t rgb) { return (alpha << 24) | rgb; }
uint32_t ArgbOf(RGBColor c, uint32_t alpha) {
    return (alpha << 24) | (RGBColorRed8(c) << 16) | (RGBColorGreen8(c) << 8) | RGBColorBlue8(c);
}

// True already when exactly headRoom entries are left, not only when fewer are.
bool Short(const uint32_t* count, uint32_t headRoom) { return *count >= GuiVertexBatchCapacity - headRoom; }

// Takes edges in Rect32's order, top and left first, not a position and a size; x - 2 to x + 3 is
// five pixels wide.
void Fill(uint32_t* count, int32_t top, int32_t left, int32_t bottom, int32_t right, uint32_t argb) {
    const Rect32 r{top, left, bottom, right};
    GLFillRect(count, &r, argb);
}

// One loop line at time t: from the bottom of the pitch area up through the bar ruler band, alpha 32 at
// the bottom and topAlpha at the top; nothing outside the editing area.
void LoopLine(uint32_t* count, double t, double pixelsPerSecond, const Rect32& view, float bottom, float top,
              uint32_t topAlpha) {
    const double x = t * pixelsPerSecond + MainAreaLeft(true);
    const double areaRight = EditorAreaRight();
    // The whole condition is negated, so a NaN position fails it and draws nothing.
    if (!(x >= MainAreaLeft(false) && x + view.left < areaRight && x < areaRight)) return;
    const float fx = static_cast<float>(x);
    GLAddLine(count, Argb(32, kLoopBlueRgb), Argb(topAlpha, kLoopBlueRgb), fx, bottom, fx, top);
}

// The frame of a rubber band or of the unpitched edit mode's box: four opaque quads.
void FrameQuads(uint32_t* count, uint32_t argb, float x, float y, float w, float h) {
    // The bottom and right quads are one longer so that they meet at the far corner. With w = 10
    // and h = 5 the frame covers 11 by 6 pixels.
    GLAddQuad(count, argb, x, y, w, 1.0f);
    GLAddQuad(count, argb, x, y + h, w + 1.0f, 1.0f);
    GLAddQuad(count, argb, x, y, 1.0f, h);
    GLAddQuad(count, argb, x + w, y, 1.0f, h + 1.0f);
}

}  // namespace

int32_t DrawLoopRange(uint32_t* count, double pixelsPerSecond, int32_t viewHeight, const Rect32& view,
                      const Rect32& editRect, int32_t pitchHeight, int32_t mode) {
    if (Short(count, 12) || FepListEntryAt(-1) == nullptr) return 1;
    float a = -1.0f;
    float b = -1.0f;
    CurrentFepTimeRange(&a, &b);
    if (mode == 1) {
        const float bottom = static_cast<float>(viewHeight - kBottomMargin);
        // Y grows downwards, so the upper end is the smaller value: viewHeight 800 and pitchHeight
        // 600 give bottom 760 and top 136.
        const float top = bottom - static_cast<float>(pitchHeight + kBarRulerHeight);
        // A zero-length range gets one line at full alpha instead of two blended on top of each
        // other. Testing b also rules out the preset pair of -1.
        if (b >= 0.0f && a == b) {
            LoopLine(count, b, pixelsPerSecond, view, bottom, top, 255);
            return 1;
        }
        if (a >= 0.0f) {
            const bool held = DragAction == kDragRangeStart || DragAction == kDragRangeMove || ViewHover.loopFrom != 0;
            LoopLine(count, a, pixelsPerSecond, view, bottom, top, held ? 255 : 160);
        }
        if (b >= 0.0f) {
            const bool held = DragAction == kDragRangeEnd || DragAction == kDragRangeMove || ViewHover.loopTo != 0;
            LoopLine(count, b, pixelsPerSecond, view, bottom, top, held ? 255 : 160);
        }
        return 1;
    }
    const int32_t top = ViewTopMargin - kRulerBandsHeight;
    const int32_t areaRight = EditorAreaRight();
    // Appended before the range is tested, so the loop section keeps its wash even when no range
    // is set.
    Fill(count, top, editRect.left, top + kUpperRulerHeight, areaRight, Argb(64, kLoopSectionRgb));
    if (b <= 0.0f) return 1;
    const double x0 = MainAreaLeft(true);
    // The cast truncates, so 0.5 rounds to the nearest pixel, and the end's 1.5 adds one more
    // because the right edge is exclusive. With 100 pixels per second and x0 = 50, a range from 1
    // to 2 s gives 150 and 251.
    const int32_t xa = static_cast<int32_t>(a * pixelsPerSecond + x0 + 0.5);
    const int32_t xb = static_cast<int32_t>(b * pixelsPerSecond + x0 + 1.5);
    const int32_t left = std::max(editRect.left, xa);
    const int32_t right = std::min(areaRight, xb);
    if (left >= areaRight || right <= editRect.left) return 1;
    uint32_t corners = 1 | 2;
    // A start left of the area drops bit 1, otherwise an end beyond it drops bit 2, so a cut-off
    // end does not look like the real end of the range.
    if (xa < editRect.left) {
        corners = 2;
    } else if (xb > areaRight) {
        corners = 1;
    }
    const Rect32 tab{top, left, top + kUpperRulerHeight, right};
    GLFillRoundRectGradient(count, &tab, Argb(255, kLoopBlueRgb), Argb(255, kLoopBlueDarkRgb), 4, corners);
    return 1;
}

int32_t DrawSelectionOverlay(uint32_t* count, double pixelsPerSecond, int32_t viewHeight, const Rect32& view,
                             int32_t pitchHeight, bool currentPlays, bool preview, const NoteSet* selection,
                             bool percussionBand) {
    if (Short(count, 64) || IsMidiLearnActive()) return 1;
    const NoteSet* s = selection != nullptr ? selection : NoteSelectionSet;
    const bool live = currentPlays && !preview;
    // Comes before the null test so that the play position shows even without a selection.
    if (live) DrawPlayPositionMarker(count, viewHeight, pitchHeight, view, pixelsPerSecond);
    if (s == nullptr) return 1;
    const RGBColor k = DLSelectedLayersColour(DLCurrentTrack, false);
    const double x0 = MainAreaLeft(true);
    const double areaLeft = MainAreaLeft(false);
    const float bottom = static_cast<float>(viewHeight - kBottomMargin);
    const float height = static_cast<float>(pitchHeight + kBarRulerHeight);
    const double width = view.right - view.left;
    // A single selected note is excluded, so it gets no cursor line even if its range has no
    // length.
    if (s->start >= 0.0f && s->count != 1 && s->start == s->end) {
        const double x = s->start * pixelsPerSecond + x0;
        if (x > areaLeft && x + view.left >= 0.0 && x + view.left < width) {
            DrawSoftVLine(count, static_cast<int32_t>(x), static_cast<int32_t>(bottom),
                          static_cast<int32_t>(bottom - height), k, live ? 128 : 255);
        }
    }
    // A range that holds selected notes is not washed; only a bare time span is.
    const bool timeRange = EditMode != kEditModeUnpitched && s->end >= 0.0f && s->end > s->start && s->count == 0;
    // While temporal effects are edited a rubber band is framed in place of the wash.
    if (timeRange && (RubberBandActive == 0 || TemporalEffectPointList.count == 0)) {
        const double xs = s->start * pixelsPerSecond + x0;
        const double xe = xs + (s->end - s->start) * pixelsPerSecond;
        if (xe > areaLeft) {
            const double left = std::max(xs, areaLeft);
            // The negative height makes the quad reach up from bottom. Its left side is clamped to
            // the area, while the start's edge line below is left out entirely when it lies
            // outside.
            GLAddQuad(count, ArgbOf(k, 32), static_cast<float>(left), bottom, static_cast<float>(xe - left), -height);
        }
        const uint32_t edge = ArgbOf(k, 255);
        if (xs > areaLeft) {
            GLAddLine(count, edge, edge, static_cast<float>(xs), bottom, static_cast<float>(xs), bottom - height);
        }
        if (xe > areaLeft) {
            GLAddLine(count, edge, edge, static_cast<float>(xe), bottom, static_cast<float>(xe), bottom - height);
        }
        return 1;
    }
    const bool unpitched = EditMode == kEditModeUnpitched;
    // Without a rubber band only the unpitched mode goes on, and only with an upper frequency set
    // and a range of some length.
    if (RubberBandActive == 0 && (!unpitched || s->upperFrequency == 0.0f || !(s->end > s->start))) return 1;
    // The band has no current point before its first handled move.
    if (RubberBandActive != 0 && !unpitched && RubberBandPoint.x == kNoRubberBandPoint) return 1;
    const float lowest = static_cast<float>(LowerBandRect.top - 3);
    const float binWidth = DLTrackBinWidth(DLCurrentTrack);
    // Held until the function returns, so the PitchColumnRow calls below run under it.
    MutexGuard images(&NoteImageCacheMutex);
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    if (RubberBandActive != 0 && !unpitched) {
        // The sides follow the grid, the top and bottom the pointer.
        const RubberBandPointRecord a = RubberBandAnchor;
        const RubberBandPointRecord b = RubberBandPoint;
        // The band's points include the scroll offset; taking off the scroll and the view's origin
        // gives view positions. The smaller y is the top whichever way the pointer went.
        y = static_cast<float>(std::min(a.y, b.y) - ViewScrollY - view.top);
        h = static_cast<float>(std::llabs(b.y - a.y));
        const double p = static_cast<double>(a.x) - ViewScrollX - view.left;
        // Inverts the time-to-pixel formula, because the grid snaps times, not pixels. With 100
        // pixels per second and x0 = 50, p = 260 is 2.1 s; if that snaps to 2.0 s, the side moves
        // to 250.
        auto t1 = static_cast<float>((p - x0) / pixelsPerSecond);
        auto t2 = static_cast<float>((p + static_cast<double>(b.x - a.x) - x0) / pixelsPerSecond);
        SnapTimeToGrid(&t1, 0, true, -1, nullptr, false);
        SnapTimeToGrid(&t2, 0, true, -1, nullptr, false);
        x = static_cast<float>(t1 * pixelsPerSecond + x0);
        w = static_cast<float>(t2 * pixelsPerSecond + x0) - x;
    } else {
        x = static_cast<float>(s->start * pixelsPerSecond + x0);
        w = static_cast<float>(s->end * pixelsPerSecond + x0) - x;
        // Higher frequencies lie further up, so the upper one gives the top row. Both rows are
        // capped at lowest to keep the box above the lower band.
        y = std::min(lowest, PitchColumnRow(nullptr, binWidth, s->upperFrequency));
        h = std::min(lowest, PitchColumnRow(nullptr, binWidth, s->lowerFrequency)) - y;
    }
    // The percussion band at the axis' foot: the frame reaching it is stretched to its bottom, else the
    // band gets a frame of its own.
    float bandTop = 0.0f;
    float bandBottom = 0.0f;
    if (percussionBand) {
        bandTop = std::min(lowest, PitchColumnRow(nullptr, binWidth, kTopBandFrequency));
        bandBottom = std::min(lowest, PitchColumnRow(nullptr, binWidth, FullFreqRange[0]));
        // For a band from 380 to 450, a frame from 100 to 400 reaches it and becomes 100 to 450.
        // Setting the two band edges equal then marks that no second frame is needed; a frame
        // ending at 300 leaves them apart and gets one.
        if (y + h >= bandTop) {
            h = bandBottom - y;
            bandBottom = bandTop;
        }
    }
    const uint32_t edge = ArgbOf(k, 255);
    FrameQuads(count, edge, x, y, w, h);
    if (bandBottom != bandTop) FrameQuads(count, edge, x, bandTop, w, bandBottom - bandTop);
    return 1;
}

void DrawScrollBarOverview(uint32_t* count, const Rect32& bar, bool currentPlays, bool inputArmed,
                           const NoteSet* selection, bool loopHeld) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->barCount == 0) return;
    const double duration = DLTrackDuration(-1);
    // X divides by the duration, so zero must not get past here.
    if (!(duration > 0.0)) return;
    auto X = [&](double t) {
        // Only the right side is clamped. In a bar from 100 to 500 with a duration of 200 s, 50 s
        // lands at 200.
        return std::min(bar.right, static_cast<int32_t>(t * (bar.right - bar.left) / duration + bar.left + 0.5));
    };
    if (currentPlays && PlayCursorTime != kNoPlayCursor) {
        if (Short(count, 8)) return;
        // PlayCursorTime counts hundredths of a second, while X expects seconds.
        const int32_t x = X(PlayCursorTime / 100.0);
        Fill(count, bar.top, x - 2, bar.bottom, x + 3, Argb(128, 0));
        Fill(count, bar.top, x - 1, bar.bottom, x + 2, Argb(255, inputArmed ? kArmedRedRgb : kPlayGreenRgb));
    }
    float a = -1.0f;
    float b = -1.0f;
    if (loopHeld) CurrentFepTimeRange(&a, &b);
    // Strict, so neither the preset pair of -1 nor a zero-length loop is drawn.
    if (loopHeld && a < b) {
        const int32_t xa = X(a);
        const int32_t xb = X(b);
        const uint32_t black = Argb(255, 0);
        // The black bracket is laid first and reaches one pixel further than the blue one, which
        // leaves it as an outline.
        Fill(count, bar.top, xa - 1, bar.bottom, xa + 2, black);
        Fill(count, bar.top, xb - 1, bar.bottom, xb + 2, black);
        Fill(count, bar.top - 1, xa - 1, bar.top + 4, xb + 2, black);
        const uint32_t blue = Argb(255, kLoopBlueRgb);
        Fill(count, bar.top + 1, xa, bar.bottom, xa + 1, blue);
        Fill(count, bar.top + 1, xb, bar.bottom, xb + 1, blue);
        Fill(count, bar.top, xa, bar.top + 3, xb + 1, blue);
    }
    for (uint16_t m = 0; m < track->markerCount && track->markers != nullptr; ++m) {
        const double t = DLBarLineAt(-1, track->markers[m].position);
        if (!(t >= 0.0 && t <= duration)) continue;
        // Leaves the whole function, so the selection's marks are dropped along with the remaining
        // markers.
        if (Short(count, 8)) return;
        const int32_t x = X(t);
        Fill(count, bar.top, x - 2, bar.bottom, x + 2, Argb(128, 0));
        Fill(count, bar.top, x - 1, bar.bottom, x + 1, ArgbOf(track->markers[m].colour, 255));
    }
    if (selection == nullptr || selection->end < 0.0f || selection->end == kWholeTrackEnd) return;
    const uint32_t k = ArgbOf(DLSelectedLayersColour(DLCurrentTrack, false), 255);
    if (selection->start == selection->end) {
        const int32_t x = X(selection->start);
        Fill(count, bar.top, x - 1, bar.bottom, x + 2, Argb(128, 0));
        Fill(count, bar.top, x, bar.bottom, x + 1, k);
        return;
    }
    const int32_t xs = X(selection->start);
    const int32_t xe = X(selection->end);
    if (selection->count == 0) {
        // Swaps the opaque alpha for 96 and keeps the colour: 0xFF1E6091 becomes 0x601E6091.
        Fill(count, bar.top, xs, bar.bottom, xe + 1, (k & 0xFFFFFFu) | (96u << 24));
        Fill(count, bar.top, xs, bar.bottom, xs + 1, k);
        Fill(count, bar.top, xe, bar.bottom, xe + 1, k);
        return;
    }
    // A selection with notes gets a hollow frame, inset four pixels at top and bottom: in a bar
    // from 0 to 20 it covers rows 4 to 15.
    Fill(count, bar.top + 4, xs, bar.bottom - 5, xs + 1, k);
    Fill(count, bar.top + 4, xe, bar.bottom - 5, xe + 1, k);
    Fill(count, bar.top + 4, xs, bar.top + 5, xe + 1, k);
    Fill(count, bar.bottom - 5, xs, bar.bottom - 4, xe + 1, k);
}

float GroupFoldProgress(int32_t now) {
    const int32_t s = NoteGroupLastClickTime;
    if (s < 0) return 1.0f;
    // Five hundredths after the click a fold stands at about 0.67 and an unfold at 0.5. The clamp
    // holds the final value from then on, and the starting value if now is before the click.
    const float elapsed = static_cast<float>(now - s);
    if (NoteGroupFoldMode) return 1.0f - std::clamp(elapsed / 15.0f, 0.0f, 1.0f);
    return std::clamp(elapsed / 10.0f, 0.0f, 1.0f);
}
