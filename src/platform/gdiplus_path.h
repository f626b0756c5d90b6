// The paths of the brush-and-pen drawing layer: a list of moves, lines, cubic curves and closings kept
// by the path itself (cairo keeps paths only inside a context) and replayed onto a context to stroke,
// fill or clip, with the fill rule GDI+ names by fill mode (alternate: even-odd). A value object owned
// by its maker; one thread at a time per path.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus_types.h"

namespace MacGdiplus {

class GraphicsPath {
public:
    // fillMode: kFillModeAlternate (0, even-odd, the default) or kFillModeWinding; the path keeps the
    // even-odd flag !fillMode.
    explicit GraphicsPath(int32_t fillMode = kFillModeAlternate) : evenOdd(fillMode == 0 ? 1u : 0u) {}

    // A line: a move to the first point unless it is already the current point (an empty path always
    // moves to it), then a line to the second.
    void AddLine(Point a, Point b);
    void AddLine(PointF a, PointF b);
    void AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddLine(float x1, float y1, float x2, float y2);
    // A closed rectangle, and a closed ellipse in a rectangle (four Bezier quarters).
    void AddRectangle(const Rect& rect);
    void AddRectangle(const RectF& rect);
    void AddRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void AddRectangle(float x, float y, float width, float height);
    void AddEllipse(const Rect& rect);
    void AddEllipse(const RectF& rect);
    void AddEllipse(int32_t x, int32_t y, int32_t width, int32_t height);
    void AddEllipse(float x, float y, float width, float height);
    // Cubic curves through 3k + 1 points (a move to the first only when the path is empty); a count
    // that is not 3k + 1 drops the points past the last whole curve.
    void AddBeziers(const Point* points, int32_t count);
    void AddBeziers(const PointF* points, int32_t count);
    // Pieces the drawing calls build paths from.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // Closes the last subpath (nothing when it is already closed or the path is empty).
    void CloseSubpath();

    bool IsEmpty() const { return elements.empty(); }
    bool IsEvenOdd() const { return evenOdd != 0; }
    // Replays the path onto the context's current path (which it does not clear first).
    void AddTo(cairo_t* context) const;

private:
    enum class Kind : uint8_t { Move, Line, Curve, Close };
    struct Element {
        Kind kind;
        double x1, y1, x2, y2, x3, y3;  // the end point is (x1, y1) for moves and lines, (x3, y3) for curves
    };
    std::vector<Element> elements;
    double currentX = 0.0;
    double currentY = 0.0;
    double subpathX = 0.0;
    double subpathY = 0.0;
    uint32_t evenOdd;  // 1 even-odd, 0 non-zero winding
};

}  // namespace MacGdiplus
