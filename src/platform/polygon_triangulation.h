// Polygons in the plane: signed area, the point-in-triangle test, and triangulation of a simple polygon
// by ear clipping. A contour is the polygon's corners in order (either winding); a triangle list holds
// three points per triangle, counter-clockwise. No shared state; safe on any thread.
#pragma once

#include <vector>

// A corner of a contour or of a triangle.
struct ContourPoint {
    float x;
    float y;
};

// The signed area of the polygon: positive when its corners run counter-clockwise (y up), negative when
// clockwise, 0 for fewer than 3 corners or a degenerate polygon.
float PolygonArea(const std::vector<ContourPoint>& contour);

// True when point lies inside the counter-clockwise triangle (p1, p2, p3) or on one of its edges.
// For a clockwise triangle only points on its edges' lines can pass.
bool PointInTriangle(ContourPoint p1, ContourPoint p2, ContourPoint p3, ContourPoint point);

// Cuts a simple polygon into triangles and appends them to triangles, three counter-clockwise points
// each (n - 2 triangles for n corners). Returns false, leaving triangles as it was, when the contour has
// fewer than 3 corners or cannot be cut (every remaining corner is flat or holds another corner, as with
// collinear or self-crossing contours).
bool TriangulatePolygon(const std::vector<ContourPoint>& contour, std::vector<ContourPoint>& triangles);
