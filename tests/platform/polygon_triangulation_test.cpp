// Polygons: signed area, point-in-triangle, and ear-clipping triangulation of convex, concave, clockwise
// and degenerate contours.
// Triangulations are checked by their total area and winding, not by which ears were cut.
#include "platform/polygon_triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Contour = std::vector<ContourPoint>;

const Contour kSquareCounterClockwise = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Contour kSquareClockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// An L shape: concave at (1, 1).
const Contour kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// Sum of the triangles' signed areas; every triangle must be counter-clockwise (positive).
float TrianglesArea(const Contour& triangles, size_t first) {
    float total = 0.0f;
    for (size_t i = first; i + 2 < triangles.size(); i += 3) {
        const float area = PolygonArea({triangles[i], triangles[i + 1], triangles[i + 2]});
        EXPECT_GT(area, 0.0f) << "triangle " << (i - first) / 3 << " is not counter-clockwise";
        total += area;
    }
    return total;
}

TEST(PolygonArea, SignFollowsWinding) {
    EXPECT_FLOAT_EQ(PolygonArea(kSquareCounterClockwise), 1.0f) << "counter-clockwise square area is not +1";
    EXPECT_FLOAT_EQ(PolygonArea(kSquareClockwise), -1.0f) << "clockwise square area is not -1";
    EXPECT_FLOAT_EQ(PolygonArea(kLShape), 3.0f) << "L-shape area is wrong";
    EXPECT_FLOAT_EQ(PolygonArea({}), 0.0f) << "an empty contour has an area";
    EXPECT_FLOAT_EQ(PolygonArea({{0, 0}, {1, 1}, {2, 2}}), 0.0f) << "collinear points have an area";
}

TEST(PointInTriangle, InsideEdgesAndOutside) {
    const ContourPoint a{0, 0};
    const ContourPoint b{4, 0};
    const ContourPoint c{0, 4};
    struct Row {
        const char* name;
        ContourPoint point;
        bool inside;
    };
    const Row kRows[] = {
        {"inside", {1, 1}, true},     {"on an edge", {2, 0}, true}, {"on the hypotenuse", {2, 2}, true},
        {"a corner", {4, 0}, true},   {"outside", {3, 3}, false},   {"below", {1, -0.5f}, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PointInTriangle(a, b, c, row.point), row.inside) << "point classified wrongly";
    }
}

TEST(TriangulatePolygon, SquareGivesTwoTrianglesWhicheverWinding) {
    for (const Contour* square : {&kSquareCounterClockwise, &kSquareClockwise}) {
        SCOPED_TRACE(square == &kSquareClockwise ? "clockwise" : "counter-clockwise");
        Contour triangles = {{9, 9}};  // existing content must stay in front
        ASSERT_TRUE(TriangulatePolygon(*square, triangles)) << "a square could not be cut";
        ASSERT_EQ(triangles.size(), 7u) << "a square did not give two triangles";
        EXPECT_EQ(triangles[0].x, 9.0f) << "the list's existing point was changed";
        EXPECT_FLOAT_EQ(TrianglesArea(triangles, 1), 1.0f) << "the triangles do not cover the square";
    }
}

TEST(TriangulatePolygon, ConcaveContourIsCoveredExactly) {
    Contour triangles;
    ASSERT_TRUE(TriangulatePolygon(kLShape, triangles)) << "the L shape could not be cut";
    ASSERT_EQ(triangles.size(), 12u) << "six corners did not give four triangles";
    EXPECT_FLOAT_EQ(TrianglesArea(triangles, 0), 3.0f) << "the triangles do not cover the L shape exactly";
    // No triangle may cover the notch: its centre (1.5, 1.5) is outside the shape.
    for (size_t i = 0; i < triangles.size(); i += 3) {
        EXPECT_FALSE(PointInTriangle(triangles[i], triangles[i + 1], triangles[i + 2], {1.5f, 1.5f}))
            << "triangle " << i / 3 << " covers the notch outside the shape";
    }
}

TEST(TriangulatePolygon, DegenerateContoursAreRefused) {
    Contour triangles = {{9, 9}};
    EXPECT_FALSE(TriangulatePolygon({{0, 0}, {1, 1}}, triangles)) << "two points were cut";
    EXPECT_FALSE(TriangulatePolygon({}, triangles)) << "an empty contour was cut";
    EXPECT_FALSE(TriangulatePolygon({{0, 0}, {1, 1}, {2, 2}}, triangles)) << "three collinear points were cut";
    // This contour crosses itself; the walk cuts three ears before it gives up, and must take them back.
    EXPECT_FALSE(TriangulatePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 3}, {-1, 3}}, triangles))
        << "a self-crossing contour was cut";
    EXPECT_EQ(triangles.size(), 1u) << "a refused contour left the triangles cut before the walk gave up";
    EXPECT_EQ(triangles[0].x, 9.0f) << "a refused contour changed the list";
}

}  // namespace
