// Window generators of the analysis kept beside the Hann window of the platform layer: Blackman-Harris
// and Kaiser (with the zeroth-order Bessel function it needs). Nothing in the analysis path uses the
// two windows today; they stay for experiments with other frame windows. Pure functions, any thread.
#pragma once

#include <cstdint>

// w[n] = 0.35875 - 0.48829 cos(2 pi n / (N - 1)) + 0.14128 cos(4 pi n / (N - 1))
//        - 0.01168 cos(6 pi n / (N - 1)), n = 0 .. N - 1. N = 0 writes nothing.
void DLBlackmanHarrisWindow(double* w, uint32_t N);

// The modified Bessel function I0 by its power series 1 + sum_{k=1}^{32} ((x / 2)^k / k!)^2, always
// the 32 terms (no convergence test), so results are repeatable to the bit.
double DLBesselI0(double x);

// The N-point Kaiser window of shape beta, symmetric about its middle and 1 there; N = 1 gives 1.
void DLKaiserWindow(double* w, uint32_t N, double beta);
