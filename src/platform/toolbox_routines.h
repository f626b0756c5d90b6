// Classic-Toolbox numeric and geometry routines: Fixed numbers with their 16-bit halves exchanged,
// bitmap row sizes, the 1/60-second tick wait, circle and normal tables, circle point counts and the
// flattening of cubic Bezier curves. Few callers: most of these serve drawing code of old. The tables
// are filled once on the main thread; everything else is a plain function for any thread.
#pragma once

#include <cstdint>
#include <vector>

// A 32-bit fixed-point number: the low 16 bits hold the signed integer part, the high 16 bits the
// unsigned fraction in 1/65536 (the halves of the usual 16.16 layout exchanged).
using Fixed = uint32_t;

// The value times 65536, plus 0.5, truncated toward zero, with its 16-bit halves exchanged
// (1.5 gives 0x80000001).
Fixed FloatToFixed(float value);
// (signed low half) + (unsigned high half) / 65536.
float FixedToFloat(Fixed value);

// The size in bytes of a bitmap row of width pixels, rounded up to whole 32-bit words, for 1, 4, 8 or 24
// bits per pixel; 0 for any other depth.
int32_t BytesPerRow(int32_t widthPixels, int32_t bitsPerPixel);

// Waits, polling, until the 1/60-second tick of the steady clock changes (at most about 17 ms).
void WaitNextTick();

// Circle tables: row k - 1 (k = 1 to 12) holds in its first 4k places the cosines and sines of the
// angles (i + 1) * 2 pi / (4k), i = 0 .. 4k - 1, so each row's last point lies at 2 pi.
extern float CircleCosTable[12][48];
extern float CircleSinTable[12][48];
extern bool CircleTablesReady;
// Fills the circle tables and sets CircleTablesReady. Main thread.
void MakeCircleTables();

// Normal tables: for s = i / 512 (i = 0 .. 512), a = atan2(1, s) and b = atan2(s, 1), rows 0 to 7 hold
// sin and cos of pi/2 - a, sin and cos of a + pi/2, sin and cos of pi/2 - b, sin and cos of b + pi/2.
extern float NormalTables[8][513];
extern bool NormalTablesReady;
// Fills the normal tables and sets NormalTablesReady. Main thread.
void MakeNormalTables();

// The number of points used to draw a circle of the radius: clamp(radius * k, 4, 48) with k = 1 for
// mode 0, 8 for mode 2 and 4 for any other mode; 4 when the radius is below 2.
int32_t CirclePointCount(int32_t radius, int32_t mode);

// Appends points of the cubic Bezier curve with control points (x0, y0) .. (x3, y3) to points, two floats
// per point: x(t) and the negated y(t), for t = step, 2 step, ... while t <= 1.01, with
// step = 1 / min(|x3 - x0| / 4, 16). Appends nothing when the step exceeds 1.01 (the curve spans fewer
// than about 4 units horizontally).
void FlattenCubicBezier(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                        int32_t y3, std::vector<float>* points);
