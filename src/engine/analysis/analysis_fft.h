// Transform primitives of the analysis: real FFT plans in double precision, the forward transform with
// its upper half completed by conjugate symmetry, the inverse divided by n, polar conversion and the
// element-wise product. Built on platform/fft.h (KISS FFT). A plan serves one thread at a time; calls
// given no plan make their own, so they may run on several workers at once.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "platform/fft.h"

// A real transform plan of one length; made by DLNewFftPlan or DLNewInverseFftPlan, released with
// DLFreeFftPlan. Both directions use the same plan; the two makers are kept apart for readability.
// The tables of the padded forward transform are made on its first use of the plan.
struct DLFftPlan {
    RealFFTPlan plan;
    uint32_t size;
    std::vector<std::complex<double>> halfTwiddles;  // e^(-2 pi i k / (size / 2)), k < size / 2
    std::vector<uint32_t> radices;                   // the half-size transform's stages: radix and
    std::vector<uint32_t> remainders;                // the length left after each
    std::vector<std::complex<double>> paddedBins;    // the bins kept, before their magnitudes
};

// A plan for n real values (n even, at least 2), or null when n is invalid.
DLFftPlan* DLNewFftPlan(uint32_t n);
DLFftPlan* DLNewInverseFftPlan(uint32_t n);
// Releases a plan; null is harmless.
void DLFreeFftPlan(DLFftPlan* plan);

// Transforms n real values (n even) into n complex bins (2n doubles, interleaved), unscaled:
// X[k] = sum x[m] e^(-2 pi i k m / n). Bins above n / 2 are the conjugates of the bins below it.
// plan: a plan of size n, or null to make and free one for this call. in and out must not overlap.
void DLFftForward(double* out, const double* in, uint32_t n, DLFftPlan* plan);

// The magnitudes of bins 0 .. count - 1 of the forward transform of n real values (count at most
// n / 2 + 1), packed one double a bin into out (at least n + 2 doubles: the transform is made there
// first): out[k] = sqrt(re^2 + im^2), the magnitude DLToPolar gives. plan as above.
void DLFftForwardMagnitudes(double* out, const double* in, uint32_t n, uint32_t count, DLFftPlan* plan);

// DLFftForwardMagnitudes of n real values of which only in[0 .. filled) may be non-zero (the rest is
// never read and counts as zero), working out only what bins 0 .. count - 1 need: the stages of the
// half-size transform skip the outputs no later stage reads. Gives the doubles DLFftForwardMagnitudes
// gives for the zero-padded input (the same operations on the same values for every bin kept).
// out: at least n + 2 doubles. plan as above.
void DLFftForwardMagnitudesPadded(double* out, const double* in, uint32_t filled, uint32_t n, uint32_t count,
                                  DLFftPlan* plan);

// The inverse of DLFftForward: reads bins 0 .. n / 2 of in (n complex values) and writes n real
// values divided by n, so DLFftInverse(DLFftForward(x)) = x. plan as above.
void DLFftInverse(double* out, const double* in, uint32_t n, DLFftPlan* plan);

// Replaces each (re, im) of count complex values by (magnitude, phase) = (sqrt(re^2 + im^2),
// atan2(im, re)).
void DLToPolar(double* values, uint32_t count);

// out[i] = a[i] x b[i] for i < n; out may be a or b.
void DLMultiplyArrays(double* out, const double* a, const double* b, uint32_t n);
