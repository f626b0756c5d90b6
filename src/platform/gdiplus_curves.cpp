// The drawing layer's curves (see gdiplus_curves.h). The natural spline's second derivatives solve a
// tridiagonal system by forward elimination and back substitution (the Thomas algorithm).
#include "platform/gdiplus_curves.h"

#include <algorithm>

namespace MacGdiplus {

// Turns a few points into denser ones that can be joined by straight pieces, in two independent
// ways. CurveSegments builds a chain of four-point windows and has Compute sample each one,
// running it again once the following point is known. NaturalSplinePoints instead solves for the
// whole curve at once, so moving one point can change each interval. Neither keeps state between
// calls.
void SplineSegment::Compute() {
    // At least 1 step avoids dividing by zero, and at most 79 keeps output[steps] inside the 80
    // entries. The clamped value is stored because readers loop up to it.
    steps = std::clamp(steps, 1, kSplineSegmentPoints - 1);
    const PointF& p0 = controls[0];
    const PointF& p1 = controls[1];
    const PointF& p2 = controls[2];
    const PointF& p3 = controls[3];
    const float a = (1.0f - tension) / 2.0f;
    // Tension 0.5 gives a = 0.25, so the tangent is 0.75 times half the distance from P0 to P2:
    // 3.75 for x values 0 and 10.
    const float m1x = (1.0f - a) * ((p1.x - p0.x) + (p2.x - p1.x)) / 2.0f;
    const float m1y = (1.0f - a) * ((p1.y - p0.y) + (p2.y - p1.y)) / 2.0f;
    const float m2x = (1.0f - a) * ((p2.x - p1.x) + (p3.x - p2.x)) / 2.0f;
    const float m2y = (1.0f - a) * ((p2.y - p1.y) + (p3.y - p2.y)) / 2.0f;
    for (int32_t i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
        const float h10 = t3 - 2.0f * t2 + t;
        const float h01 = 3.0f * t2 - 2.0f * t3;
        const float h11 = t3 - t2;
        output[i] = PointF{h00 * p1.x + h10 * m1x + h01 * p2.x + h11 * m2x,
                           h00 * p1.y + h10 * m1y + h01 * p2.y + h11 * m2y};
    }
    // Set exactly, so the segment ends where the next one starts, free of rounding.
    output[steps] = p2;
}

std::vector<SplineSegment> CurveSegments(const PointF* points, int32_t count, float tension) {
    std::vector<SplineSegment> segments;
    if (points == nullptr || count < 1) return segments;
    SplineSegment first;
    first.isFirst = 1;
    first.tension = tension;
    for (PointF& control : first.controls) control = points[0];
    segments.push_back(first);
    for (int32_t i = 1; i < count; ++i) {
        SplineSegment& previous = segments.back();
        SplineSegment next;
        next.tension = tension;
        // The previous segment had its end point doubled as P3; now the real one is known, so it
        // is recomputed. Points A, B, C give windows A A B C and A B C C. The reference must not
        // be used after push_back, which may move the segments.
        if (previous.isFirst == 0) {
            previous.controls[3] = points[i];
            previous.Compute();
            next.controls[0] = previous.controls[1];
            next.controls[1] = previous.controls[2];
        } else {
            next.controls[0] = previous.controls[0];
            next.controls[1] = previous.controls[1];
        }
        next.controls[2] = points[i];
        next.controls[3] = points[i];
        next.Compute();
        segments.push_back(next);
    }
    return segments;
}

std::vector<PointF> NaturalSplinePoints(const PointF* points, int32_t count, int32_t piecesPerInterval) {
    std::vector<PointF> result;
    if (points == nullptr || count < 2 || piecesPerInterval < 1) return result;
    const size_t n = static_cast<size_t>(count);
    std::vector<double> h(n, 0.0);
    for (size_t i = 1; i < n; ++i) h[i] = static_cast<double>(points[i].x) - points[i - 1].x;
    // Second derivatives; the ends stay 0.
    std::vector<double> second(n, 0.0);
    // x must increase; points that do not are joined straight rather than divided by a zero width.
    const bool increasing = std::all_of(h.begin() + 1, h.end(), [](double width) { return width > 0.0; });
    // Otherwise the second derivatives stay 0 and the formula below gives straight pieces, for the
    // whole curve.
    if (n > 2 && increasing) {
        const size_t inner = n - 2;
        std::vector<double> diagonal(inner);
        std::vector<double> upper(inner);
        std::vector<double> right(inner);
        for (size_t k = 0; k < inner; ++k) {
            const size_t i = k + 1;
            diagonal[k] = (h[i] + h[i + 1]) / 3.0;
            upper[k] = h[i + 1] / 6.0;
            right[k] = (points[i + 1].y - points[i].y) / h[i + 1] - (points[i].y - points[i - 1].y) / h[i];
        }
        // No row swaps are needed: with positive widths each diagonal entry outweighs its
        // neighbours, so no divisor reaches zero.
        for (size_t k = 1; k < inner; ++k) {
            const double lower = h[k + 1] / 6.0;  // the sub-diagonal entry of row k
            const double factor = lower / diagonal[k - 1];
            diagonal[k] -= factor * upper[k - 1];
            right[k] -= factor * right[k - 1];
        }
        // Runs from the last row up, since each row needs the value after it. For (0,0), (1,1),
        // (2,0) the single row gives -2 / (2/3) = -3, and y at x 0.5 becomes 0.6875.
        for (size_t k = inner; k-- > 0;) {
            const double after = k + 1 < inner ? second[k + 2] : 0.0;
            second[k + 1] = (right[k] - upper[k] * after) / diagonal[k];
        }
    }
    for (size_t i = 1; i < n; ++i) {
        const double x0 = points[i - 1].x;
        const double x1 = points[i].x;
        const double y0 = points[i - 1].y;
        const double y1 = points[i].y;
        const double width = h[i];
        result.push_back(points[i - 1]);
        for (int32_t k = 1; k <= piecesPerInterval; ++k) {
            const double x = x0 + k * width / piecesPerInterval;
            double y = y1;
            if (width != 0.0) {
                const double a = x1 - x;
                const double b = x - x0;
                y = second[i - 1] * a * a * a / (6.0 * width) + second[i] * b * b * b / (6.0 * width) +
                    (y0 / width - second[i - 1] * width / 6.0) * a + (y1 / width - second[i] * width / 6.0) * b;
            }
            result.push_back(PointF{static_cast<float>(x), static_cast<float>(y)});
        }
    }
    return result;
}

}  // namespace MacGdiplus
