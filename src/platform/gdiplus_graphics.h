// The graphics object of the brush-and-pen drawing layer: strokes and fills lines, rectangles, ellipses,
// polygons, Bezier curves, the two smooth curves through points, arcs and text on a cairo context it
// does not own, and records lines into a path between BeginPath and FillRecordedPath. Without a context
// every drawing call does nothing. Nothing in the application draws through it (the interface is drawn
// with OpenGL); it stands complete for whoever needs a 2-D context. One thread at a time per object.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/gdiplus_brushes.h"
#include "platform/gdiplus_path.h"
#include "platform/gdiplus_pen.h"
#include "platform/gdiplus_types.h"

namespace MacGdiplus {

class Graphics {
public:
    // Draws on context (null: draws nothing); the caller keeps the context alive while drawing.
    explicit Graphics(cairo_t* context) : context(context) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Lines; while a path is being recorded the line joins the recording instead of being drawn.
    void DrawLine(const Pen& pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
    void DrawLine(const Pen& pen, Point a, Point b);
    void DrawLine(const Pen& pen, PointF a, PointF b);
    // Each segment a subpath of its own (segments are not joined); fewer than two points draw nothing.
    void DrawLines(const Pen& pen, const Point* points, int32_t count);
    void DrawLines(const Pen& pen, const PointF* points, int32_t count);

    void DrawRectangle(const Pen& pen, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawRectangle(const Pen& pen, float x, float y, float width, float height);
    void DrawRectangle(const Pen& pen, const Rect& rect);
    void DrawRectangle(const Pen& pen, const RectF& rect);
    void DrawEllipse(const Pen& pen, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawEllipse(const Pen& pen, float x, float y, float width, float height);
    void DrawEllipse(const Pen& pen, const Rect& rect);
    void DrawEllipse(const Pen& pen, const RectF& rect);
    void FillRectangle(Brush& brush, int32_t x, int32_t y, int32_t width, int32_t height);
    void FillRectangle(Brush& brush, float x, float y, float width, float height);
    void FillRectangle(Brush& brush, const Rect& rect);
    void FillRectangle(Brush& brush, const RectF& rect);
    void FillEllipse(Brush& brush, int32_t x, int32_t y, int32_t width, int32_t height);
    void FillEllipse(Brush& brush, float x, float y, float width, float height);
    void FillEllipse(Brush& brush, const Rect& rect);
    void FillEllipse(Brush& brush, const RectF& rect);

    // From the first point through the others and back; fewer than two points draw nothing. The fill
    // mode picks the rule (alternate 0, the default: even-odd; winding 1: non-zero).
    void DrawPolygon(const Pen& pen, const Point* points, int32_t count);
    void DrawPolygon(const Pen& pen, const PointF* points, int32_t count);
    void FillPolygon(Brush& brush, const Point* points, int32_t count, int32_t fillMode = kFillModeAlternate);
    void FillPolygon(Brush& brush, const PointF* points, int32_t count, int32_t fillMode = kFillModeAlternate);

    // The chained Hermite curve through the points (gdiplus_curves.h), each drawn segment as separate
    // straight pieces; the first segment is never drawn, so one point draws nothing.
    void DrawCurve(const Pen& pen, const Point* points, int32_t count, float tension);
    void DrawCurve(const Pen& pen, const PointF* points, int32_t count, float tension);
    // The natural cubic spline y(x) through the points, piecesPerInterval straight pieces an interval,
    // drawn with the pen's kind as the drawing mode.
    void DrawSpline(const Pen& pen, const PointF* points, int32_t count, int32_t piecesPerInterval);
    // Cubic curves through 3k + 1 points from a move to the first: drawn with the pen's kind as the
    // drawing mode (a brush pen also fills with its brush), or closed and filled (a solid brush's colour;
    // other brushes leave the context's fill colour).
    void DrawBeziers(const Pen& pen, const Point* points, int32_t count);
    void FillBeziers(const Brush& brush, const Point* points, int32_t count);
    // An arc of radius tangent to the line from the current point (none: the first point) to the first
    // point and to the line from there to the second, drawn with the pen's kind as the drawing mode.
    void DrawArcTo(const Pen& pen, PointF first, PointF second, float radius);
    // 16-bit text (length -1: up to its terminator) in the font at origin (the baseline's left end),
    // filled with the brush's colour; the text goes through UnicodeToText to the context's toy text calls.
    void DrawString(const char16_t* text, int32_t length, const Font& font, PointF origin, const Brush& brush);

    // Antialiasing on.
    void SetSmoothingMode(int32_t mode);
    // Hint 4 turns font smoothing on; other hints change nothing.
    void SetTextRenderingHint(int32_t hint);
    void ScaleTransform(float sx, float sy);

    // Starts recording lines into a new path (dropping one being recorded).
    void BeginPath();
    // Fills the recorded path with the brush and drops it; nothing when no path is being recorded.
    void FillRecordedPath(Brush& brush);
    bool IsRecording() const { return recording != nullptr; }

    // The bounding box (x0, y0, x1, y1) of the last path a gradient was drawn over.
    const float* GradientBox() const { return box; }

    // Stroking and filling a path, as every shape does.
    void StrokePath(const Pen& pen, const GraphicsPath& path);
    void FillPath(Brush& brush, const GraphicsPath& path);

private:
    // Draws the context's current path with the pen's kind as the mode: fill with the pen's brush (a
    // brush pen), then stroke.
    void DrawWithPenKind(const Pen& pen);

    cairo_t* context;
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<GraphicsPath> recording;
};

}  // namespace MacGdiplus
