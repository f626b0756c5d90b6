// The brush-and-pen drawing layer on a cairo image surface, read back pixel by pixel: the pen, brush and
// graphics edge cases as one table (no context, DrawLines of one and three points, pen widths, joins, a
// blend factor out of range, gradient modes from point pairs), every shape leaving ink, a gradient's two
// ends and its tiles, an even-odd polygon's hole, and the smooth curves passing through their points.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus_curves.h"
#include "platform/gdiplus_graphics.h"

namespace {

using namespace MacGdiplus;

// At reads premultiplied channels, which match a colour's own values at full opacity, so these
// colours have alpha 1.
const Color kRed{1.0f, 0.0f, 0.0f, 1.0f, 0};
const Color kBlue{0.0f, 0.0f, 1.0f, 1.0f, 0};
const Color kBlack{0.0f, 0.0f, 0.0f, 1.0f, 0};

struct Rgba {
    int red;
    int green;
    int blue;
    int alpha;
};

// A 100 x 100 transparent surface and a graphics object drawing on it.
class Canvas {
public:
    Canvas()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100)),
          context(cairo_create(surface)),
          graphics(context) {
        // Without antialiasing a pixel at a shape's edge is either covered or untouched, which
        // lets Inked treat any alpha above 0 as ink.
        cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    }
    ~Canvas() {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
    }
    // A copy would hold the same two cairo pointers and destroy them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Reads one pixel straight from the surface memory. Cairo may hold back drawing, hence the
    // flush, and rows are stride bytes apart, which may be more than four times the width. A pixel
    // is one native 32-bit value with alpha in the top byte, then red, green and blue: 0xFF0000FF
    // gives alpha 255 and blue 255. Nothing checks the range, so x and y must be 0 to 99.
    Rgba At(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        return Rgba{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                    static_cast<int>(pixel & 0xff), static_cast<int>(pixel >> 24)};
    }
    bool Inked(int x, int y) { return At(x, y).alpha > 0; }
    // Ink within a pixel of (x, y): a line's end is cut square at its point.
    bool InkedNear(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // The bounds test comes first because At would read outside the image; for the
                // point (0, 50) the column x = -1 is skipped.
                if (x + dx >= 0 && x + dx < 100 && y + dy >= 0 && y + dy < 100 && Inked(x + dx, y + dy)) return true;
            }
        }
        return false;
    }
    int InkedPixels() {
        int count = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) count += Inked(x, y) ? 1 : 0;
        }
        return count;
    }

    // Members are built in the order declared here. The context needs the surface and the graphics
    // object needs the context, so reordering these fields would hand on an unset pointer.
    cairo_surface_t* surface;
    cairo_t* context;
    Graphics graphics;
};

// Every drawing call of the layer, each drawing something in the middle of the canvas.
struct DrawingCall {
    const char* name;
    std::function<void(Graphics&, cairo_t*)> draw;  // the context is null for a detached graphics object
};

std::vector<DrawingCall> EveryDrawingCall() {
    // Static, because the lambdas capture nothing and run after this function has returned; plain
    // locals would not be reachable from them.
    static const Pen pen(kBlack, 3.0f);
    static const PointF polygon[] = {{20, 20}, {80, 20}, {50, 80}};
    static const Point bezier[] = {{10, 50}, {30, 10}, {70, 90}, {90, 50}};
    static const PointF spline[] = {{10, 50}, {40, 20}, {70, 70}, {90, 40}};
    return {
        {"DrawLine", [](Graphics& g, cairo_t*) { g.DrawLine(pen, 10, 50, 90, 50); }},
        {"DrawLines", [](Graphics& g, cairo_t*) { g.DrawLines(pen, polygon, 3); }},
        {"DrawRectangle", [](Graphics& g, cairo_t*) { g.DrawRectangle(pen, RectF{20, 20, 60, 60}); }},
        {"DrawEllipse", [](Graphics& g, cairo_t*) { g.DrawEllipse(pen, Rect{20, 20, 60, 60}); }},
        {"FillRectangle", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kRed);
             g.FillRectangle(brush, 20, 20, 60, 60);
         }},
        {"FillEllipse", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kRed);
             g.FillEllipse(brush, 20.0f, 20.0f, 60.0f, 60.0f);
         }},
        {"DrawPolygon", [](Graphics& g, cairo_t*) { g.DrawPolygon(pen, polygon, 3); }},
        {"FillPolygon", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kRed);
             g.FillPolygon(brush, polygon, 3);
         }},
        {"DrawCurve", [](Graphics& g, cairo_t*) { g.DrawCurve(pen, polygon, 3, 0.5f); }},
        {"DrawSpline", [](Graphics& g, cairo_t*) { g.DrawSpline(pen, spline, 4, 8); }},
        {"DrawBeziers", [](Graphics& g, cairo_t*) { g.DrawBeziers(pen, bezier, 4); }},
        {"FillBeziers", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kRed);
             g.FillBeziers(brush, bezier, 4);
         }},
        {"DrawArcTo", [](Graphics& g, cairo_t* context) {
             if (context != nullptr) cairo_move_to(context, 20, 20);  // the arc starts from the current point
             g.DrawArcTo(pen, PointF{80, 20}, PointF{80, 80}, 20.0f);
         }},
        {"DrawString", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kBlack);
             g.DrawString(u"Korvo", -1, Font{"DejaVu Sans", 24.0f}, PointF{10, 60}, brush);
         }},
        {"FillRecordedPath", [](Graphics& g, cairo_t*) {
             SolidBrush brush(kRed);
             // The two lines share the corner (80, 20), so the recorded outline runs (20, 20),
             // (80, 20), (50, 80), and a fill closes it into a triangle. Recording has to begin
             // before the lines are drawn.
             g.BeginPath();
             g.DrawLine(pen, 20, 20, 80, 20);
             g.DrawLine(pen, 80, 20, 50, 80);
             g.FillRecordedPath(brush);
         }},
    };
}

