// Polynomial interpolation by Neville's algorithm over the (up to) four tabulated points around x,
// with the tableau's last correction as an error estimate.
// No shared state; safe on any thread.
#pragma once

#include <cstdint>

// Interpolates y at x from the n points (xa[i], ya[i]). The points used are those from two before to one
// after the first point whose abscissa is closest to x (fewer at the ends of the table), so the result
// is exact for a cubic. Writes the last correction of the tableau to *error as an estimate of the
// error. When two of those abscissas are equal the computation stops and returns the estimate reached
// so far (error then holds the last correction made, 0 if none). n = 0 returns 0 with error 0.
// error may be null.
double NevilleInterpolate(const double* xa, const double* ya, uint32_t n, double* error, double x);
