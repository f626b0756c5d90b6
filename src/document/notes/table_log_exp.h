// log2 and 2^y in double precision from a table of 256 steps and a short series, close to the true
// values and a few times cheaper than the library's pow: for the curves that raise many levels to a
// fixed power and round the result to float, where a rounding in doubt goes to the library's pow.
// Pure functions; any thread.
#pragma once

#include <cstdint>

// log2 x for a positive, normal, finite float, within 2e-14 (absolute). Anything else: NaN.
double DLTableLog2(float x);

// 2^y within 5e-16 x 2^y (relative) for |y| < 1000; 0 below, infinity above, NaN for NaN.
double DLTableExp2(double y);

// v rounded to float when every value within 1e-12 x |v| of it rounds the same way; otherwise NaN,
// so that the caller takes the library's result. With v within 2e-14 of an exact result, the float
// is the exact result's rounding.
float DLFloatUnlessInDoubt(double v);