TEST(BrushAndPenDrawing, EveryShapeLeavesInkAndNothingIsDrawnWithoutAContext) {
    for (const DrawingCall& call : EveryDrawingCall()) {
        SCOPED_TRACE(call.name);
        Canvas canvas;
        call.draw(canvas.graphics, canvas.context);
        EXPECT_GT(canvas.InkedPixels(), 20) << "the call drew nothing on the canvas";
        // A cairo context keeps its first error and ignores later drawing, so a bad call shows
        // here even when some ink was left.
        EXPECT_EQ(cairo_status(canvas.context), CAIRO_STATUS_SUCCESS) << "the call broke the context";
        Graphics detached(nullptr);
        call.draw(detached, nullptr);  // must do nothing, and not fail
    }
}

TEST(BrushAndPenDrawing, EdgeCasesOfPensBrushesAndLines) {
    struct Row {
        const char* name;
        std::function<bool()> holds;
    };
    // Widths drop their fraction and have a floor of 1. Point pairs map to a mode by direction: 0
    // for horizontal, 1 for vertical, 2 when x and y both grow, 3 when x falls while y grows. The
    // angle constructor is a case of its own: 45 degrees must give 3, although the pair (0, 0) to
    // (10, 10) gives 2.
    const Row rows[] = {
        {"a pen of width 0.5 is 1 wide", [] { return Pen(kBlack, 0.5f).GetWidth() == 1.0f; }},
        {"a pen of width 2.7 is 2 wide", [] { return Pen(kBlack, 2.7f).GetWidth() == 2.0f; }},
        {"join 2 keeps the join before",
         [] {
             Pen pen(kBlack, 1.0f);
             pen.SetLineJoin(kLineJoinRound);
             // Starting from round matters: if the pen still had its default join, an ignored call
             // could look the same as one that reset the join.
             pen.SetLineJoin(2);
             return pen.GetLineJoin() == kLineJoinRound;
         }},
        {"join 3 stores 0",
         [] {
             Pen pen(kBlack, 1.0f);
             pen.SetLineJoin(kLineJoinRound);
             // 3 is not ignored as 2 is: it replaces round with the value 0, the miter join.
             pen.SetLineJoin(3);
             return pen.GetLineJoin() == kLineJoinMiter;
         }},
        {"a blend factor of 1.5 is ignored",
         [] {
             LinearGradientBrush brush(PointF{0, 0}, PointF{10, 0}, kRed, kBlue);
             const float factors[] = {0.0f, 1.5f};
             const float positions[] = {0.0f, 1.0f};
             // A new brush has two factors, 0 and 1, and must still hold them after the call.
             brush.SetBlend(factors, positions, 2);
             return brush.GetBlendFactors() == std::vector<float>{0.0f, 1.0f};
         }},
        {"a blend of 257 entries is ignored",
         [] {
             LinearGradientBrush brush(PointF{0, 0}, PointF{10, 0}, kRed, kBlue);
             const std::vector<float> values(257, 0.5f);
             brush.SetBlend(values.data(), values.data(), 257);
             return brush.GetBlendCount() == 2;
         }},
        {"(0, 0) to (10, 10) is mode 2",
         [] { return LinearGradientBrush(PointF{0, 0}, PointF{10, 10}, kRed, kBlue).GetMode() == 2; }},
        {"(10, 0) to (0, 10) is mode 3",
         [] { return LinearGradientBrush(PointF{10, 0}, PointF{0, 10}, kRed, kBlue).GetMode() == 3; }},
        {"(0, 0) to (0, 10) is mode 1",
         [] { return LinearGradientBrush(Point{0, 0}, Point{0, 10}, kRed, kBlue).GetMode() == 1; }},
        {"(0, 0) to (10, 0) is mode 0",
         [] { return LinearGradientBrush(Point{0, 0}, Point{10, 0}, kRed, kBlue).GetMode() == 0; }},
        {"an angle of 45 degrees is mode 3",
         [] { return LinearGradientBrush(RectF{0, 0, 10, 10}, kRed, kBlue, 45.0f, false).GetMode() == 3; }},
        {"a brush pen keeps its own copy of the brush",
         [] {
             auto* brush = new SolidBrush(kRed);
             Pen pen(*brush, 1.0f);
             // Deleting the brush before the pen is read shows that the pen does not merely hold
             // its address; a pen that did would read freed memory here.
             delete brush;
             return pen.GetKind() == kPenBrush && pen.GetBrush() != nullptr &&
                    pen.GetBrush()->GetColor().red == 1.0f;
         }},
        {"DrawLines of one point draws nothing",
         [] {
             Canvas canvas;
             const PointF one[] = {{50, 50}};
             canvas.graphics.DrawLines(Pen(kBlack, 9.0f), one, 1);
             return canvas.InkedPixels() == 0;
         }},
        {"DrawLines of three points draws two separate segments",
         [] {
             // Joined at (50, 20), a miter would reach well above the corner; separate segments do not.
             Canvas canvas;
             // The half width is 4.5, so a miter at this right angle would reach 4.5 x 1.41 = 6.4
             // above the corner, to about y = 13.6, and cover (50, 15). Square-cut ends stop near
             // y = 16.8. The other two pixels lie halfway along the segments.
             const PointF three[] = {{10, 60}, {50, 20}, {90, 60}};
             canvas.graphics.DrawLines(Pen(kBlack, 9.0f), three, 3);
             return canvas.Inked(30, 40) && canvas.Inked(70, 40) && !canvas.Inked(50, 15);
         }},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.holds()) << row.name;
    }
}

