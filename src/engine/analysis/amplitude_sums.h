// Sums and differences of two amplitudes on the compressed scale (the scale of peak and point levels):
// each is raised to k = log2(10) / 2, the powers are added or subtracted, and the result is taken back
// to the compressed scale. Pure functions; any thread.
#pragma once

// (a^k + b^k)^(1/k); a when b <= 0, b when a <= 0.
float DLAddAmplitude(float a, float b);

// When b < a: (a^k - b^k)^(1/k), or a when b <= 0. When b >= a: -(b^k - a^k)^(1/k), or -b when a <= 0.
// A negative result tells how much larger b was.
float DLSubtractAmplitude(float a, float b);
