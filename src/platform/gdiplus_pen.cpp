// The drawing layer's pens (see gdiplus_pen.h).
#include "platform/gdiplus_pen.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MacGdiplus {

namespace {

// Alternating on and off lengths in user units, not scaled by the pen width. The counts are even,
// so each repeat starts with a drawn piece: dash-dot is 3 on, 3 off, 1 on, 3 off, repeating every
// 10 units.
constexpr double kDash[] = {3.0, 3.0};
constexpr double kDot[] = {1.0, 3.0};
constexpr double kDashDot[] = {3.0, 3.0, 1.0, 3.0};
constexpr double kDashDotDot[] = {3.0, 3.0, 1.0, 3.0, 1.0, 3.0};

}  // namespace

Pen::Pen(const Color& penColor, float penWidth) : color(penColor), kind(kPenColor) { SetWidth(penWidth); }

// The colour is read from the brush once, here; Apply strokes with that colour even when the brush
// is a gradient.
Pen::Pen(const Brush& penBrush, float penWidth)
    : color(penBrush.GetColor()), brush(CopyBrush(penBrush)), kind(kPenBrush) {
    SetWidth(penWidth);
}

// The brush is held by a unique_ptr, so copying has to be spelled out. A new field must be added
// both here and in the assignment below.
Pen::Pen(const Pen& other)
    : color(other.color),
      brush(other.brush ? CopyBrush(*other.brush) : nullptr),
      width(other.width),
      lineCap(other.lineCap),
      lineJoin(other.lineJoin),
      miterLimit(other.miterLimit),
      dashStyle(other.dashStyle),
      customDash(other.customDash),
      customDashCount(other.customDashCount),
      dashOffset(other.dashOffset),
      customDashLengths(other.customDashLengths),
      kind(other.kind) {}

Pen& Pen::operator=(const Pen& other) {
    if (this == &other) return *this;
    // The copy is made before any field changes, so if an allocation throws, this pen stays as it
    // was.
    Pen copy(other);
    color = copy.color;
    brush = std::move(copy.brush);
    width = copy.width;
    lineCap = copy.lineCap;
    lineJoin = copy.lineJoin;
    miterLimit = copy.miterLimit;
    dashStyle = copy.dashStyle;
    customDash = copy.customDash;
    customDashCount = copy.customDashCount;
    dashOffset = copy.dashOffset;
    customDashLengths = std::move(copy.customDashLengths);
    kind = copy.kind;
    return *this;
}

// The constant comes first in max so that a NaN width also gives 1, because the comparison fails
// and the first argument is returned. Negative widths give 1 too.
void Pen::SetWidth(float newWidth) { width = std::max(1.0f, std::trunc(newWidth)); }

void Pen::SetLineCap(uint32_t /*startCap*/, uint32_t endCap, uint32_t /*dashCap*/) { lineCap = endCap; }

void Pen::SetStartCap(uint32_t cap) { lineCap = cap; }

void Pen::SetEndCap(uint32_t cap) { lineCap = cap; }

void Pen::SetLineJoin(uint32_t join) {
    if (join == kLineJoinBevel) return;
    // Only 0 or 1 is ever stored, which keeps the cast to cairo_line_join_t in Apply valid.
    lineJoin = join < kLineJoinBevel ? join : kLineJoinMiter;
}

void Pen::SetMiterLimit(float limit) { miterLimit = limit; }

void Pen::SetDashStyle(uint32_t style) { dashStyle = style; }

void Pen::SetDashPattern(const float* lengths, uint32_t count, float offset) {
    customDashLengths.clear();
    for (uint32_t i = 0; lengths != nullptr && i < count; ++i) customDashLengths.push_back(lengths[i]);
    // Counted from what was stored, not from the argument: null lengths with count 3 give 0,
    // though the custom flag is still set.
    customDashCount = static_cast<uint32_t>(customDashLengths.size());
    dashOffset = offset;
    customDash = 1;
}

// The colour, cap, join and miter limit survive, so a former brush pen goes on stroking in its
// brush's colour.
void Pen::Reset() {
    brush.reset();
    width = 1.0f;
    dashStyle = kDashStyleSolid;
    customDash = 0;
    customDashCount = 0;
    dashOffset = 0.0f;
    customDashLengths.clear();
    kind = kPenColor;
}

// Changes the context without saving it, so the source set here replaces whatever a fill had set
// before.
void Pen::Apply(cairo_t* context) const {
    if (context == nullptr) return;
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    cairo_set_line_width(context, width);
    // A cap the context does not number (a GDI+ anchor cap) leaves the context's cap as it was.
    if (lineCap <= kLineCapSquare) cairo_set_line_cap(context, static_cast<cairo_line_cap_t>(lineCap));
    cairo_set_line_join(context, static_cast<cairo_line_join_t>(lineJoin));
    // The context remembers its dash between strokes, so solid has to clear it with a count of 0.
    // The other counts must match the lengths of the arrays above.
    switch (dashStyle) {
        case 0: cairo_set_dash(context, nullptr, 0, 0.0); break;
        case 1: cairo_set_dash(context, kDash, 2, 0.0); break;
        case 2: cairo_set_dash(context, kDot, 2, 0.0); break;
        case 3: cairo_set_dash(context, kDashDot, 4, 0.0); break;
        case 4: cairo_set_dash(context, kDashDotDot, 6, 0.0); break;
        default: break;
    }
}

}  // namespace MacGdiplus
