// Polygon area, point-in-triangle and ear-clipping triangulation (see polygon_triangulation.h).
// Ear clipping walks the corners counter-clockwise and cuts off a corner whenever the triangle it
// makes with its two neighbours turns left and holds no other remaining corner. No shared state.
#include "platform/polygon_triangulation.h"

#include <cstddef>

namespace {

// A corner whose doubled triangle area is below this is treated as flat (or turning right), not an ear.
constexpr float kSmallestEarArea = 1e-10f;

// The z component of (a x b) for plane vectors.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// True when the corner at remaining[v] with neighbours remaining[u] and remaining[w] can be cut off.
bool IsEar(const std::vector<ContourPoint>& contour, const std::vector<int>& remaining, int count, int u, int v,
           int w) {
    const ContourPoint a = contour[remaining[u]];
    const ContourPoint b = contour[remaining[v]];
    const ContourPoint c = contour[remaining[w]];
    if (Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y) < kSmallestEarArea) {
        return false;
    }
    for (int p = 0; p < count; ++p) {
        if (p == u || p == v || p == w) {
            continue;
        }
        if (PointInTriangle(a, b, c, contour[remaining[p]])) {
            return false;
        }
    }
    return true;
}

}  // namespace

float PolygonArea(const std::vector<ContourPoint>& contour) {
    const size_t count = contour.size();
    float doubledArea = 0.0f;
    for (size_t current = 0, previous = count - 1; current < count; previous = current++) {
        const ContourPoint q = contour[previous];
        const ContourPoint p = contour[current];
        doubledArea += q.x * p.y - p.x * q.y;
    }
    return doubledArea * 0.5f;
}

bool PointInTriangle(ContourPoint p1, ContourPoint p2, ContourPoint p3, ContourPoint point) {
    const float acrossP2 = Cross(p3.x - p2.x, p3.y - p2.y, point.x - p2.x, point.y - p2.y);
    const float acrossP3 = Cross(p1.x - p3.x, p1.y - p3.y, point.x - p3.x, point.y - p3.y);
    const float acrossP1 = Cross(p2.x - p1.x, p2.y - p1.y, point.x - p1.x, point.y - p1.y);
    return acrossP2 >= 0.0f && acrossP3 >= 0.0f && acrossP1 >= 0.0f;
}

bool TriangulatePolygon(const std::vector<ContourPoint>& contour, std::vector<ContourPoint>& triangles) {
    const int n = static_cast<int>(contour.size());
    if (n < 3) {
        return false;
    }
    // The remaining corners, listed counter-clockwise whatever the contour's own winding.
    std::vector<int> remaining(n);
    const bool isCounterClockwise = PolygonArea(contour) > 0.0f;
    for (int i = 0; i < n; ++i) {
        remaining[i] = isCounterClockwise ? i : n - 1 - i;
    }
    const size_t firstNewPoint = triangles.size();
    int count = n;
    // A full pass and another over the remaining corners without an ear means no ear will come.
    int attemptsLeft = 2 * count;
    for (int v = count - 1; count > 2;) {
        if (attemptsLeft-- <= 0) {
            triangles.resize(firstNewPoint);
            return false;
        }
        int u = v;
        if (u >= count) {
            u = 0;
        }
        v = u + 1;
        if (v >= count) {
            v = 0;
        }
        int w = v + 1;
        if (w >= count) {
            w = 0;
        }
        if (!IsEar(contour, remaining, count, u, v, w)) {
            continue;
        }
        triangles.push_back(contour[remaining[u]]);
        triangles.push_back(contour[remaining[v]]);
        triangles.push_back(contour[remaining[w]]);
        for (int s = v; s + 1 < count; ++s) {
            remaining[s] = remaining[s + 1];
        }
        --count;
        attemptsLeft = 2 * count;
    }
    return true;
}
