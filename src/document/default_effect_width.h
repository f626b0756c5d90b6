// The width a new effect envelope gets when its caller names no span: two seconds when both span
// values are 0, else none (the span given rules). A pure function.
#pragma once

#include <cstdint>

// 2.0 when a and b are both 0, else 0.0.
float DefaultEffectWidth(int32_t a, int32_t b);