TEST(BrushAndPenDrawing, AGradientRunsFromItsFirstColourToItsSecondAndTilesBeyondItsExtent) {
    Canvas canvas;
    LinearGradientBrush wide(PointF{0, 0}, PointF{100, 0}, kRed, kBlue);
    canvas.graphics.FillRectangle(wide, 0, 0, 100, 10);
    // The gradient spans the 100 pixels of the rectangle, so the middle of pixel 1 is at 0.015:
    // red is about 255 x 0.985 = 251 and blue about 4, inside the limits of 240 and 15.
    const Rgba start = canvas.At(1, 5);
    const Rgba end = canvas.At(98, 5);
    EXPECT_GT(start.red, 240) << "the gradient does not start with its first colour";
    EXPECT_LT(start.blue, 15);
    EXPECT_GT(end.blue, 240) << "the gradient does not end with its second colour";
    EXPECT_LT(end.red, 15);
    const float box[4] = {canvas.graphics.GradientBox()[0], canvas.graphics.GradientBox()[1],
                          canvas.graphics.GradientBox()[2], canvas.graphics.GradientBox()[3]};
    // The rectangle starts at x = 0, so 100 fits both a width and a right edge; this check does
    // not settle which of them the third value is.
    EXPECT_EQ(box[2], 100.0f) << "the filled path's box was not recorded";

    // A gradient 20 wide fills 100 pixels with copies of itself.
    LinearGradientBrush narrow(PointF{0, 0}, PointF{20, 0}, kRed, kBlue);
    canvas.graphics.FillRectangle(narrow, 0, 20, 100, 10);
    // Copies start every 20 pixels. In the first, pixel 1 is at 1.5 / 20 = 0.075, red about 236,
    // and pixel 18 at 0.925, blue about 236, hence the looser limit of 200. Tiles mirrored in turn
    // would fail at x = 21, where blue would come first.
    for (int x : {1, 21, 61, 81}) {
        EXPECT_GT(canvas.At(x, 25).red, 200) << "no copy of the gradient starts at x = " << x - 1;
        EXPECT_GT(canvas.At(x + 17, 25).blue, 200) << "no copy of the gradient ends before x = " << x + 19;
    }
    // One of zero extent along its direction draws nothing.
    LinearGradientBrush flat(PointF{40, 0}, PointF{40, 0}, kRed, kBlue);
    // The fills on this canvas use separate bands of rows, 0 to 9, 20 to 29 and 50 to 59, so ink
    // at (50, 55) could come from this call alone.
    canvas.graphics.FillRectangle(flat, 0, 50, 100, 10);
    EXPECT_FALSE(canvas.Inked(50, 55)) << "a gradient of zero extent drew";

    // Blend factors scale the second colour: half-way the colour is the second at half strength.
    LinearGradientBrush blended(PointF{0, 0}, PointF{100, 0}, kRed, kBlue);
    const float factors[] = {0.0f, 0.5f, 1.0f};
    const float positions[] = {0.0f, 0.5f, 1.0f};
    blended.SetBlend(factors, positions, 3);
    // The stops hold red at 0, half-strength blue at 0.5 and full blue at 1: a factor of 0 gives
    // the first colour, a factor above it the second colour times the factor. At 0.25 red is
    // halfway from 1 to 0, which is 0.5.
    const Color middle = blended.ColorAt(0.5f);
    EXPECT_FLOAT_EQ(middle.blue, 0.5f);
    EXPECT_FLOAT_EQ(middle.red, 0.0f) << "a factor above 0 mixed in the first colour";
    EXPECT_FLOAT_EQ(blended.ColorAt(0.25f).red, 0.5f) << "between stops the colours are not interpolated";
}

