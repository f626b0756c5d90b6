// Filled and outlined rounded rectangles, with an optional horizontal two-colour gradient, built from
// the frame vertex batch (gui/toolkit/gui_vertex_batch.h): one quad for the body and one column strip per corner
// column. The quarter-circle profiles are computed once per radius (1-15) for the fill and for the
// outline and kept for the process's life. Main thread, inside a frame.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

// Corner mask bits: which corners are rounded; 15 rounds all four.
constexpr uint32_t kCornerLeftTop = 1;
constexpr uint32_t kCornerRightTop = 2;
constexpr uint32_t kCornerLeftBottom = 4;
constexpr uint32_t kCornerRightBottom = 8;
constexpr uint32_t kCornersAll = 15;
// The largest radius drawn; larger ones draw as this.
constexpr int32_t kMaxCornerRadius = 15;

// How far column k (0 at the outer edge, 0..r) of a quarter circle of radius r (1..15) is inset:
// r - sqrt(r^2 - (r - k)^2) for k < r, 0 for k = r.
float CornerProfileOffset(int32_t r, int32_t k);

// The radius a fill uses: limited by the width over the number of rounded sides, then to 15.
int32_t FillCornerRadius(const Rect32* rect, int32_t radius, uint32_t corners);

// Fills rect (points) going from startArgb at the left to endArgb at the right, rounding the corners of
// the mask with radius points. count: the frame's vertex count.
void GLFillRoundRectGradient(uint32_t* count, const Rect32* rect, uint32_t startArgb, uint32_t endArgb,
                             int32_t radius, uint32_t corners);
void GLFillRoundRect(uint32_t* count, const Rect32* rect, uint32_t argb, int32_t radius, uint32_t corners);
// Draws rect's outline one point thick (thicker where a corner's arc is steep).
void GLFrameRoundRect(uint32_t* count, const Rect32* rect, uint32_t argb, int32_t radius, uint32_t corners);

// The float forms: {y, x, y + height, x + width}, each truncated, top and bottom swapped for a
// negative height.
Rect32 RectFromFloats(float x, float y, float width, float height);
void GLFillRoundRectF(uint32_t* count, uint32_t argb, int32_t radius, uint32_t corners, float x, float y, float width,
                      float height);
void GLFillRoundRectGradientF(uint32_t* count, uint32_t startArgb, uint32_t endArgb, int32_t radius, uint32_t corners,
                              float x, float y, float width, float height);
void GLFrameRoundRectF(uint32_t* count, uint32_t argb, int32_t radius, uint32_t corners, float x, float y,
                       float width, float height);
