// The clip ticks (see clip_ticks.h). Main thread, inside the frame.
#include "editor/drag/clip_ticks.h"

#include <algorithm>

#include "document/tracks/level_pitch_conversions.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/notes/notes_pass.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/lower_band.h"

namespace {

// The view's background (6, 20, 30), opaque.
constexpr uint32_t kViewBackgroundArgb = 0xFF06141E;
constexpr int32_t kBottomMargin = 40;
constexpr float kTickFloor = 0.1f;

// The subtraction is done in 64-bit signed arithmetic, so a capacity smaller than the reserve
// gives a negative limit instead of wrapping.
bool PanelReserveReached(const uint32_t* count) {
    return static_cast<int64_t>(*count) >= static_cast<int64_t>(GuiVertexBatchCapacity) - PanelVertexReserve;
}

}  // namespace

float ClipFullRedLevel() { return DLDecibelsToGainF(10) * kClipLevel; }

void DrawClipTicks(uint32_t* vertexCount, int32_t viewHeight, const Rect32& view, const float* levels) {
    if (PanelReserveReached(vertexCount)) return;
    const Rect32 band{viewHeight - kBottomMargin, LowerBandRect.left, LowerBandRect.bottom + kBottomMargin,
                      EditorAreaRight()};
    // Painted before the null check, so the band is filled even when there are no levels to show.
    GLFillRect(vertexCount, &band, kViewBackgroundArgb);
    if (levels == nullptr) return;
    const float fullRed = ClipFullRedLevel();
    const float top = static_cast<float>(TimeScrollBarRect.top - 7);
    const float bottom = static_cast<float>(TimeScrollBarRect.top - 2);
    for (int32_t x = view.left; x < view.right; ++x) {
        // levels holds one value per pixel column, starting at view.left.
        const float v = levels[x - view.left];
        // The negated test also skips NaN.
        if (!(v > kClipLevel)) continue;
        // Checked again for each tick because every line uses up vertices; the remaining ticks are
        // dropped once the reserve is reached.
        if (PanelReserveReached(vertexCount)) return;
        const float r = std::min(1.0f, (v - kClipLevel) / (fullRed - kClipLevel));
        if (!(r > kTickFloor)) continue;
        // Rounds to the nearest step: r of 0.5 gives 128, so the colour is 0xFF800000.
        const uint32_t red = static_cast<uint32_t>(255.0f * r + 0.5f);
        const uint32_t argb = 0xFF000000u | (red << 16);
        const float px = static_cast<float>(x);
        GLAddLine(vertexCount, argb, argb, px, top, px, bottom);
    }
}
