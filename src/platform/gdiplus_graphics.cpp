// The drawing layer's graphics object (see gdiplus_graphics.h). cairo keeps one source for fills and
// strokes, so a call that fills and strokes sets the fill colour, fills keeping the path, and sets the
// pen's colour again before it strokes. A gradient is painted through a path's shape by drawing it into
// a group first and using the group as the source.
#include "platform/gdiplus_graphics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdiplus_curves.h"
#include "platform/text_conversion.h"

namespace MacGdiplus {

namespace {

// Draws shapes, curves and text on a cairo context. Most shape calls build a GraphicsPath and hand
// it to StrokePath or FillPath, while splines, beziers and arcs put their path on the context
// themselves; integer overloads convert and forward. The context carries its path, current point,
// source and fill rule from one call to the next, so the order of cairo calls matters, and with a
// null context nothing is drawn. BeginPath switches DrawLine from drawing to collecting until
// FillRecordedPath fills the result.
std::vector<PointF> ToPointsF(const Point* points, int32_t count) {
    std::vector<PointF> converted;
    // Null points or a count of zero or less give an empty vector.
    for (int32_t i = 0; points != nullptr && i < count; ++i) converted.push_back(ToPointF(points[i]));
    return converted;
}

}  // namespace

// ---- Paths ----

void Graphics::StrokePath(const Pen& pen, const GraphicsPath& path) {
    if (context == nullptr) return;
    // The context may still hold a path from an earlier call, which would be stroked along with
    // this one.
    cairo_new_path(context);
    pen.Apply(context);
    path.AddTo(context);
    // Closes the last subpath only; earlier ones keep their ends as they are.
    cairo_close_path(context);
    const Brush* brush = pen.GetBrush();
    // Without a brush the stroke uses what pen.Apply set. A brush that is neither solid nor
    // gradient strokes nothing.
    if (brush == nullptr) {
        cairo_stroke(context);
    } else if (brush->GetType() == kBrushSolid) {
        brush->ApplyFillColor(context);
        cairo_stroke(context);
    } else if (brush->GetType() == kBrushLinearGradient) {
        // The pen owns its brush copy; drawing only renews the copy's pattern.
        auto* gradient = const_cast<LinearGradientBrush*>(static_cast<const LinearGradientBrush*>(brush));
        double x0 = 0.0;
        double y0 = 0.0;
        double x1 = 0.0;
        double y1 = 0.0;
        // These extents ignore the line width, so the box is that of the path's geometry and not
        // of the stroke's outline.
        cairo_path_extents(context, &x0, &y0, &x1, &y1);
        box[0] = static_cast<float>(x0);
        box[1] = static_cast<float>(y0);
        box[2] = static_cast<float>(x1);
        box[3] = static_cast<float>(y1);
        // The group takes the gradient's paint away from the target. Its save and restore leave
        // the current path alone, and DrawInRect only paints, so the path is still there for
        // cairo_stroke.
        cairo_push_group(context);
        gradient->DrawInRect(context, x0, y0, x1, y1);
        cairo_pattern_t* painted = cairo_pop_group(context);
        cairo_set_source(context, painted);
        cairo_stroke(context);
        // cairo_pop_group hands over a reference, and the context took its own when the group
        // became the source, so this one must be given up here.
        cairo_pattern_destroy(painted);
    }
    cairo_new_path(context);
}

void Graphics::FillPath(Brush& brush, const GraphicsPath& path) {
    if (context == nullptr) return;
    cairo_new_path(context);
    path.AddTo(context);
    cairo_close_path(context);
    // Set before both cairo_fill and cairo_clip, which both obey it. It lies outside the save
    // below, so it stays on the context after the call.
    cairo_set_fill_rule(context, path.IsEvenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (brush.GetType() == kBrushSolid) {
        brush.ApplyFillColor(context);
        cairo_fill(context);
    } else if (brush.GetType() == kBrushLinearGradient) {
        double x0 = 0.0;
        double y0 = 0.0;
        double x1 = 0.0;
        double y1 = 0.0;
        // Has to come before cairo_clip, which empties the current path.
        cairo_path_extents(context, &x0, &y0, &x1, &y1);
        box[0] = static_cast<float>(x0);
        box[1] = static_cast<float>(y0);
        box[2] = static_cast<float>(x1);
        box[3] = static_cast<float>(y1);
        // The clip limits the gradient's paint to the shape; cairo can only narrow a clip, so the
        // restore is what gives later drawing its full area back.
        cairo_save(context);
        cairo_clip(context);
        static_cast<LinearGradientBrush&>(brush).DrawInRect(context, x0, y0, x1, y1);
        cairo_restore(context);
    }
    cairo_new_path(context);
}

// Expects the path to be on the context and pen.Apply to have been called. For a brush pen the
// fill replaces the source, so the pen is applied again before the stroke. cairo_stroke then
// clears the path, and the current point with it.
void Graphics::DrawWithPenKind(const Pen& pen) {
    if (pen.GetKind() == kPenBrush && pen.GetBrush() != nullptr) {
        pen.GetBrush()->ApplyFillColor(context);
        cairo_fill_preserve(context);
        pen.Apply(context);
    }
    cairo_stroke(context);
}

// ---- Lines ----

void Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
    // While recording, the line only joins the collected path: the pen is ignored and no context
    // is needed.
    if (recording) {
        recording->AddLine(x1, y1, x2, y2);
        return;
    }
    if (context == nullptr) return;
    GraphicsPath path;
    path.AddLine(x1, y1, x2, y2);
    StrokePath(pen, path);
}

void Graphics::DrawLine(const Pen& pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The casts select the float overload; without them the call would pick this one again. Floats
    // hold whole numbers exactly up to 2^24, so 16777217 becomes 16777216.
    DrawLine(pen, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

void Graphics::DrawLine(const Pen& pen, Point a, Point b) { DrawLine(pen, a.x, a.y, b.x, b.y); }

void Graphics::DrawLine(const Pen& pen, PointF a, PointF b) { DrawLine(pen, a.x, a.y, b.x, b.y); }

void Graphics::DrawLines(const Pen& pen, const PointF* points, int32_t count) {
    if (context == nullptr || points == nullptr || count < 2) return;
    GraphicsPath path;
    // Each piece starts with its own MoveTo, so three points give two separate lines, A to B and B
    // to C, rather than one joined outline.
    for (int32_t i = 0; i + 1 < count; ++i) {
        path.MoveTo(points[i].x, points[i].y);
        path.LineTo(points[i + 1].x, points[i + 1].y);
    }
    StrokePath(pen, path);
}

void Graphics::DrawLines(const Pen& pen, const Point* points, int32_t count) {
    const std::vector<PointF> converted = ToPointsF(points, count);
    DrawLines(pen, converted.data(), count);
}

// ---- Rectangles and ellipses ----

void Graphics::DrawRectangle(const Pen& pen, float x, float y, float width, float height) {
    if (context == nullptr) return;
    GraphicsPath path;
    path.AddRectangle(x, y, width, height);
    StrokePath(pen, path);
}

void Graphics::DrawRectangle(const Pen& pen, int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawRectangle(pen, ToRectF(Rect{x, y, width, height}));
}

void Graphics::DrawRectangle(const Pen& pen, const Rect& rect) { DrawRectangle(pen, ToRectF(rect)); }

void Graphics::DrawRectangle(const Pen& pen, const RectF& rect) {
    DrawRectangle(pen, rect.x, rect.y, rect.width, rect.height);
}

void Graphics::DrawEllipse(const Pen& pen, float x, float y, float width, float height) {
    if (context == nullptr) return;
    GraphicsPath path;
    path.AddEllipse(x, y, width, height);
    StrokePath(pen, path);
}

void Graphics::DrawEllipse(const Pen& pen, int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawEllipse(pen, ToRectF(Rect{x, y, width, height}));
}

void Graphics::DrawEllipse(const Pen& pen, const Rect& rect) { DrawEllipse(pen, ToRectF(rect)); }

void Graphics::DrawEllipse(const Pen& pen, const RectF& rect) {
    DrawEllipse(pen, rect.x, rect.y, rect.width, rect.height);
}

void Graphics::FillRectangle(Brush& brush, float x, float y, float width, float height) {
    if (context == nullptr) return;
    GraphicsPath path;
    path.AddRectangle(x, y, width, height);
    FillPath(brush, path);
}

void Graphics::FillRectangle(Brush& brush, int32_t x, int32_t y, int32_t width, int32_t height) {
    FillRectangle(brush, ToRectF(Rect{x, y, width, height}));
}

void Graphics::FillRectangle(Brush& brush, const Rect& rect) { FillRectangle(brush, ToRectF(rect)); }

void Graphics::FillRectangle(Brush& brush, const RectF& rect) {
    FillRectangle(brush, rect.x, rect.y, rect.width, rect.height);
}

void Graphics::FillEllipse(Brush& brush, float x, float y, float width, float height) {
    if (context == nullptr) return;
    GraphicsPath path;
    path.AddEllipse(x, y, width, height);
    FillPath(brush, path);
}

void Graphics::FillEllipse(Brush& brush, int32_t x, int32_t y, int32_t width, int32_t height) {
    FillEllipse(brush, ToRectF(Rect{x, y, width, height}));
}

void Graphics::FillEllipse(Brush& brush, const Rect& rect) { FillEllipse(brush, ToRectF(rect)); }

void Graphics::FillEllipse(Brush& brush, const RectF& rect) {
    FillEllipse(brush, rect.x, rect.y, rect.width, rect.height);
}

// ---- Polygons ----

void Graphics::DrawPolygon(const Pen& pen, const PointF* points, int32_t count) {
    if (context == nullptr || points == nullptr || count < 2) return;
    GraphicsPath path;
    path.MoveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i) path.LineTo(points[i].x, points[i].y);
    // Adds the side from the last point back to the first, so callers need not repeat it.
    path.CloseSubpath();
    StrokePath(pen, path);
}

void Graphics::DrawPolygon(const Pen& pen, const Point* points, int32_t count) {
    const std::vector<PointF> converted = ToPointsF(points, count);
    DrawPolygon(pen, converted.data(), count);
}

void Graphics::FillPolygon(Brush& brush, const PointF* points, int32_t count, int32_t fillMode) {
    if (context == nullptr || points == nullptr || count < 2) return;
    // The fill mode travels in the path, and FillPath reads it back through IsEvenOdd.
    GraphicsPath path(fillMode);
    path.MoveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i) path.LineTo(points[i].x, points[i].y);
    path.CloseSubpath();
    FillPath(brush, path);
}

void Graphics::FillPolygon(Brush& brush, const Point* points, int32_t count, int32_t fillMode) {
    const std::vector<PointF> converted = ToPointsF(points, count);
    FillPolygon(brush, converted.data(), count, fillMode);
}

// ---- Curves ----

void Graphics::DrawCurve(const Pen& pen, const PointF* points, int32_t count, float tension) {
    if (context == nullptr || points == nullptr || count < 1) return;
    GraphicsPath path;
    // Each drawn segment gives as many pieces as it has steps: three points make two drawn
    // segments of 5 steps, so 10 pieces.
    for (const SplineSegment& segment : CurveSegments(points, count, tension)) {
        if (segment.isFirst != 0) continue;
        for (int32_t j = 0; j < segment.steps; ++j) {
            path.MoveTo(segment.output[j].x, segment.output[j].y);
            path.LineTo(segment.output[j + 1].x, segment.output[j + 1].y);
        }
    }
    // A single point yields just the undrawn first segment, so nothing was added.
    if (path.IsEmpty()) return;
    StrokePath(pen, path);
}

void Graphics::DrawCurve(const Pen& pen, const Point* points, int32_t count, float tension) {
    const std::vector<PointF> converted = ToPointsF(points, count);
    DrawCurve(pen, converted.data(), count, tension);
}

void Graphics::DrawSpline(const Pen& pen, const PointF* points, int32_t count, int32_t piecesPerInterval) {
    if (context == nullptr) return;
    const std::vector<PointF> spline = NaturalSplinePoints(points, count, piecesPerInterval);
    if (spline.empty()) return;
    cairo_new_path(context);
    pen.Apply(context);
    // Must match the layout of NaturalSplinePoints: with 4 pieces each interval holds 5 points, so
    // indexes 0, 5, 10 start a new subpath and the others extend it. The cast follows the empty
    // check, which has already turned away values below 1.
    const size_t perInterval = static_cast<size_t>(piecesPerInterval) + 1;
    for (size_t i = 0; i < spline.size(); ++i) {
        if (i % perInterval == 0) {
            cairo_move_to(context, spline[i].x, spline[i].y);
        } else {
            cairo_line_to(context, spline[i].x, spline[i].y);
        }
    }
    DrawWithPenKind(pen);
}

void Graphics::DrawBeziers(const Pen& pen, const Point* points, int32_t count) {
    // One cubic piece takes four points: a start, two controls and an end.
    if (context == nullptr || points == nullptr || count < 4) return;
    GraphicsPath path;
    path.AddBeziers(points, count);
    cairo_new_path(context);
    pen.Apply(context);
    path.AddTo(context);
    DrawWithPenKind(pen);
}

void Graphics::FillBeziers(const Brush& brush, const Point* points, int32_t count) {
    if (context == nullptr || points == nullptr || count < 4) return;
    GraphicsPath path;
    path.AddBeziers(points, count);
    path.CloseSubpath();
    cairo_new_path(context);
    path.AddTo(context);
    if (brush.GetType() == kBrushSolid) brush.ApplyFillColor(context);
    cairo_fill(context);
}

void Graphics::DrawArcTo(const Pen& pen, PointF first, PointF second, float radius) {
    if (context == nullptr) return;
    pen.Apply(context);
    double x0 = first.x;
    double y0 = first.y;
    // The path is not cleared first, because the arc continues from where the caller left the
    // current point. With none, the start falls back to the corner itself, uLength is 0 and the
    // degenerate branch is taken.
    if (cairo_has_current_point(context)) {
        cairo_get_current_point(context, &x0, &y0);
    } else {
        cairo_move_to(context, first.x, first.y);
    }
    // The arc meets the line from the current point to the corner and the line from the corner onwards
    // at its two tangent points; a straight or degenerate corner is a line to the corner.
    const double ux = x0 - first.x;
    const double uy = y0 - first.y;
    const double vx = second.x - first.x;
    const double vy = second.y - first.y;
    const double uLength = std::hypot(ux, uy);
    const double vLength = std::hypot(vx, vy);
    const double cross = ux * vy - uy * vx;
    // A zero length would divide by zero below, and so would a straight corner, where the two unit
    // vectors cancel and mLength is 0.
    if (uLength == 0.0 || vLength == 0.0 || cross == 0.0 || radius <= 0.0f) {
        cairo_line_to(context, first.x, first.y);
    } else {
        const double ax = ux / uLength;
        const double ay = uy / uLength;
        const double bx = vx / vLength;
        const double by = vy / vLength;
        // From (0,0) round the corner (10,0) towards (10,10) with radius 2, the angle is a quarter
        // turn, along is 2 and toCentre about 2.83. That puts the centre at (8,2) and the tangent
        // points at (8,0) and (10,2). The clamp keeps rounding from taking acos out of its range,
        // which would give NaN.
        const double corner = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));
        const double along = radius / std::tan(corner / 2.0);
        const double toCentre = radius / std::sin(corner / 2.0);
        const double mx = ax + bx;
        const double my = ay + by;
        const double mLength = std::hypot(mx, my);
        const double cx = first.x + mx / mLength * toCentre;
        const double cy = first.y + my / mLength * toCentre;
        const double t1x = first.x + ax * along;
        const double t1y = first.y + ay * along;
        const double t2x = first.x + bx * along;
        const double t2y = first.y + by * along;
        cairo_line_to(context, t1x, t1y);
        const double startAngle = std::atan2(t1y - cy, t1x - cx);
        const double endAngle = std::atan2(t2y - cy, t2x - cx);
        // The travel turns the way the corner does: (corner - current) x (second - corner).
        const double turn = (first.x - x0) * vy - (first.y - y0) * vx;
        // cairo_arc runs towards growing angles and cairo_arc_negative towards falling ones; the
        // wrong choice would go the long way round the circle. In the example above turn is 100,
        // so the arc grows from -90 to 0 degrees.
        if (turn > 0.0) {
            cairo_arc(context, cx, cy, radius, startAngle, endAngle);
        } else {
            cairo_arc_negative(context, cx, cy, radius, startAngle, endAngle);
        }
    }
    DrawWithPenKind(pen);
}

