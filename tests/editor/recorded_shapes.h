// A vertex batch of its own for the editor's drawing tests, read back shape by shape: every four
// vertices the drawings append are one shape (a line or a quad) with its first and last corner and
// their colours. Installs the batch and a backing scale of 1 for its life. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/backing_scale.h"

// One appended shape: corner 0 (x, y) and corner 3 (x3, y3), their ARGB colours, and corner 1.
struct Shape {
    float x, y;    // corner 0: a line's start, a quad's top-left
    float x1, y1;  // corner 1: a vertical line's start + 1 in x; a quad's bottom-left
    float x3, y3;  // corner 3: a line's end, a quad's top-right
    uint32_t argb;     // corner 0's colour
    uint32_t argbEnd;  // corner 3's colour
    uint32_t Alpha() const { return argb >> 24; }
    uint32_t AlphaEnd() const { return argbEnd >> 24; }
    uint32_t Rgb() const { return argb & 0xFFFFFFu; }
    bool Vertical() const { return x == x3 && x1 == x + 1.0f; }
};

class RecordedShapes {
public:
    RecordedShapes() : saved_(std::move(GuiVertexBatch)), scaleX_(BackingScaleX), scaleY_(BackingScaleY) {
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        BackingScaleX = BackingScaleY = 1.0f;
    }
    ~RecordedShapes() {
        GuiVertexBatch = std::move(saved_);
        BackingScaleX = scaleX_;
        BackingScaleY = scaleY_;
    }
    RecordedShapes(const RecordedShapes&) = delete;
    RecordedShapes& operator=(const RecordedShapes&) = delete;

    static uint32_t Argb(const GuiVertex& v) {
        return (static_cast<uint32_t>(v.alpha) << 24) | (static_cast<uint32_t>(v.red) << 16) |
               (static_cast<uint32_t>(v.green) << 8) | v.blue;
    }

    // The shapes appended from vertex `from` up to `count`.
    static std::vector<Shape> Read(uint32_t count, uint32_t from = 0) {
        std::vector<Shape> shapes;
        for (uint32_t i = from; i + 3 < count; i += 4) {
            const GuiVertex* v = &GuiVertexBatch[i];
            shapes.push_back(Shape{v[0].x, v[0].y, v[1].x, v[1].y, v[3].x, v[3].y, Argb(v[0]), Argb(v[3])});
        }
        return shapes;
    }

    uint32_t count = 0;

private:
    std::unique_ptr<GuiVertex[]> saved_;
    float scaleX_;
    float scaleY_;
};
