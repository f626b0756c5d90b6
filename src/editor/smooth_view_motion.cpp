// The smooth horizontal zoom and scroll (see smooth_view_motion.h). Main thread.
#include "editor/smooth_view_motion.h"

#include <algorithm>

#include "editor/view_pointer_state.h"
#include "editor/view_scroll_state.h"

uint8_t ViewZoomToFit = 0;

void SmoothZoomTo(float zoom, int32_t /*flag*/, int32_t /*anchor*/) { ViewZoomX = zoom; }

void SmoothZoomStep(int32_t /*frames*/) {}

void SmoothScrollTo(float target, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {
    ViewScrollX = std::clamp(target, 0.0f, static_cast<float>(ViewScrollMaxX));
}