TEST(BrushAndPenDrawing, AnEvenOddPolygonLeavesItsHoleAndAWindingOneFillsIt) {
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    std::vector<PointF> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 4/5 of pi, 144 degrees, so the outline visits every second corner of
        // a pentagon and crosses itself. The first angle, -90 degrees, points up because y grows
        // downwards: the first corner is (50, 5).
        const double angle = -M_PI / 2.0 + i * 4.0 * M_PI / 5.0;
        star.push_back(PointF{static_cast<float>(50 + 45 * std::cos(angle)), static_cast<float>(50 + 45 * std::sin(angle))});
    }
    SolidBrush brush(kRed);
    Canvas evenOdd;
    // A ray from the centre crosses the outline twice in the same direction. Even-odd takes 2 as
    // outside, while the winding rule takes any count but 0 as inside. The tip at (50, 12) is
    // wound once and is filled under either rule.
    evenOdd.graphics.FillPolygon(brush, star.data(), 5, kFillModeAlternate);
    EXPECT_FALSE(evenOdd.Inked(50, 52)) << "the alternate fill mode filled the star's centre";
    EXPECT_TRUE(evenOdd.Inked(50, 12)) << "the star's point was not filled";
    Canvas winding;
    winding.graphics.FillPolygon(brush, star.data(), 5, kFillModeWinding);
    EXPECT_TRUE(winding.Inked(50, 52)) << "the winding fill mode left the star's centre empty";
}

TEST(BrushAndPenDrawing, CurvesPassThroughTheirPoints) {
    const PointF points[] = {{10, 70}, {40, 20}, {70, 70}, {90, 30}};
    // DrawCurve: the segment from each point to the next ends exactly on it.
    const std::vector<SplineSegment> segments = CurveSegments(points, 4, 0.5f);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_NE(segments[0].isFirst, 0) << "the chain's first segment is not marked undrawn";
    // Segment i runs from point i - 1 to point i, and entry 0 is the undrawn start of the chain,
    // so four points give three drawn segments. A segment's output holds steps + 1 points, from
    // index 0 to index steps.
    for (size_t i = 1; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(segments[i].output[0].x, points[i - 1].x) << "a segment does not start at its point";
        EXPECT_FLOAT_EQ(segments[i].output[0].y, points[i - 1].y);
        EXPECT_FLOAT_EQ(segments[i].output[segments[i].steps].x, points[i].x) << "a segment misses its point";
        EXPECT_FLOAT_EQ(segments[i].output[segments[i].steps].y, points[i].y);
    }
    Canvas canvas;
    canvas.graphics.DrawCurve(Pen(kBlack, 3.0f), points, 4, 0.5f);
    for (const PointF& point : points) {
        EXPECT_TRUE(canvas.InkedNear(static_cast<int>(point.x), static_cast<int>(point.y)))
            << "the drawn curve misses (" << point.x << ", " << point.y << ")";
    }

    // DrawSpline: the natural spline meets every point, and a straight line stays straight.
    const std::vector<PointF> spline = NaturalSplinePoints(points, 4, 4);
    // Four steps per interval give five points, as both ends are included, and inner points occur
    // twice: index 4 ends the first interval and index 5 starts the second.
    ASSERT_EQ(spline.size(), 15u) << "three intervals of five points each";
    for (int interval = 0; interval < 3; ++interval) {
        EXPECT_FLOAT_EQ(spline[interval * 5].y, points[interval].y) << "an interval does not start on its point";
        EXPECT_NEAR(spline[interval * 5 + 4].y, points[interval + 1].y, 1e-4) << "an interval misses its end point";
    }
    const PointF line[] = {{0, 0}, {10, 5}, {30, 15}};
    for (const PointF& point : NaturalSplinePoints(line, 3, 3)) {
        EXPECT_NEAR(point.y, point.x / 2.0f, 1e-4) << "the spline through collinear points bends";
    }
}

}  // namespace
