// Rectangle conversions, point tests and the clip to the drawing coordinate range (see rectangles.h).
// Fields are cut to 16 bits by keeping their low halves, as the window calls have always read them.
// No shared state: any thread.
#include "platform/rectangles.h"

namespace {

// The low 16 bits of a value as a signed 16-bit number.
int16_t Cut16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

// Clips one axis: start with its extent (which may be negative). Returns false when nothing is left.
bool ClipAxis(int32_t* start, int32_t* extent) {
    const int64_t limit = kCoordinateLimit;
    int64_t first = *start;
    int64_t length = *extent;
    if (first < -limit) {
        // The far edge stays where it is; the start moves up to the limit.
        const int64_t farEdge = first + length;
        if (farEdge < -limit) {
            return false;
        }
        length = farEdge + limit;
        first = -limit;
    } else if (first > limit) {
        // Only a rectangle reaching backwards from beyond the limit can come into range.
        if (length >= 0) {
            return false;
        }
        const int64_t farEdge = first + length;
        if (farEdge > limit) {
            return false;
        }
        length = farEdge - limit;
        first = limit;
    }
    if (first + length < -limit) {
        length = -limit - first;
        if (length == 0) {
            return false;
        }
    }
    if (first + length > limit) {
        length = limit - first;
        if (length < 0) {
            return false;
        }
    }
    *start = static_cast<int32_t>(first);
    *extent = static_cast<int32_t>(length);
    return true;
}

}  // namespace

uint32_t PackPoint(Point point) {
    return static_cast<uint32_t>(static_cast<uint16_t>(point.v)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(point.h)) << 16);
}

Point UnpackPoint(uint32_t packed) {
    Point point;
    point.v = static_cast<int16_t>(static_cast<uint16_t>(packed & 0xFFFFu));
    point.h = static_cast<int16_t>(static_cast<uint16_t>(packed >> 16));
    return point;
}

void RectToRect16(Rect16* destination, const Rect32* source) {
    destination->top = Cut16(source->top);
    destination->left = Cut16(source->left);
    destination->bottom = Cut16(source->bottom);
    destination->right = Cut16(source->right);
}

void Rect16ToRect(Rect32* destination, const Rect16* source) {
    destination->top = source->top;
    destination->left = source->left;
    destination->bottom = source->bottom;
    destination->right = source->right;
}

void SetRect16(Rect16* destination, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    destination->top = Cut16(top);
    destination->left = Cut16(left);
    destination->bottom = Cut16(bottom);
    destination->right = Cut16(right);
}

void SetRect32(Rect32* destination, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Rect16 narrow;
    SetRect16(&narrow, left, top, right, bottom);
    Rect16ToRect(destination, &narrow);
}

bool PtInRect16(Point point, const Rect16* rect) {
    const bool inRows = (rect->top <= point.v && point.v < rect->bottom) ||
                        (rect->bottom <= point.v && point.v < rect->top);
    return inRows && rect->left <= point.h && point.h < rect->right;
}

bool PtInRect32(Point point, const Rect32* rect) {
    Rect16 narrow;
    RectToRect16(&narrow, rect);
    return PtInRect16(point, &narrow);
}

bool PtInRectXY(int32_t x, int32_t y, const Rect32& rect) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

int32_t ClipRectToCoordinateLimit(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    if (!ClipAxis(x, width)) {
        return 0;
    }
    if (!ClipAxis(y, height)) {
        return 0;
    }
    return 1;
}
