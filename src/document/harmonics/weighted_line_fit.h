// A weighted least-squares straight line through points, used by bar-line detection to fit beat
// times. Pure function; any thread.
#pragma once

#include <cstdint>

// Fits y = slope x + intercept to n points (x[i], y[i]) with weights w[i]. With S = sum w, Sx = sum w x,
// Sy = sum w y, Sxx = sum w x^2, Sxy = sum w x y and D = Sxx S - Sx^2: when D != 0, slope =
// (Sxy S - Sx Sy) / D and intercept = (Sy Sxx - Sx Sxy) / D, and the result is true; otherwise (all x
// equal, no weight, n 0) both are 0 and the result is false. Sums in double precision.
bool DLWeightedLineFit(const float* x, const float* y, const float* w, uint32_t n, float* slope, float* intercept);
