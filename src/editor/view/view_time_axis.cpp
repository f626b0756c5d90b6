// The editing view's time axis (see view_time_axis.h). Main thread.
#include "editor/view/view_time_axis.h"

#include <algorithm>
#include <cmath>

#include "document/feps/fep_view_state.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/smooth_view_motion.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/toolkit/panel_area.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

// Maps track time to view pixels and back, and uses that mapping to bring times into view and to
// limit zoom and scroll. ScrollToTime compares the time's pixel with the visible stretch and hands
// a new position to the smooth scroll, while ClampScrollToTrackEnd changes ViewScrollX directly.
// Positions here count from time 0 at the main area's left edge, except in TimeToViewX and
// ViewXToTime, which add or remove that edge.
int32_t NoteAreaWidth = 0;

namespace {

constexpr int32_t kStripOff = 12;
constexpr int32_t kStripOn = 42;
constexpr int32_t kStripUnpitched = 64;
// The docked panels' right edge less this is the right edge bringing a time into view counts with.
constexpr int32_t kRightAllowance = 16;
// How far from the left edge a time brought into view stands.
constexpr int32_t kLeftInset = 6;
constexpr float kMaxMinimumZoom = 4.0f;
constexpr float kNoBarsMinimumZoom = 0.1f;

float PixelsPerSecond() { return ViewZoomX * 32.0f; }

// The current track when it has bar lines, else null.
const DLTrack* TrackWithBars() {
    const DLTrack* track = DLTrackRecord(-1);
    return track != nullptr && track->barCount > 0 ? track : nullptr;
}

int32_t EditingAreaWidth() {
    Rect32 area{};
    EditorClientRect(&area, 1);
    return area.right - area.left;
}

// Eased but neither forced nor immediate, so SmoothScrollTo ignores the request during the drags
// that hold the view.
void ScrollTo(int32_t position) { SmoothScrollTo(false, false, true, static_cast<float>(position)); }

}  // namespace

int32_t KeyboardStripWidth() {
    if (ShowKeyboard == 0) return kStripOff;
    return EditMode == kEditModeUnpitched ? kStripUnpitched : kStripOn;
}

float TimeToViewX(float seconds) {
    return static_cast<float>(MainAreaLeft(false)) + seconds * PixelsPerSecond() - ViewScrollX;
}

float ViewXToTime(float x) {
    const float pps = PixelsPerSecond();
    // Written as a negation so that a NaN zoom also ends here instead of reaching the division.
    if (!(pps > 0.0f)) return 0.0f;
    return (x - static_cast<float>(MainAreaLeft(false)) + ViewScrollX) / pps;
}

void ScrollToTime(uint32_t pageMode, uint32_t flags, uint32_t /*zoomMargin*/, float time, float endTime) {
    if (time < 0.0f) return;
    Rect32 view{};
    GetClientRect(kEditingViewHandle, &view);
    view.right = ViewRectInsidePanels(view).right - kRightAllowance;
    const int32_t left = MainAreaLeft(false);
    const float pps = PixelsPerSecond();
    const int32_t target = static_cast<int32_t>(time * pps);
    const int32_t scroll = static_cast<int32_t>(ViewScrollX + 0.5f);
    int32_t next = 0;
    int32_t rightLimit = 0;
    if (pageMode != 0) {
        const int32_t w = NoteAreaWidth;
        // The right margin grows with the zoom, up to half the width: 1280 pixels at zoom 7 give
        // 180, so the limit stands 1094 pixels past the scroll.
        const int32_t margin =
            std::min(w / 2, static_cast<int32_t>(ViewZoomX * static_cast<float>(w * 9 / 64) / 7.0f + 0.5f));
        rightLimit = w - margin + scroll - kLeftInset;
        next = std::max(0, target);
    } else {
        const int32_t visible = view.right - left - view.left;
        const float end = endTime == -1.0f ? static_cast<float>(DLTrackDuration(-1)) : endTime;
        const int32_t endPixel = static_cast<int32_t>(pps * end);
        next = std::min(ViewScrollMaxX, std::max(0, target - visible / 2 + kLeftInset));
        // Keeps the end from moving left of 15/16 of the visible width. With 1000 visible pixels,
        // a target at 2000 asks for 1506, but an end at 2200 holds it to 2200 - 937 = 1263.
        next = std::min(next, std::max(0, endPixel - visible * 15 / 16));
        rightLimit = scroll + visible / 2 - kLeftInset;
    }
    const float leftEdge = ViewScrollX + static_cast<float>(view.left);
    if ((flags & 1u) == 0) {
        // A time already between the left edge, with one pixel of tolerance, and the right limit
        // needs no scroll.
        if (rightLimit >= target && static_cast<float>(target) >= leftEdge - 1.0f) return;
        if (target > rightLimit && static_cast<float>(target) >= leftEdge + kLeftInset) {
            ScrollTo(next);
            return;
        }
    }
    // Reached when flag bit 0 is set or the time lies left of the view; a target at 2000 scrolls
    // to 1994 if the maximum allows it.
    ScrollTo(std::min(ViewScrollMaxX, std::max(0, target - kLeftInset)));
}

float MinHorizontalZoom() {
    const DLTrack* track = TrackWithBars();
    if (track == nullptr) return kNoBarsMinimumZoom;
    const double lastBar = DLTrackDuration(-1);
    if (!(lastBar > 0.0)) return kMaxMinimumZoom;
    // Solves width = seconds x zoom x 32 for the zoom: 1280 pixels over 40 seconds give 1.0, while
    // a short track is capped at 4.0.
    const float fill = static_cast<float>(EditingAreaWidth() / lastBar / 32.0);
    return std::min(kMaxMinimumZoom, fill);
}

void ClampScrollToTrackEnd() {
    if (TrackWithBars() == nullptr) return;
    const int32_t lastBarX = static_cast<int32_t>(PixelsPerSecond() * static_cast<float>(DLTrackDuration(-1)) - ViewScrollX);
    const int32_t area = EditingAreaWidth();
    if (area <= lastBarX) return;
    // Scrolls back by the gap right of the track's end: an area of 1000 with the end at 900 takes
    // a scroll of 500 to 400.
    ViewScrollX = std::max(0.0f, ViewScrollX - static_cast<float>(area - lastBarX));
    SetTimeZoom(ViewScrollX);
}

bool NoteFullyVisible(uint32_t note) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || note >= track->noteLists[0].count || !(ViewZoomX > 0.0f)) return false;
    const DLNote& n = track->noteLists[0].notes[note];
    // One over the zoom is the time 32 pixels cover: at zoom 4, 0.25 seconds at 128 pixels per
    // second. The check above keeps this from dividing by zero.
    const float margin = 1.0f / ViewZoomX;
    return n.placementEnd + margin < ViewTimeRange[1] && n.placementStart - margin >= ViewTimeRange[0];
}
