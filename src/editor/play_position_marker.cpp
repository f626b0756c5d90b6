// The play-position line (see play_position_marker.h). Main thread, inside the frame.
#include "editor/play_position_marker.h"

#include "document/tracks/track_table.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/frame_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "recognition/layer_display.h"

namespace {

constexpr int32_t kBottomMargin = 40;
constexpr int32_t kBarRulerHeight = 24;

// Packs the colour with alpha in the top byte; the mask keeps only the low eight bits, so an alpha
// of 256 would become 0.
uint32_t ArgbOf(RGBColor c, uint32_t alpha) {
    return ((alpha & 0xFFu) << 24) | (RGBColorRed8(c) << 16) | (RGBColorGreen8(c) << 8) | RGBColorBlue8(c);
}

}  // namespace

// Softens the line by flanking it, one point to each side, with lines of half its alpha: 255 gives
// 127 at the sides.
void DrawSoftVLine(uint32_t* count, int32_t x, int32_t y1, int32_t y2, RGBColor colour, int32_t alpha) {
    const uint32_t a = static_cast<uint32_t>(alpha) & 0xFFu;
    const uint32_t centre = ArgbOf(colour, a);
    const uint32_t side = ArgbOf(colour, a / 2);
    const float top = static_cast<float>(y1);
    const float bottom = static_cast<float>(y2);
    GLAddLine(count, centre, centre, static_cast<float>(x), top, static_cast<float>(x), bottom);
    GLAddLine(count, side, side, static_cast<float>(x - 1), top, static_cast<float>(x - 1), bottom);
    GLAddLine(count, side, side, static_cast<float>(x + 1), top, static_cast<float>(x + 1), bottom);
}

void DrawPlayPositionMarker(uint32_t* count, int32_t areaHeight, int32_t axisHeight, const Rect32& view,
                            double pixelsPerSecond) {
    // Leaves PanelVertexReserve free for the panels. The signed 64-bit subtraction lets the limit
    // go negative, which then simply means no room.
    if (static_cast<int64_t>(*count) >= static_cast<int64_t>(GuiVertexBatchCapacity) - PanelVertexReserve) return;
    if (PlayCursorTime == kNoPlayCursor) return;
    // The cursor time is in hundredths of a second: 250 at 100 points per second lies 250 points
    // right of the time origin.
    const float x = static_cast<float>(static_cast<double>(PlayCursorTime) / 100.0 * pixelsPerSecond +
                                       MainAreaLeft(true));
    const float width = static_cast<float>(view.right - view.left);
    // The comparison with the main area's left edge is strict, so a cursor exactly on that edge is
    // not drawn.
    if (!(x >= 0.0f && x < width && x > static_cast<float>(MainAreaLeft(false)))) return;
    if (!(x + static_cast<float>(view.left) >= 0.0f && x + static_cast<float>(view.left) < width)) return;
    // The line is built from its lower end upwards. An area height of 700 and an axis height of
    // 600 give y1 = 660 and y2 = 660 - 624 = 36, so it spans the axis and the bar ruler.
    const float y = static_cast<float>(areaHeight - kBottomMargin);
    const int32_t y1 = static_cast<int32_t>(y);
    const int32_t y2 = static_cast<int32_t>(y - static_cast<float>(axisHeight + kBarRulerHeight));
    DrawSoftVLine(count, static_cast<int32_t>(x), y1, y2, DLSelectedLayersColour(DLCurrentTrack, false), 255);
}
