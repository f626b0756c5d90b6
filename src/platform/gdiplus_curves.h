// The smooth curves of the brush-and-pen drawing layer, as points to join with straight pieces: the
// chained cubic Hermite segments of DrawCurve (cardinal-spline tangents from a tension) and the natural
// cubic spline y(x) of DrawSpline. Plain computation; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdiplus_types.h"

namespace MacGdiplus {

// Output points a segment holds (steps + 1, steps at most 79).
constexpr int32_t kSplineSegmentPoints = 80;
constexpr int32_t kSplineSegmentSteps = 5;

// One segment of DrawCurve: the Hermite curve from P1 to P2 with tangents taken from P0..P3.
struct SplineSegment {
    uint8_t isFirst = 0;                         // the chain's first segment: never drawn
    float tension = 0.5f;
    int32_t steps = kSplineSegmentSteps;         // 5 when made, clamped to 79
    PointF controls[4];                          // P0 .. P3
    PointF output[kSplineSegmentPoints];         // output[0 .. steps], from P1 to P2

    // Fills output: for i < steps and t = i / steps, h00 P1 + h10 M1 + h01 P2 + h11 M2 with
    // M1 = (1 - a)(P2 - P0) / 2, M2 = (1 - a)(P3 - P1) / 2, a = (1 - tension) / 2; output[steps] = P2.
    void Compute();
};

// The chain of segments DrawCurve draws for the points (see Compute): one per point, the first never
// drawn. Empty for no points.
std::vector<SplineSegment> CurveSegments(const PointF* points, int32_t count, float tension);

// The points DrawSpline joins: for each interval of the natural cubic spline y(x) through the points (x
// increasing), the interval's first point and then the spline at p evenly spaced steps to its end; the
// result holds intervals x (p + 1) points, interval after interval. Empty for fewer than two points or
// p < 1.
std::vector<PointF> NaturalSplinePoints(const PointF* points, int32_t count, int32_t piecesPerInterval);

}  // namespace MacGdiplus
