// The editing view's scroll bars (see editor_scroll_bars.h). Main thread.
#include "editor/view/editor_scroll_bars.h"

#include <algorithm>
#include <cmath>

#include "document/feps/fep_view_state.h"
#include "document/notes/note_access.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_by_kind.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_client_rect.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_axis_moves.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/title_bar.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/toolkit/lower_band.h"
#include "gui/toolkit/panel_area.h"
#include "platform/main_window_slots.h"
#include "platform/rectangles.h"
#include "platform/task.h"
#include "platform/window_changes.h"
#include "gui/toolkit/script_dock_strip.h"

// Turns the visible time and pitch ranges into scroll thumbs, and presses on the bars back into
// scrolling. LayoutEditorScrollBars sets the bars and the thumbs' sides across them;
// UpdateScrollBarThumbs then moves only the ends along each bar, so it needs a layout first.
// ScrollBarHover sorts the pointer into the same part codes that ScrollBarClick takes. A press on
// the time thumb stores the origin to which DragTimeThumb adds its distance.
Rect32 TimeScrollBarRect = {0, 0, 0, 0};
Rect32 TimeScrollThumbRect = {0, 0, 0, 0};
Rect32 PitchScrollBarRect = {0, 0, 0, 0};
Rect32 PitchScrollThumbRect = {0, 0, 0, 0};
uint32_t TimeScrollBarPart = 0;
uint32_t PitchScrollBarPart = 0;
int32_t TimeThumbDragOrigin = 0;

namespace {

constexpr int32_t kBarThickness = 16;
constexpr int32_t kThumbInset = 4;
constexpr int32_t kTimeBarAboveBottom = 5;
constexpr uint32_t kDragKindTimeThumb = 2;
constexpr uint32_t kDragKindPitchThumb = 15;

// The all-zero rectangles the bars start with fail this test, so no thumb is placed before the
// first layout.
bool LaidOut(const Rect32& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

// Width of the current track in scroll pixels, at 32 pixels per second for zoom 1: 100 s at zoom 2
// gives 6400. Without a current track it is 0.
int32_t TrackWidthPixels() {
    if (DLTrackRecord(-1) == nullptr) return 0;
    return static_cast<int32_t>(ViewZoomX * 32.0f * static_cast<float>(DLTrackDuration(-1)) + 0.5f);
}

// Works in frames: the visible range becomes a share of the track's n frames, and that share is
// laid over the bar less its insets. The early returns leave the thumb as it was.
void PlaceTimeThumb() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || !(track->timeStep > 0.0)) return;
    const double duration = DLTrackDuration(-1);
    if (!(duration > 0.0)) return;
    const int64_t n = static_cast<int64_t>(duration / track->timeStep + 0.5);
    if (n <= 0) return;
    // The visible range is widened by 16 frames at each side, then held within the track.
    const int64_t f0 = std::clamp<int64_t>(DLTimeToFrame(-1, ViewTimeRange[0]) - 16, 0, n);
    const int64_t f1 = std::clamp<int64_t>(DLTimeToFrame(-1, ViewTimeRange[1]) + 16, 0, n);
    const int64_t l = TimeScrollBarRect.left;
    const int64_t r = TimeScrollBarRect.right;
    const int64_t u = r - l - 2 * kThumbInset;
    // For a bar from 100 to 1100, u is 992; frames 250 to 500 of 1000 give left 100 + 248 + 4 =
    // 352 and right 100 + 496 + 4 = 600. The 64-bit products keep long tracks from overflowing.
    int64_t left = l + std::min<int64_t>(r - kScrollThumbMinimum, u * f0 / n) + kThumbInset;
    int64_t right = l + u * f1 / n + kThumbInset;
    if (right - left < kScrollThumbMinimum) right = left + kScrollThumbMinimum;
    // A thumb stretched to the minimum may pass the bar's end, so it is moved back at full length.
    // On the same bar, frames 990 to 1000 give 1086 to 1096, stretched to 1134, then moved to 1048
    // to 1096.
    if (right > r - kThumbInset) {
        const int64_t length = right - left;
        right = r - kThumbInset;
        left = right - length;
    }
    TimeScrollThumbRect.left = static_cast<int32_t>(left);
    TimeScrollThumbRect.right = static_cast<int32_t>(right);
}

