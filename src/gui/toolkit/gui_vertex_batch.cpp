// The frame vertex batch and its appends (see gui_vertex_batch.h). Reads the backing scale
// (platform/backing_scale.h). Main thread only.
#include "gui/toolkit/gui_vertex_batch.h"

#include "platform/backing_scale.h"

// Turns rectangles, gradients and lines into four-corner quads in the shared batch. The Rect32
// forms convert to position and size and call the float forms, which order the corners and hand
// them to AppendCorners; that checks for room, scales to pixels and advances the caller's count.
std::unique_ptr<GuiVertex[]> GuiVertexBatch;

namespace {

using vertex_batch_detail::AppendCorners;

// The right and bottom edges are exclusive: left 10 and right 30 give a width of 20.
float RectWidth(const Rect32* rect) { return static_cast<float>(rect->right - rect->left); }
float RectHeight(const Rect32* rect) { return static_cast<float>(rect->bottom - rect->top); }

}  // namespace

bool GLAddQuad(uint32_t* count, uint32_t argb, float x, float y, float width, float height) {
    // A solid quad is a gradient whose two colours are equal.
    return GLAddGradientQuadV(count, argb, argb, x, y, width, height);
}

bool GLFillRect(uint32_t* count, const Rect32* rect, uint32_t argb) {
    return GLAddQuad(count, argb, static_cast<float>(rect->left), static_cast<float>(rect->top), RectWidth(rect),
                     RectHeight(rect));
}

bool GLAddGradientQuadV(uint32_t* count, uint32_t argbTop, uint32_t argbBottom, float x, float y, float width,
                        float height) {
    return AppendCorners(count, {x, y, argbTop}, {x, y + height, argbBottom}, {x + width, y + height, argbBottom},
                         {x + width, y, argbTop});
}

bool GLFillRectGradientV(uint32_t* count, const Rect32* rect, uint32_t argbTop, uint32_t argbBottom) {
    return GLAddGradientQuadV(count, argbTop, argbBottom, static_cast<float>(rect->left),
                              static_cast<float>(rect->top), RectWidth(rect), RectHeight(rect));
}

bool GLAddGradientQuadH(uint32_t* count, uint32_t argbLeft, uint32_t argbRight, float x, float y, float width,
                        float height) {
    return AppendCorners(count, {x, y, argbLeft}, {x, y + height, argbLeft}, {x + width, y + height, argbRight},
                         {x + width, y, argbRight});
}

bool GLFillRectGradientH(uint32_t* count, const Rect32* rect, uint32_t argbLeft, uint32_t argbRight) {
    return GLAddGradientQuadH(count, argbLeft, argbRight, static_cast<float>(rect->left),
                              static_cast<float>(rect->top), RectWidth(rect), RectHeight(rect));
}

void GLAddLineAltEnds(uint32_t* count, uint32_t argbStart, uint32_t argbEnd, float x1, float y1, float x2,
                      float y2, float alt1, float alt2) {
    // An exact comparison: the slightest difference in x takes the band-below form, and only equal
    // x values widen to the right.
    if (x1 != x2) {
        bool dense = BackingScaleY >= 2.0f;
        // Only the upper edge moves. From (0, 0) to (10, 5) with alt1 0.5 and alt2 10.5, a dense
        // display gets (0.5, 0), (0, 1), (10, 6), (10.5, 5).
        AppendCorners(count, {dense ? alt1 : x1, y1, argbStart}, {x1, y1 + 1, argbStart}, {x2, y2 + 1, argbEnd},
                      {dense ? alt2 : x2, y2, argbEnd});
    } else {
        bool dense = BackingScaleX >= 2.0f;
        AppendCorners(count, {x1, dense ? alt1 : y1, argbStart}, {x1 + 1, y1, argbStart}, {x2 + 1, y2, argbEnd},
                      {x2, dense ? alt2 : y2, argbEnd});
    }
}

bool GLAddColumnStrip(uint32_t* count, uint32_t argb, float xOuter, float xInner, float topOuter, float topInner,
                      float bottomOuter, float bottomInner) {
    // Runs down the outer edge and back up the inner one, so the corners follow the outline and
    // the quad does not cross itself.
    return AppendCorners(count, {xOuter, topOuter, argb}, {xOuter, bottomOuter, argb}, {xInner, bottomInner, argb},
                         {xInner, topInner, argb});
}