// ---- Text ----

void Graphics::DrawString(const char16_t* text, int32_t length, const Font& font, PointF origin,
                          const Brush& brush) {
    if (context == nullptr || text == nullptr) return;
    // A negative length means the text ends at its first zero unit. Otherwise the caller must
    // supply that many readable units, and the text is still cut at a zero found among them.
    std::u16string units = length < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(length));
    const std::u16string::size_type end = units.find(u'\0');
    if (end != std::u16string::npos) units.resize(end);
    // cairo's user space grows downwards, so text is upright without the flipped text matrix a
    // y-up context needs.
    cairo_select_font_face(context, font.name != nullptr ? font.name : "", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, font.size);
    brush.ApplyFillColor(context);
    cairo_new_path(context);
    // cairo places the first glyph's origin here, so origin.y is the baseline and not the top of
    // the text.
    cairo_move_to(context, origin.x, origin.y);
    cairo_show_text(context, UnicodeToText(units.c_str(), 0));
    // cairo_show_text leaves the current point after the text, where DrawArcTo would otherwise
    // pick it up as its start.
    cairo_new_path(context);
}

// ---- State ----

void Graphics::SetSmoothingMode(int32_t /*mode*/) {
    // The mode is ignored: each value gives cairo's default antialiasing.
    if (context != nullptr) cairo_set_antialias(context, CAIRO_ANTIALIAS_DEFAULT);
}

void Graphics::SetTextRenderingHint(int32_t hint) {
    if (context == nullptr || hint != 4) return;
    cairo_font_options_t* options = cairo_font_options_create();
    // Starting from the context's present options changes the antialiasing alone.
    // cairo_set_font_options copies them, so the local object is destroyed afterwards.
    cairo_get_font_options(context, options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

void Graphics::ScaleTransform(float sx, float sy) {
    // Multiplies the present transformation, so scaling by 2 twice gives 4. A zero factor puts the
    // cairo context into an error state.
    if (context != nullptr) cairo_scale(context, sx, sy);
}

// A recording already under way is discarded and replaced by an empty one.
void Graphics::BeginPath() { recording = std::make_unique<GraphicsPath>(); }

void Graphics::FillRecordedPath(Brush& brush) {
    if (!recording) return;
    // The fill comes before the reset, which frees the path. After the reset DrawLine draws
    // directly again, even if a null context meant nothing was filled.
    FillPath(brush, *recording);
    recording.reset();
}

}  // namespace MacGdiplus
