// The small value records of the brush-and-pen drawing layer (MacGdiplus): colours, points, rectangles
// and fonts, in the integer and float forms its drawing calls take. Plain values; any thread.
#pragma once

#include <cstdint>

namespace MacGdiplus {

// A colour, each component 0 to 1 (not premultiplied).
struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
    uint32_t extra = 0;  // copied along with the colour and otherwise unused
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A font by family name (UTF-8) and size in user units.
struct Font {
    const char* name = "";
    float size = 12.0f;
};

// GDI+ fill modes: alternate (even-odd) and winding (non-zero).
constexpr int32_t kFillModeAlternate = 0;
constexpr int32_t kFillModeWinding = 1;

inline PointF ToPointF(Point point) { return PointF{static_cast<float>(point.x), static_cast<float>(point.y)}; }
inline RectF ToRectF(Rect rect) {
    return RectF{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                 static_cast<float>(rect.height)};
}

}  // namespace MacGdiplus
