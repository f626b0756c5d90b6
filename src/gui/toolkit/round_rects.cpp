// Rounded rectangles (see round_rects.h). The two profile caches are filled on first use of a radius
// and never freed. Main thread.
#include "gui/toolkit/round_rects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gui/toolkit/gui_vertex_batch.h"

namespace {

// One profile table per radius 1..15 (slot 0 unused), r + 1 offsets each; empty until first used.
using ProfileCache = std::array<std::array<float, kMaxCornerRadius + 1>, kMaxCornerRadius + 1>;

// Holds one lazily built offset table per radius, so the square roots are taken once and later
// draws of the same radius only index an array. The fill and the outline each own an instance;
// both get their values from CornerProfileOffset.
struct CornerProfiles {
    ProfileCache offsets{};
    std::array<bool, kMaxCornerRadius + 1> made{};

    // r indexes without a check, so callers pass 1 to 15. Entry r is filled too and holds 0,
    // because a column's inner edge reads offset[k + 1] and the last column has k = r - 1.
    const std::array<float, kMaxCornerRadius + 1>& For(int32_t r) {
        if (!made[r]) {
            for (int32_t k = 0; k <= r; ++k) offsets[r][k] = CornerProfileOffset(r, k);
            made[r] = true;
        }
        return offsets[r];
    }
};

CornerProfiles fillProfiles;
CornerProfiles outlineProfiles;

bool LeftRounded(uint32_t corners) { return (corners & (kCornerLeftTop | kCornerLeftBottom)) != 0; }
bool RightRounded(uint32_t corners) { return (corners & (kCornerRightTop | kCornerRightBottom)) != 0; }

}  // namespace

// The circle's equation gives the inset. For r = 4 the offsets run 4, 1.35, 0.54, 0.13, 0: steep
// at the outer edge, flat where the arc meets the straight edge.
float CornerProfileOffset(int32_t r, int32_t k) {
    if (k >= r) return 0.0f;
    const float fr = static_cast<float>(r);
    const float d = static_cast<float>(r - k);
    return fr - std::sqrt(fr * fr - d * d);
}

// A width of 20 with both sides rounded turns radius 12 into 10, so the two corner areas meet
// without overlapping; with one side rounded it stays 12. With no side rounded the width is
// ignored, which also avoids dividing by zero. A negative radius passes through, and the gradient
// fill raises it to 0.
int32_t FillCornerRadius(const Rect32* rect, int32_t radius, uint32_t corners) {
    const int32_t w = rect->right - rect->left;
    const int32_t n = (LeftRounded(corners) ? 1 : 0) + (RightRounded(corners) ? 1 : 0);
    int32_t r = n > 0 ? std::min(radius, std::max(0, w / n)) : radius;
    return std::min(r, kMaxCornerRadius);
}

void GLFillRoundRectGradient(uint32_t* count, const Rect32* rect, uint32_t startArgb, uint32_t endArgb,
                             int32_t radius, uint32_t corners) {
    const int32_t r = std::max(0, FillCornerRadius(rect, radius, corners));
    const bool left = LeftRounded(corners) && r > 0;
    const bool right = RightRounded(corners) && r > 0;
    const float top = static_cast<float>(rect->top);
    const float bottom = static_cast<float>(rect->bottom);
    // The body gives up r points only on a rounded side, and the column strips fill them. For left
    // 10, right 50 and r = 6 the body spans 16 to 44. The gradient runs across the body alone; the
    // strips take the plain end colours, so the colours match at each seam.
    const float bodyLeft = static_cast<float>(rect->left + (left ? r : 0));
    const float bodyRight = static_cast<float>(rect->right - (right ? r : 0));
    GLAddGradientQuadH(count, startArgb, endArgb, bodyLeft, top, bodyRight - bodyLeft, bottom - top);
    // The body already covers the whole rectangle here, and radius 0 has no profile.
    if (r == 0) return;
    const auto& offset = fillProfiles.For(r);
    // Column k's two edges: the outer one at offset(k), the inner one at offset(k + 1).
    auto strip = [&](uint32_t argb, float xOuter, float xInner, int32_t k, bool roundTop, bool roundBottom) {
        // A square corner on a rounded side gets inset 0, so its columns reach the full edge.
        const float topOuter = top + (roundTop ? offset[k] : 0.0f);
        const float topInner = top + (roundTop ? offset[k + 1] : 0.0f);
        const float bottomOuter = bottom - (roundBottom ? offset[k] : 0.0f);
        const float bottomInner = bottom - (roundBottom ? offset[k + 1] : 0.0f);
        GLAddColumnStrip(count, argb, xOuter, xInner, topOuter, topInner, bottomOuter, bottomInner);
    };
    for (int32_t k = 0; left && k < r; ++k) {
        const float x = static_cast<float>(rect->left + k);
        strip(startArgb, x, x + 1, k, (corners & kCornerLeftTop) != 0, (corners & kCornerLeftBottom) != 0);
    }
    for (int32_t k = 0; right && k < r; ++k) {
        // x is the column's left edge, counted inwards from the right, so the outer edge is x + 1.
        // With right = 50, column 0 runs from 50 to 49.
        const float x = static_cast<float>(rect->right - 1 - k);
        strip(endArgb, x + 1, x, k, (corners & kCornerRightTop) != 0, (corners & kCornerRightBottom) != 0);
    }
}

