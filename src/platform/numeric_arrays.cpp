// Numeric arrays, complex magnitudes, square roots, complex scaling and Hann windows (see
// numeric_arrays.h). The arrays come from the global allocation functions, so one FreeArray releases
// every kind. No shared state.
#include "platform/numeric_arrays.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace {

void* AllocateArray(uint32_t count, size_t elementSize) {
    return ::operator new(static_cast<size_t>(count) * elementSize);
}

// The Hann window value at point i of n (n >= 2), in double precision.
double HannPoint(uint32_t i, uint32_t n) {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    return 0.5 * (1.0 - std::cos(phase));
}

}  // namespace

double PhaseAngle(double real, double imaginary) { return std::atan2(imaginary, real); }

double ComplexMagnitude(double a, double b) { return std::sqrt(a * a + b * b); }

void ComplexMagnitudesF(float* out, const float* complex, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const float real = complex[2 * i];
        const float imaginary = complex[2 * i + 1];
        out[i] = std::sqrt(real * real + imaginary * imaginary);
    }
}

float SquareRootF(float value) { return std::sqrt(value); }

void SqrtArrayF(float* out, const float* in, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = std::sqrt(in[i]);
    }
}

void ComplexScale(double* out, const double* in, const double* factors, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = in[2 * i] * factors[i];
        out[2 * i + 1] = in[2 * i + 1] * factors[i];
    }
}

void ComplexScaleF(float* out, const float* in, const float* factors, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = in[2 * i] * factors[i];
        out[2 * i + 1] = in[2 * i + 1] * factors[i];
    }
}

// A window of one point has no ends to taper, so it is the single point 1 (the formula would divide by
// zero there).
void MakeHannWindow(double* window, uint32_t n) {
    if (n == 1) {
        window[0] = 1.0;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        window[i] = HannPoint(i, n);
    }
}

void MakeHannWindowF(float* window, uint32_t n) {
    if (n == 1) {
        window[0] = 1.0f;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        window[i] = static_cast<float>(HannPoint(i, n));
    }
}

double* NewDoubleArray(uint32_t n) { return static_cast<double*>(AllocateArray(n, sizeof(double))); }

float* NewFloatArray(uint32_t n) { return static_cast<float*>(AllocateArray(n, sizeof(float))); }

double* NewComplexArray(uint32_t n) { return static_cast<double*>(AllocateArray(n, 2 * sizeof(double))); }

double* NewComplexArrayZeroed(uint32_t n) {
    double* array = NewComplexArray(n);
    std::memset(array, 0, static_cast<size_t>(n) * 2 * sizeof(double));
    return array;
}

void FreeArray(void* array) { ::operator delete(array); }
