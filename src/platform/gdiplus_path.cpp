// The drawing layer's paths (see gdiplus_path.h).
#include "platform/gdiplus_path.h"

namespace MacGdiplus {

namespace {

// The control-point distance of a Bezier quarter ellipse, as a fraction of the radius.
constexpr double kQuarterArc = 0.5522847498307936;

}  // namespace

// Starts a new subpath, so the point is kept twice: as the current point for the next segment, and
// as the start that CloseSubpath goes back to.
void GraphicsPath::MoveTo(double x, double y) {
    elements.push_back(Element{Kind::Move, x, y, 0, 0, 0, 0});
    currentX = subpathX = x;
    currentY = subpathY = y;
}

void GraphicsPath::LineTo(double x, double y) {
    elements.push_back(Element{Kind::Line, x, y, 0, 0, 0, 0});
    currentX = x;
    currentY = y;
}

// Only the end point becomes the current point; the curve starts wherever the previous element
// ended.
void GraphicsPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    elements.push_back(Element{Kind::Curve, x1, y1, x2, y2, x3, y3});
    currentX = x3;
    currentY = y3;
}

void GraphicsPath::CloseSubpath() {
    if (elements.empty() || elements.back().kind == Kind::Close) return;
    elements.push_back(Element{Kind::Close, 0, 0, 0, 0, 0, 0});
    // cairo_close_path leaves the context's current point at the subpath's start. Following it
    // here lets a later AddLine from that point continue without a new move.
    currentX = subpathX;
    currentY = subpathY;
}

// The comparison is exact, so lines chain only when the end points match to the bit: (0,0)-(10,0)
// followed by (10,0)-(10,5) stores one move and two lines, while a second line from (10,1) starts
// a new subpath.
void GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    // An empty path gets its first point even at the origin, so the line is drawn from there.
    if (elements.empty() || x1 != currentX || y1 != currentY) MoveTo(x1, y1);
    LineTo(x2, y2);
}

// The casts select the float overload; without them this would call itself. Whole numbers beyond
// 16777216 may be rounded.
void GraphicsPath::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    AddLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

void GraphicsPath::AddLine(Point a, Point b) { AddLine(a.x, a.y, b.x, b.y); }

void GraphicsPath::AddLine(PointF a, PointF b) { AddLine(a.x, a.y, b.x, b.y); }

// The closing draws the fourth side, which gives the first corner a proper join instead of two
// caps. One negative size reverses the direction of travel, which matters under the winding rule
// when shapes overlap.
void GraphicsPath::AddRectangle(float x, float y, float width, float height) {
    MoveTo(x, y);
    LineTo(x + width, y);
    LineTo(x + width, y + height);
    LineTo(x, y + height);
    CloseSubpath();
}

void GraphicsPath::AddRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    AddRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height));
}

void GraphicsPath::AddRectangle(const Rect& rect) { AddRectangle(rect.x, rect.y, rect.width, rect.height); }

void GraphicsPath::AddRectangle(const RectF& rect) { AddRectangle(rect.x, rect.y, rect.width, rect.height); }

void GraphicsPath::AddEllipse(float x, float y, float width, float height) {
    const double rx = width / 2.0;
    const double ry = height / 2.0;
    const double cx = x + rx;
    const double cy = y + ry;
    const double kx = rx * kQuarterArc;
    const double ky = ry * kQuarterArc;
    // Starts at the right-hand end, and each quarter ends where the next begins. For x 0, y 0,
    // width 100, height 50 the centre is (50,25) and the curves run (100,25), (50,50), (0,25),
    // (50,0) and back, with kx about 27.6 and ky about 13.8.
    MoveTo(cx + rx, cy);
    CurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    CloseSubpath();
}

void GraphicsPath::AddEllipse(int32_t x, int32_t y, int32_t width, int32_t height) {
    AddEllipse(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
}

void GraphicsPath::AddEllipse(const Rect& rect) { AddEllipse(rect.x, rect.y, rect.width, rect.height); }

void GraphicsPath::AddEllipse(const RectF& rect) { AddEllipse(rect.x, rect.y, rect.width, rect.height); }

void GraphicsPath::AddBeziers(const PointF* points, int32_t count) {
    if (points == nullptr || count < 4) return;
    // On a path that already has elements the first point is not used: the first curve starts at
    // the current point.
    if (elements.empty()) MoveTo(points[0].x, points[0].y);
    // Each pass takes two control points and an end point. With 7 points i is 1 and 4; with 9 it
    // is the same, and the last two are left out.
    for (int32_t i = 1; i + 2 < count; i += 3) {
        CurveTo(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
    }
}

void GraphicsPath::AddBeziers(const Point* points, int32_t count) {
    if (points == nullptr || count < 4) return;
    std::vector<PointF> converted;
    for (int32_t i = 0; i < count; ++i) converted.push_back(ToPointF(points[i]));
    AddBeziers(converted.data(), count);
}

// Replays coordinates only, so a caller that fills must set the rule from IsEvenOdd itself. The
// points go through the context's transformation in force at this call.
void GraphicsPath::AddTo(cairo_t* context) const {
    if (context == nullptr) return;
    for (const Element& element : elements) {
        switch (element.kind) {
            case Kind::Move: cairo_move_to(context, element.x1, element.y1); break;
            case Kind::Line: cairo_line_to(context, element.x1, element.y1); break;
            case Kind::Curve:
                cairo_curve_to(context, element.x1, element.y1, element.x2, element.y2, element.x3, element.y3);
                break;
            case Kind::Close: cairo_close_path(context); break;
        }
    }
}

}  // namespace MacGdiplus
