// The pens of the brush-and-pen drawing layer: a colour or a brush (the pen keeps its own copy), a
// whole-number width of at least 1, one line cap, a line join, a miter limit and a dash style; custom
// dash lengths are kept but never drawn. Applying a pen sets a cairo context's stroke state. Value
// objects owned by their maker; one thread at a time per pen.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus_brushes.h"
#include "platform/gdiplus_types.h"

namespace MacGdiplus {

// Pen kinds; the kind doubles as the drawing mode of the calls that draw straight on the context.
constexpr uint32_t kPenColor = 2;  // stroke
constexpr uint32_t kPenBrush = 3;  // fill (with the pen's brush) and stroke

// Line caps and joins, numbered as the context takes them.
constexpr uint32_t kLineCapButt = 0;
constexpr uint32_t kLineCapRound = 1;
constexpr uint32_t kLineCapSquare = 2;
constexpr uint32_t kLineJoinMiter = 0;
constexpr uint32_t kLineJoinRound = 1;
constexpr uint32_t kLineJoinBevel = 2;

// Dash styles with a pattern: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
constexpr uint32_t kDashStyleSolid = 0;
constexpr uint32_t kDashStyleDashDotDot = 4;

class Pen {
public:
    // A colour pen (kind 2).
    Pen(const Color& color, float width);
    // A brush pen (kind 3) owning a copy of a solid or gradient brush; its colour is the brush's.
    Pen(const Brush& brush, float width);
    Pen(const Pen& other);
    Pen& operator=(const Pen& other);
    ~Pen() = default;

    // The width truncated to a whole number, at least 1 (0.5 gives 1, 2.7 gives 2).
    void SetWidth(float width);
    // All three write the one cap field; SetLineCap keeps the end cap.
    void SetLineCap(uint32_t startCap, uint32_t endCap, uint32_t dashCap);
    void SetStartCap(uint32_t cap);
    void SetEndCap(uint32_t cap);
    // Joins 0 and 1 are stored, 2 is ignored (the join stays as it was), larger values store 0.
    void SetLineJoin(uint32_t join);
    void SetMiterLimit(float limit);
    void SetDashStyle(uint32_t style);
    // Keeps count lengths (as doubles) and the offset and flags them; they are never drawn.
    void SetDashPattern(const float* lengths, uint32_t count, float offset);
    // No brush, width 1, dash fields 0, kind 2.
    void Reset();

    Color GetColor() const { return color; }
    const Brush* GetBrush() const { return brush.get(); }
    float GetWidth() const { return width; }
    uint32_t GetLineCap() const { return lineCap; }
    uint32_t GetLineJoin() const { return lineJoin; }
    float GetMiterLimit() const { return miterLimit; }
    uint32_t GetDashStyle() const { return dashStyle; }
    bool HasCustomDash() const { return customDash != 0; }
    uint32_t GetCustomDashCount() const { return customDashCount; }
    float GetDashOffset() const { return dashOffset; }
    const std::vector<double>& GetCustomDashLengths() const { return customDashLengths; }
    uint32_t GetKind() const { return kind; }

    // Sets the context's stroke colour (the pen's colour), line width, cap and join as stored, and the
    // dash pattern of styles 0 to 4 (phase 0); other styles leave the context's dash as it was.
    void Apply(cairo_t* context) const;

private:
    Color color;
    std::unique_ptr<Brush> brush;
    float width = 1.0f;
    uint32_t lineCap = kLineCapButt;
    uint32_t lineJoin = kLineJoinMiter;
    float miterLimit = 10.0f;
    uint32_t dashStyle = kDashStyleSolid;
    uint32_t customDash = 0;
    uint32_t customDashCount = 0;
    float dashOffset = 0.0f;
    std::vector<double> customDashLengths;
    uint32_t kind = kPenColor;
};

}  // namespace MacGdiplus
