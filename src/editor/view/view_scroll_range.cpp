// The editing view's horizontal scroll range (see view_scroll_range.h). Main thread.
#include "editor/view/view_scroll_range.h"

#include "document/tracks/track_table.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_time_axis.h"
#include "platform/main_window_slots.h"
#include "platform/window_changes.h"

namespace {

// Beside the strip: the inner margin and the scroll bar's allowance.
constexpr int32_t kRangeMargins = 8 + 16;

// Seconds at which the current track's last analysis frame ends; 0 without a current track.
double TrackScrollLength() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return 0.0;
    return static_cast<double>(track->frameCount) * track->timeStep;
}

}  // namespace

void ViewUpdateScrollRange() {
    const int32_t content = static_cast<int32_t>(ViewZoomX * 32.0 * TrackScrollLength() + 0.5);
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    const int32_t range = KeyboardStripWidth() + kRangeMargins + content + (bounds.right - bounds.left);
    SetScrollRange(kEditingViewHandle, 0, 0, range, 1);
}
