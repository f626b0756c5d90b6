// The frame vertex batch: one process-wide array of 20-byte vertices to which every filled rectangle,
// gradient and line of a frame is appended, uploaded once per frame and drawn as quads. The fill count
// belongs to the frame, which passes it to every append. Positions are given in points and stored in
// backing pixels (platform/backing_scale.h). Main thread only; appends allocate nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backing_scale.h"
#include "platform/rectangles.h"

// One vertex as the vertex and colour pointers read it: x, y in pixels from the view's top-left corner
// (y downwards), z = 0 and w = 1 for batch vertices (u, v in a textured quad), then red, green, blue,
// alpha bytes.
struct GuiVertex {
    float x;
    float y;
    float z;
    float w;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};
static_assert(sizeof(GuiVertex) == 20, "GuiVertex is the 20-byte layout the GL pointers use");

// How many vertices the batch holds (852,068 quads); at most capacity - 1 are ever used.
constexpr uint32_t GuiVertexBatchCapacity = 3408272;

// The batch array: made by the GUI start-up, freed by FreeGuiResources; null before and after, when
// every append does nothing.
extern std::unique_ptr<GuiVertex[]> GuiVertexBatch;

// Points to backing pixels (x BackingScaleX, x BackingScaleY), unrounded.
inline float ScaleX(float points) { return points * BackingScaleX; }
inline float ScaleY(float points) { return points * BackingScaleY; }

// The four-corner append under every shape below, inline so that the notes pass's hundreds of thousands
// of ribbon columns a frame do not each pay a call. Corners in points; false, and nothing appended, when
// the batch does not exist or *count >= capacity - 4.
namespace vertex_batch_detail {
struct Corner {
    float x;
    float y;
    uint32_t argb;
};
inline void SetVertex(GuiVertex* vertex, const Corner& corner) {
    vertex->x = ScaleX(corner.x);
    vertex->y = ScaleY(corner.y);
    vertex->z = 0.0f;
    vertex->w = 1.0f;
    vertex->red = static_cast<uint8_t>(corner.argb >> 16);
    vertex->green = static_cast<uint8_t>(corner.argb >> 8);
    vertex->blue = static_cast<uint8_t>(corner.argb);
    vertex->alpha = static_cast<uint8_t>(corner.argb >> 24);
}
inline bool AppendCorners(uint32_t* count, const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
    if (!GuiVertexBatch || *count >= GuiVertexBatchCapacity - 4) return false;
    GuiVertex* vertices = &GuiVertexBatch[*count];
    SetVertex(&vertices[0], a);
    SetVertex(&vertices[1], b);
    SetVertex(&vertices[2], c);
    SetVertex(&vertices[3], d);
    *count += 4;
    return true;
}
}  // namespace vertex_batch_detail

// The appends. Each writes four vertices at *count, corners in the order (x, y), (x, y + height),
// (x + width, y + height), (x + width, y), and adds 4 to *count; colours are 32-bit ARGB. Nothing is
// appended, and false answered, when the batch does not exist or *count >= capacity - 4.
bool GLAddQuad(uint32_t* count, uint32_t argb, float x, float y, float width, float height);
bool GLFillRect(uint32_t* count, const Rect32* rect, uint32_t argb);
// Vertical gradient: the top colour at (x, y) and (x + width, y), the bottom colour at the lower corners.
bool GLAddGradientQuadV(uint32_t* count, uint32_t argbTop, uint32_t argbBottom, float x, float y, float width,
                        float height);
bool GLFillRectGradientV(uint32_t* count, const Rect32* rect, uint32_t argbTop, uint32_t argbBottom);
// Horizontal gradient: the left colour at the two left corners, the right colour at the two right ones.
bool GLAddGradientQuadH(uint32_t* count, uint32_t argbLeft, uint32_t argbRight, float x, float y, float width,
                        float height);
bool GLFillRectGradientH(uint32_t* count, const Rect32* rect, uint32_t argbLeft, uint32_t argbRight);

// A line one point thick from (x1, y1) to (x2, y2): a band one point high below it, or one point wide
// right of it when vertical. The first two corners take the start colour, the last two the end colour.
[[gnu::always_inline]] inline void GLAddLine(uint32_t* count, uint32_t argbStart, uint32_t argbEnd, float x1, float y1,
                                             float x2, float y2) {
    using vertex_batch_detail::AppendCorners;
    if (x1 != x2) {
        AppendCorners(count, {x1, y1, argbStart}, {x1, y1 + 1, argbStart}, {x2, y2 + 1, argbEnd}, {x2, y2, argbEnd});
    } else {
        AppendCorners(count, {x1, y1, argbStart}, {x1 + 1, y1, argbStart}, {x2 + 1, y2, argbEnd}, {x2, y2, argbEnd});
    }
}
// As GLAddLine, except that at a backing scale of 2 or more (vertical scale for a non-vertical line,
// horizontal for a vertical one) the first corner's x (y) becomes alt1 and the last corner's alt2.
void GLAddLineAltEnds(uint32_t* count, uint32_t argbStart, uint32_t argbEnd, float x1, float y1, float x2,
                      float y2, float alt1, float alt2);

// A vertical strip one column wide whose two ends may lie at different heights on its two edges: the
// corners (xOuter, topOuter), (xOuter, bottomOuter), (xInner, bottomInner), (xInner, topInner), all in
// argb. The rounded shapes build their arcs from these. Nothing is appended, and false answered, as
// for the other appends.
bool GLAddColumnStrip(uint32_t* count, uint32_t argb, float xOuter, float xInner, float topOuter, float topInner,
                      float bottomOuter, float bottomInner);