// Places the thumb by the visible share of the full pitch range, or of the full frequency range in
// unpitched mode. An empty full range returns early, which also avoids dividing by zero.
void PlacePitchThumb() {
    float lo = 0.0f;
    float hi = 1.0f;
    if (EditMode == kEditModeUnpitched) {
        const float span = FullFreqRange[1] - FullFreqRange[0];
        if (!(span > 0.0f)) return;
        lo = (ViewFreqRange[0] - FullFreqRange[0]) / span;
        hi = (ViewFreqRange[1] - FullFreqRange[0]) / span;
    } else {
        const float span = FullPitchRange[1] - FullPitchRange[0];
        if (!(span > 0.0f)) return;
        lo = (ViewPitchRange[0] - FullPitchRange[0]) / span;
        hi = (ViewPitchRange[1] - FullPitchRange[0]) / span;
    }
    const int32_t tp = PitchScrollBarRect.top;
    const int32_t bp = PitchScrollBarRect.bottom;
    const int32_t u = bp - tp - 2 * kThumbInset;
    // Rows grow downwards while pitch grows upwards, so the fraction is measured from the bottom.
    // On a bar from 100 to 600, u is 492: fraction 0 gives row 596, 0.5 gives 350 and 1 gives 104.
    auto rowOf = [&](float fraction) {
        return bp - std::min(bp - kScrollThumbMinimum, static_cast<int32_t>(fraction * static_cast<float>(u))) -
               kThumbInset;
    };
    int32_t top = rowOf(hi);
    const int32_t bottom = rowOf(lo);
    // A short thumb grows upwards from its bottom, and the shift below then moves both ends down
    // if the top has left the bar. On the same bar, rows 104 to 114 become 66 to 114, then 104 to
    // 152.
    if (bottom - top < kScrollThumbMinimum) top = bottom - kScrollThumbMinimum;
    int32_t shift = 0;
    if (top < tp + kThumbInset) shift = tp + kThumbInset - top;
    PitchScrollThumbRect.top = top + shift;
    PitchScrollThumbRect.bottom = bottom + shift;
}

}  // namespace

int32_t EditorAreaRight() {
    if (LaidOut(PitchScrollBarRect)) return PitchScrollBarRect.left;
    Rect32 area{};
    EditorClientRect(&area, 1);
    return area.right;
}

void LayoutEditorScrollBars() {
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    const Rect32 a = ViewRectInsidePanels(bounds);
    LayoutLowerBand();
    // The editing area starts below the menu bar and the FepScript strip.
    const int32_t t = kMenuBarBottom + static_cast<int32_t>(DockAreaHeight);
    const int32_t b = LowerBandRect.bottom;
    PitchScrollBarRect = Rect32{t, a.right - kBarThickness, b, a.right};
    TimeScrollBarRect = Rect32{b - kBarThickness - kTimeBarAboveBottom, a.left, b - kTimeBarAboveBottom,
                               a.right - kBarThickness};
    // Both thumbs start at the full length of their bars and keep it when the update below returns
    // early, for example without a current track.
    PitchScrollThumbRect = Rect32{PitchScrollBarRect.top, PitchScrollBarRect.left + kThumbInset,
                                  PitchScrollBarRect.bottom, PitchScrollBarRect.right - kThumbInset};
    TimeScrollThumbRect = Rect32{TimeScrollBarRect.top + kThumbInset, TimeScrollBarRect.left,
                                 TimeScrollBarRect.bottom - kThumbInset, TimeScrollBarRect.right};
    UpdateScrollBarThumbs();
}

void UpdateScrollBarThumbs() {
    if (LaidOut(TimeScrollBarRect)) PlaceTimeThumb();
    if (LaidOut(PitchScrollBarRect)) PlacePitchThumb();
}

