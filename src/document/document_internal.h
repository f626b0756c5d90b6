// Helpers shared by the note-body files of the document model: zeroed array allocation and the
// conversion of a time span into a frame count that stays defined when a time step is 0.
// Included only from src/document/. No state.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A zeroed malloc-family array of n elements (at least one, so an empty array still exists and a null
// result always means that memory failed). Release with std::free.
template <typename T>
T* AllocateZeroed(size_t n) {
    return static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
}

// The frame count that stands for "no limit": what a time span covers when the time step is 0
// (bodies with a step of 0 exist), so that the other bounds of a window decide.
constexpr int32_t kUnboundedFrames = INT32_MAX;

// trunc(seconds / step), or kUnboundedFrames when the step is not positive or the quotient does not
// fit an i32.
inline int32_t FramesInSpanTruncated(double seconds, double step) {
    if (!(step > 0.0)) return kUnboundedFrames;
    const double frames = std::trunc(seconds / step);
    if (!(frames < static_cast<double>(kUnboundedFrames))) return kUnboundedFrames;
    if (!(frames > static_cast<double>(INT32_MIN))) return INT32_MIN;
    return static_cast<int32_t>(frames);
}

// round(seconds / step) (halves away from zero), unbounded as above.
inline int32_t FramesInSpanRounded(double seconds, double step) {
    if (!(step > 0.0)) return kUnboundedFrames;
    const double frames = std::round(seconds / step);
    if (!(frames < static_cast<double>(kUnboundedFrames))) return kUnboundedFrames;
    if (!(frames > static_cast<double>(INT32_MIN))) return INT32_MIN;
    return static_cast<int32_t>(frames);
}
