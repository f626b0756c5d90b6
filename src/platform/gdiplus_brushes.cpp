// The drawing layer's brushes (see gdiplus_brushes.h). A gradient's stops are exactly the colour
// function's corners, so the cairo linear pattern made from them is the colour function itself; it
// extends nothing beyond its two ends, as an axial shading without extensions.
#include "platform/gdiplus_brushes.h"

#include <algorithm>
#include <cmath>

namespace MacGdiplus {

namespace {

// Supplies the paint that drawing calls put on a cairo context. Plain and solid brushes set a
// single colour as the source, while a gradient brush paints itself over the current clip, which
// its caller has to set up. The gradient constructors fix the colours, two end points, a mode and
// an angle; DrawInRect later samples ColorAt at each blend position and paints one or more copies
// of the pattern. That pattern is rebuilt for each drawing and is not shared between copies of a
// brush.
constexpr double kPi = 3.14159265358979323846;

Color Scaled(const Color& color, float factor) {
    return Color{color.red * factor, color.green * factor, color.blue * factor, color.alpha * factor, color.extra};
}

// At t 0.25, red 0.2 and 0.6 mix to 0.3. The extra field is not mixed but taken from a.
Color Mixed(const Color& a, const Color& b, float t) {
    return Color{a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
                 a.alpha + (b.alpha - a.alpha) * t, a.extra};
}

}  // namespace

// LinearGradientBrush has no override, so a gradient brush sets opaque white here as well; its own
// colours reach a context through DrawInRect.
void Brush::ApplyFillColor(cairo_t* context) const {
    if (context != nullptr) cairo_set_source_rgba(context, 1.0, 1.0, 1.0, 1.0);
}

Color Brush::GetColor() const { return Color{}; }

void SolidBrush::ApplyFillColor(cairo_t* context) const {
    if (context != nullptr) cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

LinearGradientBrush::LinearGradientBrush(PointF start, PointF end, const Color& first, const Color& second)
    : Brush(kBrushLinearGradient), secondColor(second), firstColor(first) {
    SetPoints(start.x, start.y, end.x, end.y);
    const double dx = endX - startX;
    const double dy = endY - startY;
    // Testing dx first makes two equal points count as vertical, with angle 0. Otherwise the signs
    // decide: (0,0) to (10,10) is forward with angle atan(1), about 0.785, and (10,0) to (0,10) is
    // backward.
    if (dx == 0.0) {
        mode = kGradientVertical;
    } else if (dy == 0.0) {
        mode = kGradientHorizontal;
    } else {
        mode = (dx > 0.0) == (dy > 0.0) ? kGradientForwardDiagonal : kGradientBackwardDiagonal;
    }
    // atan(dy / dx), with a vertical direction (dx 0) at a quarter turn.
    angle = dx != 0.0 ? static_cast<float>(std::atan(dy / dx))
                      : static_cast<float>(dy > 0.0 ? kPi / 2.0 : (dy < 0.0 ? -kPi / 2.0 : 0.0));
}

LinearGradientBrush::LinearGradientBrush(Point start, Point end, const Color& first, const Color& second)
    : LinearGradientBrush(ToPointF(start), ToPointF(end), first, second) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& first, const Color& second,
                                         uint32_t rectMode)
    : Brush(kBrushLinearGradient), secondColor(second), firstColor(first) {
    SetRect(rect, rectMode);
    mode = rectMode;
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& first, const Color& second,
                                         uint32_t rectMode)
    : LinearGradientBrush(ToRectF(rect), first, second, rectMode) {}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& first, const Color& second,
                                         float angleDegrees, bool scalable)
    : Brush(kBrushLinearGradient), secondColor(second), firstColor(first), isAngleScalable(scalable) {
    SetPoints(rect.x, rect.y, rect.x + rect.width, rect.y);
    angle = static_cast<float>(angleDegrees * kPi / 180.0);
    mode = angleDegrees <= 90.0f ? kGradientBackwardDiagonal : kGradientForwardDiagonal;
}

// The pattern is left out and starts null, so two brushes do not destroy the same one.
LinearGradientBrush::LinearGradientBrush(const LinearGradientBrush& other)
    : Brush(other),
      startX(other.startX),
      startY(other.startY),
      endX(other.endX),
      endY(other.endY),
      secondColor(other.secondColor),
      firstColor(other.firstColor),
      angle(other.angle),
      isAngleScalable(other.isAngleScalable),
      mode(other.mode),
      blendCount(other.blendCount),
      blendFactors(other.blendFactors),
      blendPositions(other.blendPositions) {}

LinearGradientBrush& LinearGradientBrush::operator=(const LinearGradientBrush& other) {
    if (this == &other) return *this;
    ReleasePattern();
    Brush::operator=(other);
    startX = other.startX;
    startY = other.startY;
    endX = other.endX;
    endY = other.endY;
    secondColor = other.secondColor;
    firstColor = other.firstColor;
    angle = other.angle;
    isAngleScalable = other.isAngleScalable;
    mode = other.mode;
    blendCount = other.blendCount;
    blendFactors = other.blendFactors;
    blendPositions = other.blendPositions;
    return *this;
}

LinearGradientBrush::~LinearGradientBrush() { ReleasePattern(); }

