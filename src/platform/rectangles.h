// Rectangles and points of the window calls: Rect16 and Rect32 with their conversions, the packed
// 16-bit Point, the point-in-rectangle tests and the clip to the 16-bit drawing coordinate range.
// Plain value routines without shared state: any thread.
#pragma once

#include <cstdint>

// A rectangle of 16-bit coordinates, fields in the order top, left, bottom, right.
struct Rect16 {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// A rectangle of 32-bit coordinates, the same field order as Rect16.
struct Rect32 {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// A point of 16-bit coordinates: v vertical, h horizontal. Passed packed in 32 bits, v in bits 0 to 15
// and h in bits 16 to 31 (PackPoint / UnpackPoint).
struct Point {
    int16_t v;
    int16_t h;
};

// The point packed into 32 bits: v in the low half, h in the high half.
uint32_t PackPoint(Point point);
// The point a packed 32-bit value holds.
Point UnpackPoint(uint32_t packed);

// Each field of source cut to its low 16 bits (70000 becomes 4464).
void RectToRect16(Rect16* destination, const Rect32* source);
// Each field of source sign-extended to 32 bits.
void Rect16ToRect(Rect32* destination, const Rect16* source);
// Sets the rectangle from its edges given in the order left, top, right, bottom; each is cut to 16 bits.
void SetRect16(Rect16* destination, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The same as SetRect16 followed by Rect16ToRect: the edges pass through 16 bits.
void SetRect32(Rect32* destination, int32_t left, int32_t top, int32_t right, int32_t bottom);

// True when the point lies in the rectangle: top <= v < bottom (or, for a rectangle given upside down,
// bottom <= v < top) and left <= h < right. The top edge is inside, the bottom and right edges outside.
bool PtInRect16(Point point, const Rect16* rect);
// PtInRect16 on the rectangle cut to 16 bits (RectToRect16).
bool PtInRect32(Point point, const Rect32* rect);
// Whether x, y lie in rect: top and left inclusive, bottom and right exclusive; 32-bit throughout.
bool PtInRectXY(int32_t x, int32_t y, const Rect32& rect);

// The limit of the drawing coordinate range on both axes: -16383 .. 16383.
constexpr int32_t kCoordinateLimit = 16383;

// Clips the rectangle at (x, y) with extents width and height (in and out; an extent may be negative,
// when the rectangle reaches backwards from its start) to -16383 .. 16383 on both axes, x with width
// first, then y with height. Returns 1 when something is left (the values are then clipped), 0 when
// nothing is (the values may be partly changed).
int32_t ClipRectToCoordinateLimit(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
