// Numeric arrays and small signal routines shared by the analysis engine, the renderer and the
// recognition code: complex magnitudes and phases, square roots, complex scaling, Hann windows, and the
// allocation of double, float and complex arrays. A complex array holds interleaved (real, imaginary)
// pairs, so n complex values take 2n numbers. No shared state; every routine is safe on any thread.
#pragma once

#include <cstdint>

// The phase of real + i imaginary in radians, -pi to pi (atan2(imaginary, real)).
double PhaseAngle(double real, double imaginary);

// The magnitude of a + i b: sqrt(a x a + b x b).
double ComplexMagnitude(double a, double b);

// out[i] = |complex[i]| for n complex floats (complex holds 2n floats, out n).
void ComplexMagnitudesF(float* out, const float* complex, uint32_t n);

// The square root of one float; of n floats (out[i] = sqrt(in[i]); out may be in).
float SquareRootF(float value);
void SqrtArrayF(float* out, const float* in, uint32_t n);

// out[i] = in[i] x factors[i], both parts of each of n complex values scaled by one real factor.
// out and in hold 2n numbers, factors n; out may be in.
void ComplexScale(double* out, const double* in, const double* factors, uint32_t n);
void ComplexScaleF(float* out, const float* in, const float* factors, uint32_t n);

// Fills window with the n-point Hann window w[i] = 0.5 x (1 - cos(2 pi i / (n - 1))), i = 0 .. n - 1:
// zero at both ends, 1 in the middle. n = 0 writes nothing; n = 1 writes the single point 1.
// The float version is computed in double and stored as float.
void MakeHannWindow(double* window, uint32_t n);
void MakeHannWindowF(float* window, uint32_t n);

// New arrays of n doubles, n floats or n complex doubles (2n doubles), uninitialised except for
// NewComplexArrayZeroed, whose every part is 0. Release each with FreeArray. Allocation failure throws
// std::bad_alloc.
double* NewDoubleArray(uint32_t n);
float* NewFloatArray(uint32_t n);
double* NewComplexArray(uint32_t n);
double* NewComplexArrayZeroed(uint32_t n);

// Releases an array made by one of the functions above; null is ignored.
void FreeArray(void* array);
