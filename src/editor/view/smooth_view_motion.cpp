// The anchored horizontal zoom (see smooth_view_motion.h). Relies on editor/view/view_time_axis.h and
// editor/view/view_scroll_range.h for the scroll clamps, document/feps/fep_view_state.h for the stored zoom and
// the note image cache's mutex. Main thread.
#include "editor/view/smooth_view_motion.h"

#include <algorithm>

#include "document/feps/fep_view_state.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_range.h"
#include "editor/view/view_time_axis.h"
#include "gui/toolkit/main_view_presence.h"
#include "platform/clocks.h"
#include "platform/task.h"

uint8_t ViewZoomToFit = 0;
SmoothScrollRecord SmoothZoomState = kSmoothScrollIdle;
float SmoothZoomAnchor = 0.0f;
float ZoomScrollShift = 0.0f;

namespace {

constexpr int32_t kZoomDuration = 60;

// x moved so that the time under the anchor a stays when pixels per second go from oldPps to newPps.
float KeepAnchor(float x, float a, float oldPps, float newPps) { return (x + a) * newPps / oldPps - a; }

}  // namespace

void SmoothZoomTo(bool /*atPointer*/, int32_t anchorX, float zoom) {
    const bool locked = NoteImageCacheMutex != nullptr && WaitForMutex(&NoteImageCacheMutex, kWaitForever) == 0;
    SmoothZoomState = SmoothScrollRecord{ViewZoomX, zoom, static_cast<int32_t>(GetTime100ths()), kZoomDuration};
    const int32_t x = anchorX == kZoomAtPointer ? EditorPointer.x : anchorX;
    SmoothZoomAnchor = static_cast<float>(x - MainAreaLeft(false));
    const float old = ViewZoomX;
    SmoothZoomStep(true);
    if (old > zoom) ClampScrollToTrackEnd();
    if (locked) ReleaseMutex(&NoteImageCacheMutex);
}

void SmoothZoomStep(bool finish) {
    if (!SmoothZoomActive()) return;
    const float oldPps = ViewZoomX * 32.0f;
    if (finish) {
        ViewZoomX = SmoothZoomState.to;
        FepSetViewScale(-1, -1, ViewZoomX);
    }
    const float newPps = ViewZoomX * 32.0f;
    const float a = SmoothZoomAnchor;
    if (oldPps > 0.0f) {
        const float before = ViewScrollX;
        ViewScrollX = std::max(0.0f, KeepAnchor(ViewScrollX, a, oldPps, newPps));
        ZoomScrollShift += ViewScrollX - before;
        if (SmoothScrollActive()) {
            SmoothScrollState.from = KeepAnchor(SmoothScrollState.from, a, oldPps, newPps);
            SmoothScrollState.to = KeepAnchor(SmoothScrollState.to, a, oldPps, newPps);
        }
    }
    SmoothZoomState = kSmoothScrollIdle;
    SmoothZoomAnchor = 0.0f;
    ViewUpdateScrollRange();
    ChordTrackDirty = true;
}

bool SmoothZoomActive() { return SmoothZoomState.startTime >= 0; }

void ViewAnimationsInit() { SmoothScrollState = kSmoothScrollIdle; }