// Drops the brush's own reference; a context using the pattern as its source holds another. The
// null makes a repeated call harmless.
void LinearGradientBrush::ReleasePattern() {
    if (pattern != nullptr) cairo_pattern_destroy(pattern);
    pattern = nullptr;
}

void LinearGradientBrush::SetPoints(double x0, double y0, double x1, double y1) {
    startX = x0;
    startY = y0;
    endX = x1;
    endY = y1;
}

void LinearGradientBrush::SetRect(const RectF& rect, uint32_t rectMode) {
    const double x = rect.x;
    const double y = rect.y;
    const double w = rect.width;
    const double h = rect.height;
    switch (rectMode) {
        case kGradientHorizontal: SetPoints(x, y, x + w, y); break;
        case kGradientVertical: SetPoints(x, y, x, y + h); break;
        case kGradientForwardDiagonal: SetPoints(x + w, y, x, y + h); break;
        case kGradientBackwardDiagonal: SetPoints(x, y, x + w, y + h); break;
        // Any other mode collapses both ends to one point, so DrawInRect finds no extent and
        // paints nothing.
        default: SetPoints(0.0, 0.0, 0.0, 0.0); break;
    }
}

void LinearGradientBrush::SetBlend(const float* factors, const float* positions, uint32_t count) {
    if (factors == nullptr || positions == nullptr || count < 1 || count > kMaxBlendCount) return;
    for (uint32_t i = 0; i < count; ++i) {
        // The whole table is checked before anything is stored, so a bad entry leaves the old
        // table intact. The negated test also turns away NaN.
        if (!(factors[i] >= 0.0f && factors[i] <= 1.0f && positions[i] >= 0.0f && positions[i] <= 1.0f)) return;
    }
    blendFactors.assign(factors, factors + count);
    blendPositions.assign(positions, positions + count);
    blendCount = count;
}

Color LinearGradientBrush::ColorAt(float t) const {
    auto stopColor = [this](uint32_t k) {
        return blendFactors[k] == 0.0f ? firstColor : Scaled(secondColor, blendFactors[k]);
    };
    for (uint32_t k = 0; k < blendCount; ++k) {
        // Finds the first entry at or beyond t; positions must ascend, an order SetBlend leaves to
        // its caller. With the default table and t 0.25, the scan stops at entry 1 and mixes a
        // quarter of the way to the second colour.
        if (blendPositions[k] < t) continue;
        if (k == 0) return stopColor(0);
        const float span = blendPositions[k] - blendPositions[k - 1];
        const float along = span > 0.0f ? (t - blendPositions[k - 1]) / span : 1.0f;
        return Mixed(stopColor(k - 1), stopColor(k), along);
    }
    // blendCount is at least 1, by its default and SetBlend's check, so the index cannot wrap.
    return stopColor(blendCount - 1);
}

void LinearGradientBrush::DrawInRect(cairo_t* context, double x0, double y0, double x1, double y1) {
    if (context == nullptr) return;
    const double dx = std::fabs(endX - startX);
    const double dy = std::fabs(endY - startY);
    // The gradient's extent along its direction and the rectangle's; copies step by whole extents,
    // horizontally, vertically, or (for the diagonals) both at once, measured along x.
    const bool vertical = mode == kGradientVertical;
    const double extent = vertical ? dy : dx;
    // Keeps the divisions by extent below away from zero and NaN.
    if (!(extent > 0.0)) return;
    const double span = vertical ? y1 - y0 : x1 - x0;
    const double origin = vertical ? std::min(startY, endY) : std::min(startX, endX);
    const double rectStart = vertical ? y0 : x0;
    const double stepX = mode == kGradientVertical ? 0.0 : dx;
    const double stepY = mode == kGradientHorizontal ? 0.0 : dy;

    ReleasePattern();
    pattern = cairo_pattern_create_linear(startX, startY, endX, endY);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    for (uint32_t k = 0; k < blendCount; ++k) {
        const Color color = ColorAt(blendPositions[k]);
        cairo_pattern_add_color_stop_rgba(pattern, blendPositions[k], color.red, color.green, color.blue,
                                          color.alpha);
    }
    if (extent >= span) {
        cairo_set_source(context, pattern);
        cairo_paint(context);
        return;
    }
    // With extent 40, origin 0 and a rectangle from 10 to 110, span / extent is 2.5, copies is 3
    // and first is 0. The loop includes both ends, so k runs from 0 to 3 and paints four times.
    const double copies = std::floor(span / extent + 0.5);
    const double first = std::floor((rectStart - origin) / extent);
    for (double k = first; k <= first + copies; k += 1.0) {
        cairo_save(context);
        cairo_translate(context, k * stepX, k * stepY);
        // cairo ties a pattern to the user space in force when it becomes the source, so the
        // translation has to come first or the copies would land on one another.
        cairo_set_source(context, pattern);
        cairo_paint(context);
        cairo_restore(context);
    }
}

// The type tag alone decides the cast, so each tag must stay paired with its class. A copied
// gradient starts without a pattern.
Brush* CopyBrush(const Brush& brush) {
    switch (brush.GetType()) {
        case kBrushSolid: return new SolidBrush(static_cast<const SolidBrush&>(brush));
        case kBrushLinearGradient: return new LinearGradientBrush(static_cast<const LinearGradientBrush&>(brush));
        default: return nullptr;
    }
}

}  // namespace MacGdiplus
