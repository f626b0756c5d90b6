// The editing view's vertical and row scroll with their maxima and the scroll glide
// (see view_scroll_state.h). Relies on editor/ drag and press state, the scroll bars for the editing
// area's width, the transport for whether audio plays and document/feps/fep_view_state.h for the stored
// view start. Main thread.
#include "editor/view/view_scroll_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio_io/playback/transport.h"
#include "document/feps/fep_view_state.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/drag/press_state.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/track_rows.h"
#include "editor/view/view_pointer_state.h"
#include "platform/clocks.h"

// Moves the horizontal scroll to a target over several frames. SmoothScrollTo limits the target,
// records start, end, time and duration in SmoothScrollState and stores the view start;
// SmoothScrollStep then has to run each frame to move ViewScrollX until it lands. The sign of the
// duration picks the motion, negative for the sine curve and positive for the approach, and a
// negative start time means that nothing runs.
int32_t ViewScrollY = 0;
int32_t ViewRowScroll = 0;
int32_t ViewScrollMaxX = 2480;
SmoothScrollRecord SmoothScrollState = kSmoothScrollIdle;

namespace {

float PixelsPerSecond() { return ViewZoomX * 32.0f; }

float TrackWidthPixels() {
    if (DLTrackRecord(-1) == nullptr) return 0.0f;
    return static_cast<float>(DLTrackDuration(-1)) * PixelsPerSecond();
}

bool AudioPlaysOrRecords() { return DLIsPlayingOrRecording(0, nullptr, nullptr, nullptr); }

}  // namespace

int32_t ViewScrollYMax() { return 0; }

int32_t ViewRowScrollMax() {
    Rect32 area{};
    EditorClientRect(&area, 1);
    const int32_t rows = TrackRowTop(static_cast<int32_t>(DLNumTracks));
    return std::max(0, rows - std::max(0, area.bottom - area.top));
}

void SmoothScrollTo(bool force, bool immediate, bool eased, float target) {
    // Runs before the drag test below, so even a call which that test turns away first brings a
    // running glide to its target.
    if (SmoothScrollActive() && eased) ViewScrollX = SmoothScrollState.to;
    if (!force && !immediate) {
        const uint32_t drag = DragAction;
        // Thumb drags, a FepList list drag and a ruler (time zoom) drag hold the view where the pointer is.
        if (drag == kDragTimeThumb || drag == kDragPitchThumb || drag == kDragLoopList || drag == kDragTimeZoom ||
            RubberBandActive != 0) {
            return;
        }
    }
    // Without a current track the width is 0, so every target becomes 0. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    target = std::clamp(target, 0.0f, std::max(0.0f, TrackWidthPixels()));
    SmoothScrollState.from = ViewScrollX;
    SmoothScrollState.to = target;
    // An immediate move stores -1, so no glide counts as running and the last line of this
    // function sets the scroll itself.
    SmoothScrollState.startTime = immediate ? -1 : static_cast<int32_t>(GetTime100ths());
    if (eased) {
        if (immediate) {
            SmoothScrollState.duration = 0;
        } else {
            const int32_t longest = AudioPlaysOrRecords() ? kEasedGlidePlaying : kEasedGlideQuiet;
            const float width = static_cast<float>(EditorAreaRight() - MainAreaLeft(false));
            const float pps = PixelsPerSecond();
            // Half the visible seconds times the longest glide: 640 pixels at 640 pixels per
            // second show 1 second, so a quiet glide takes 15 of its 30 hundredths.
            const int32_t span = pps > 0.0f ? static_cast<int32_t>(width / pps * 0.5f * static_cast<float>(longest))
                                            : longest;
            SmoothScrollState.duration = -std::min(span, longest);
        }
    } else {
        SmoothScrollState.duration = immediate ? 0 : (force ? kApproachForced : kApproachUnforced);
    }
    const float pps = PixelsPerSecond();
    // Stores the target and not the moving position, so the saved view start is already final
    // while the glide still runs.
    if (pps > 0.0f) FepSetViewStart(-1, -1, target / pps);
    if (immediate) ViewScrollX = target;
}

void SmoothScrollStep(bool finish) {
    if (!SmoothScrollActive()) return;
    const int32_t elapsed = ClockTicksSince(static_cast<uint32_t>(SmoothScrollState.startTime), GetTime100ths());
    const int32_t span = std::abs(SmoothScrollState.duration);
    const float to = SmoothScrollState.to;
    if (elapsed < span && ViewScrollX != to && !finish) {
        if (SmoothScrollState.duration < 0) {
            // The sine runs from -1 to 1 as p goes from 0 to 1, so motion starts and ends slowly:
            // from 0 to 1000, a quarter of the time gives about 146 and half gives 500.
            const float p = std::clamp(static_cast<float>(elapsed) / static_cast<float>(span), 0.0f, 1.0f);
            const float e = (std::sin((p - 0.5f) * std::numbers::pi_v<float>) + 1.0f) / 2.0f;
            float x = SmoothScrollState.from + (to - SmoothScrollState.from) * e;
            x = to >= SmoothScrollState.from ? std::min(x, to) : std::max(x, to);
            ViewScrollX = std::max(0.0f, x);
        } else {
            // Duration 100 divides the remaining distance by 2 and 1000 divides it by 20: a forced
            // approach with 400 pixels left moves 200, then 100.
            const float step = (to - ViewScrollX) / static_cast<float>(SmoothScrollState.duration / 50);
            if (to > ViewScrollX) {
                // At least one pixel a frame, since a pure share of the distance would shrink
                // without arriving; the min stops the step at the target.
                ViewScrollX = std::min(ViewScrollX + std::max(1.0f, step), to);
            } else {
                ViewScrollX = std::max(ViewScrollX + std::min(-1.0f, step), to);
            }
            ViewScrollX = std::max(0.0f, ViewScrollX);
        }
        return;
    }
    ViewScrollX = std::max(0.0f, to);
    SmoothScrollState = kSmoothScrollIdle;
}

void SmoothScrollCancel() { SmoothScrollState = kSmoothScrollIdle; }

bool SmoothScrollActive() { return SmoothScrollState.startTime >= 0; }
