// The brushes of the brush-and-pen drawing layer: the plain brush (opaque white), the solid brush and
// the linear gradient brush, whose colour function and blend table turn into a cairo linear pattern
// at drawing time, tiled across the area it fills when its own extent is shorter. Brushes are value
// objects owned by whoever makes them; a pattern made for drawing is kept until the next drawing or the
// brush's end. One thread at a time per brush (drawing is main-thread work).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus_types.h"

namespace MacGdiplus {

// Brush types.
constexpr int32_t kBrushPlain = -1;
constexpr int32_t kBrushSolid = 0;
constexpr int32_t kBrushLinearGradient = 4;

class GdiplusBase {};

class Brush : public GdiplusBase {
public:
    Brush() = default;
    virtual ~Brush() = default;
    // Sets the context's fill (source) colour: opaque white for a plain brush.
    virtual void ApplyFillColor(cairo_t* context) const;
    // The brush's colour; a plain brush has none and answers all zeros.
    virtual Color GetColor() const;
    int32_t GetType() const { return brushType; }

protected:
    Brush(const Brush&) = default;
    Brush& operator=(const Brush&) = default;
    explicit Brush(int32_t type) : brushType(type) {}
    int32_t brushType = kBrushPlain;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) : Brush(kBrushSolid), color(color) {}
    SolidBrush(const SolidBrush&) = default;
    SolidBrush& operator=(const SolidBrush&) = default;
    void ApplyFillColor(cairo_t* context) const override;
    Color GetColor() const override { return color; }

private:
    Color color;
};

// Gradient modes: the direction from start to end.
constexpr uint32_t kGradientHorizontal = 0;
constexpr uint32_t kGradientVertical = 1;
constexpr uint32_t kGradientForwardDiagonal = 2;   // x and y grow together
constexpr uint32_t kGradientBackwardDiagonal = 3;  // x and y change in opposite directions

// Most entries SetBlend takes.
constexpr uint32_t kMaxBlendCount = 256;

class LinearGradientBrush : public Brush {
public:
    // From two points and the colours at them. The mode follows the direction: vertical when the x
    // coordinates are equal, else horizontal when the y coordinates are, else a diagonal; the angle is
    // atan(dy / dx).
    LinearGradientBrush(PointF start, PointF end, const Color& first, const Color& second);
    LinearGradientBrush(Point start, Point end, const Color& first, const Color& second);
    // Across a rectangle in a mode: mode 0 along the top edge, 1 down the left edge, 2 from the top
    // right to the bottom left corner, 3 from the top left to the bottom right; other modes leave both
    // points at the origin.
    LinearGradientBrush(const RectF& rect, const Color& first, const Color& second, uint32_t mode);
    LinearGradientBrush(const Rect& rect, const Color& first, const Color& second, uint32_t mode);
    // Across a rectangle along its top edge at an angle in degrees (stored in radians); mode 3 for
    // angles up to 90, else 2.
    LinearGradientBrush(const RectF& rect, const Color& first, const Color& second, float angleDegrees,
                        bool isAngleScalable);
    LinearGradientBrush(const LinearGradientBrush& other);
    LinearGradientBrush& operator=(const LinearGradientBrush& other);
    ~LinearGradientBrush() override;

    // Replaces the blend table (factors and positions, count entries) when 1 <= count <= 256 and every
    // value lies in [0, 1]; otherwise changes nothing.
    void SetBlend(const float* factors, const float* positions, uint32_t count);
    // The colour function at t: stops from the blend table (the first colour where the factor is 0,
    // else the second colour times the factor), interpolated linearly; before the first stop its colour,
    // beyond the last the last one's.
    Color ColorAt(float t) const;
    // Fills the context's current clip over the rectangle (x0, y0)-(x1, y1) with the gradient, tiled
    // along its direction when its extent is shorter than the rectangle's; nothing for a gradient of
    // zero extent along its direction.
    void DrawInRect(cairo_t* context, double x0, double y0, double x1, double y1);

    uint32_t GetMode() const { return mode; }
    float GetAngle() const { return angle; }
    PointF GetStart() const { return PointF{static_cast<float>(startX), static_cast<float>(startY)}; }
    PointF GetEnd() const { return PointF{static_cast<float>(endX), static_cast<float>(endY)}; }
    uint32_t GetBlendCount() const { return blendCount; }
    const std::vector<float>& GetBlendFactors() const { return blendFactors; }
    const std::vector<float>& GetBlendPositions() const { return blendPositions; }

private:
    void SetPoints(double x0, double y0, double x1, double y1);
    void SetRect(const RectF& rect, uint32_t rectMode);
    void ReleasePattern();

    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    Color secondColor;
    Color firstColor;
    cairo_pattern_t* pattern = nullptr;  // made at drawing time, kept until the next drawing
    float angle = 0.0f;                  // radians
    bool isAngleScalable = false;
    uint32_t mode = kGradientHorizontal;
    uint32_t blendCount = 2;
    std::vector<float> blendFactors = {0.0f, 1.0f};
    std::vector<float> blendPositions = {0.0f, 1.0f};
};

// A copy of a solid or gradient brush (new, owned by the caller); null for any other brush.
Brush* CopyBrush(const Brush& brush);

}  // namespace MacGdiplus