void GLFillRoundRect(uint32_t* count, const Rect32* rect, uint32_t argb, int32_t radius, uint32_t corners) {
    GLFillRoundRectGradient(count, rect, argb, argb, radius, corners);
}

void GLFrameRoundRect(uint32_t* count, const Rect32* rect, uint32_t argb, int32_t radius, uint32_t corners) {
    const int32_t r = std::clamp(radius, 0, kMaxCornerRadius);
    const bool left = LeftRounded(corners) && r > 0;
    const bool right = RightRounded(corners) && r > 0;
    const float top = static_cast<float>(rect->top);
    const float bottom = static_cast<float>(rect->bottom);
    const float edgeLeft = static_cast<float>(rect->left + (left ? r : 0));
    const float edgeRight = static_cast<float>(rect->right - 1 - (right ? r : 0) + 1);
    GLAddLine(count, argb, argb, edgeLeft, top, edgeRight, top);
    GLAddLine(count, argb, argb, edgeLeft, bottom - 1, edgeRight, bottom - 1);
    const float middle = (top + bottom) / 2.0f;
    // Draws one vertical side with its corners: direction is 1 for the left side and -1 for the
    // right, pointing inwards from xEdge. A side without rounding is a single line.
    auto side = [&](bool rounded, float xEdge, float direction, uint32_t topBit, uint32_t bottomBit) {
        if (!rounded) {
            GLAddLine(count, argb, argb, xEdge, top, xEdge, bottom - 1);
            return;
        }
        const auto& offset = outlineProfiles.For(r);
        const float fr = static_cast<float>(r);
        for (int32_t k = 0; k < r; ++k) {
            // The column's outer edge is nearer the side, its inner one nearer the middle.
            const float xOuter = direction > 0 ? xEdge + static_cast<float>(k) : xEdge + 1 - static_cast<float>(k);
            const float xInner = xOuter + direction;
            const float inner = offset[k + 1];
            const float outer = offset[k];
            if ((corners & topBit) != 0) {
                // The stroke is 1 point plus a share that grows with the inset, which keeps steep
                // parts of the arc from looking thin. For r = 4, an inset of 1.35 gives about 1.85
                // points and an inset of 0 gives exactly 1.
                float endInner = top + inner + 1 + inner * 2.5f / fr;
                float endOuter = top + outer + 1 + outer * 2.5f / fr;
                // Column 0 also carries the straight part of the side, so it runs past the middle.
                // With top 0 and bottom 40 it ends at 22, and the bottom corner's column starts at
                // 18, leaving no gap between them.
                if (k == 0) endInner = endOuter = middle + 2;
                GLAddColumnStrip(count, argb, xOuter, xInner, top + outer, top + inner, endOuter, endInner);
            }
            if ((corners & bottomBit) != 0) {
                float endInner = bottom - inner - 1 - inner * 2.5f / fr;
                float endOuter = bottom - outer - 1 - outer * 2.5f / fr;
                if (k == 0) endInner = endOuter = middle - 2;
                // The stroke's ends come first here because GLAddColumnStrip takes the upper pair
                // of heights before the lower pair.
                GLAddColumnStrip(count, argb, xOuter, xInner, endOuter, endInner, bottom - outer, bottom - inner);
            }
        }
    };
    side(left, static_cast<float>(rect->left), 1.0f, kCornerLeftTop, kCornerLeftBottom);
    side(right, static_cast<float>(rect->right - 1), -1.0f, kCornerRightTop, kCornerRightBottom);
}

// The far edges are truncated after adding, so the size can differ from the truncated size: x =
// 10.7 and width = 5.5 give 10 to 16, 6 points wide.
Rect32 RectFromFloats(float x, float y, float width, float height) {
    Rect32 rect{static_cast<int32_t>(y), static_cast<int32_t>(x), static_cast<int32_t>(y + height),
                static_cast<int32_t>(x + width)};
    if (height < 0) std::swap(rect.top, rect.bottom);
    return rect;
}

// Truncation comes before the radius limit, so the radius is limited by the whole-point width.
void GLFillRoundRectF(uint32_t* count, uint32_t argb, int32_t radius, uint32_t corners, float x, float y, float width,
                      float height) {
    const Rect32 rect = RectFromFloats(x, y, width, height);
    GLFillRoundRect(count, &rect, argb, radius, corners);
}

void GLFillRoundRectGradientF(uint32_t* count, uint32_t startArgb, uint32_t endArgb, int32_t radius, uint32_t corners,
                              float x, float y, float width, float height) {
    const Rect32 rect = RectFromFloats(x, y, width, height);
    GLFillRoundRectGradient(count, &rect, startArgb, endArgb, radius, corners);
}

// Uses the same truncation as the fills, so an outline and a fill given equal floats share one
// rectangle.
void GLFrameRoundRectF(uint32_t* count, uint32_t argb, int32_t radius, uint32_t corners, float x, float y,
                       float width, float height) {
    const Rect32 rect = RectFromFloats(x, y, width, height);
    GLFrameRoundRect(count, &rect, argb, radius, corners);
}
