// The stacked track rows (see track_rows.h). Main thread.
#include "editor/view/track_rows.h"

#include <algorithm>

#include "document/tracks/track_table.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "platform/rectangles.h"

namespace {

// Lays the track rows out as one vertical stack and scrolls the view to a time and a row. Tops are
// not stored: they are summed from the row heights on each call, so a change in a track's list
// count moves the rows below it at once. ScrollToTimeAndRow uses the same sums to pick the row
// scroll.
constexpr float kTimeInset = 64.0f;

}  // namespace

int32_t TrackRowHeight(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    // A track without lists still gets one unit, 120 + 60 = 180 points; three lists give 420.
    return kTrackRowUnit * std::max<int32_t>(1, record->listCount) + 2 * kTrackRowMargin;
}

int32_t TrackRowTop(int32_t track) {
    int32_t top = 0;
    for (int32_t t = 0; t < track && t < static_cast<int32_t>(DLNumTracks); ++t) top += TrackRowHeight(t);
    return top;
}

int32_t TrackRowAtY(int32_t y) {
    int32_t top = 0;
    const int32_t count = static_cast<int32_t>(DLNumTracks);
    for (int32_t t = 0; t < count; ++t) {
        const int32_t height = TrackRowHeight(t);
        if (y >= top && y < top + height) return t;
        top += height;
    }
    // Also the answer for a negative y, so a caller must check the result before using it as a
    // track index.
    return count;
}

void ScrollToTimeAndRow(float time, int32_t row, bool keepRight) {
    Rect32 area{};
    EditorClientRect(&area, 1);
    if (time >= 0.0f) {
        const float x = ViewZoomX * 32.0f * time;
        float target = x - kTimeInset;
        if (keepRight) target = static_cast<float>(area.left) + x - static_cast<float>(area.right - area.left) + kTimeInset;
        ViewScrollX = std::clamp(target, 0.0f, static_cast<float>(std::max(0, ViewScrollMaxX)));
    }
    if (row < 0) return;
    const int32_t height = std::max(0, area.bottom - area.top);
    const int32_t top = TrackRowTop(row);
    const int32_t rowHeight = TrackRowHeight(row);
    int32_t target = ViewRowScroll;
    if (rowHeight >= height) {
        // The difference is negative here, which moves the scroll below the row's top: a row of
        // 420 at 180 in a view of 300 gives 180 + 60 = 240, cutting 60 off both ends.
        target = top - (height - rowHeight) / 2;
    } else if (top + rowHeight > ViewRowScroll + height) {
        target = top + rowHeight - height;
    } else if (top < ViewRowScroll) {
        target = top;
    }
    ViewRowScroll = std::max(0, target);
}