void ScrollBarHover(int32_t x, int32_t y) {
    // Both parts are cleared first and a hit on the time bar returns, so at most one of them is
    // nonzero.
    TimeScrollBarPart = 0;
    PitchScrollBarPart = 0;
    const Rect32& time = TimeScrollBarRect;
    if (PtInRectXY(x, y, time)) {
        // The thumb's right edge is exclusive: for a thumb from 352 to 600, x 351 gives 2, 352 and
        // 599 give 1, and 600 gives 3.
        TimeScrollBarPart = x < TimeScrollThumbRect.left ? 2u : (x >= TimeScrollThumbRect.right ? 3u : 1u);
        return;
    }
    const Rect32& pitch = PitchScrollBarRect;
    if (PtInRectXY(x, y, pitch)) {
        PitchScrollBarPart = y < PitchScrollThumbRect.top ? 2u : (y >= PitchScrollThumbRect.bottom ? 3u : 1u);
    }
}

bool ScrollBarClick(int32_t bar, uint32_t part) {
    if (part < 1 || part > 3) return false;
    Rect32 area{};
    EditorClientRect(&area, 1);
    if (bar == kTimeScrollBar) {
        if (part == 1) {
            // The origin is read only after the glide and zoom calls, since a ViewScrollX still in
            // motion would give the drag a stale start.
            SmoothScrollCancel();
            SmoothZoomStep(true);
            TimeThumbDragOrigin = static_cast<int32_t>(ViewScrollX);
            BeginEditorDragByKind(kDragKindTimeThumb);
            return true;
        }
        const float page = static_cast<float>(std::max(1, area.right - area.left));
        SmoothScrollStep(true);
        SmoothScrollTo(true, false, false, part == 2 ? ViewScrollX - page : ViewScrollX + page);
        return true;
    }
    if (part == 1) {
        BeginEditorDragByKind(kDragKindPitchThumb);
        return true;
    }
    const int32_t page = std::max(1, area.bottom - area.top);
    // The sign is the reverse of the time bar's: the part before the thumb adds a page here,
    // towards higher pitches.
    PitchScrollBy(part == 2 ? page : -page);
    return true;
}

void DragTimeThumb(int32_t distance, bool raw) {
    // If the wait fails the drag still goes on; the flag makes sure that only a mutex really taken
    // is released.
    const bool locked = NoteImageCacheMutex != nullptr && WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    SmoothScrollCancel();
    int64_t s = distance;
    if (!raw) {
        const int32_t length = TimeScrollBarRect.right - TimeScrollBarRect.left - kThumbInset;
        const double duration = DLTrackRecord(-1) != nullptr ? DLTrackDuration(-1) : 0.0;
        // With zoom 1, a 100 s track and a length of 1000, a distance of 50 scrolls 32 * 100 * 50
        // / 1000 = 160 pixels. A bar without length gives 0 instead of a division by zero.
        s = length > 0 ? static_cast<int64_t>(ViewZoomX * 32.0 * duration * distance / length + 0.5) : 0;
    }
    const int64_t width = TrackWidthPixels();
    // The distance counts from the fixed origin, not from the last move, so overshooting an end
    // adds up no error and dragging back returns to the same place.
    ViewScrollX = static_cast<float>(std::clamp<int64_t>(TimeThumbDragOrigin + s, 0, std::max<int64_t>(0, width)));
    const float pps = ViewZoomX * 32.0f;
    // Pixels become seconds again for the stored view start; at zoom 0 the division is skipped.
    if (pps > 0.0f) FepSetViewStart(-1, -1, ViewScrollX / pps);
    if (locked) ReleaseMutex(&NoteImageCacheMutex);
}

void ScrollToSelectionAfterPlayback(bool onlyWhenOutOfView) {
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr || selection->end < 0.0f) return;
    // A range that just touches the view's edges counts as visible, while one longer than the view
    // never does and so always causes a glide.
    if (onlyWhenOutOfView && selection->start >= ViewTimeRange[0] && selection->end <= ViewTimeRange[1]) return;
    SmoothScrollTo(true, false, false, std::max(0.0f, selection->start) * ViewZoomX * 32.0f);
}
