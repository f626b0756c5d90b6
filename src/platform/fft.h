// Fast Fourier transforms. Every FFT in Korvo goes through this file, so the library behind it can be
// changed in one place; today it is KISS FFT (the float C library, and its kissfft<double> template for
// double precision). Plans are made once (when a worker starts, say) and reused for every frame.
// Complex data are interleaved (real, imaginary) pairs. A plan may be used by one thread at a time;
// different plans may run on different threads at once.
#pragma once

#include <cstdint>
#include <memory>

// Transforms n interleaved complex doubles from in to out through KISS FFT.
// sign 0: the forward transform, X[k] = sum x[m] e^(-2 pi i k m / n).
// sign < 0: the input's conjugate goes through the unscaled inverse transform.
// sign > 0: the forward transform's output is conjugated.
// Either non-zero sign therefore gives conj(forward(in)), and applying it twice returns n times the
// input. in is left as it was; out may be in. n = 0 does nothing. Makes and releases a plan per
// call: code that transforms repeatedly uses a plan below. Any thread.
void ComplexFFT(double* out, const double* in, uint32_t n, int32_t sign);

// The forward and inverse complex transforms of one size, in single precision.
// Forward: X[k] = sum x[m] e^(-2 pi i k m / n). Inverse: x[m] = sum X[k] e^(+2 pi i k m / n), unscaled,
// so Inverse(Forward(x)) = n x. in and out hold 2n floats each and must not overlap.
class ComplexFFTPlanF {
public:
    ComplexFFTPlanF();
    ~ComplexFFTPlanF();
    ComplexFFTPlanF(ComplexFFTPlanF&&) noexcept;
    ComplexFFTPlanF& operator=(ComplexFFTPlanF&&) noexcept;
    ComplexFFTPlanF(const ComplexFFTPlanF&) = delete;
    ComplexFFTPlanF& operator=(const ComplexFFTPlanF&) = delete;

    // Makes the plan for n points (any n from 1 to 2^31 - 1), replacing any plan held before.
    // Returns false, holding no plan, when n is out of range or the plan cannot be made.
    bool Create(uint32_t n);
    // The plan's size; 0 when it holds no plan (then the transforms do nothing).
    uint32_t Size() const;
    void Forward(const float* in, float* out);
    void Inverse(const float* in, float* out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The transforms of a real signal of n samples (n even) and its n / 2 + 1 complex bins, in single
// precision. Forward: bins 0 .. n / 2 of the complex forward transform (bins 0 and n / 2 have no
// imaginary part). Inverse: the unscaled inverse from those bins (the imaginary parts of bins 0 and
// n / 2 are ignored), so Inverse(Forward(x)) = n x. samples hold n floats, spectrum n + 2; they must
// not overlap.
class RealFFTPlanF {
public:
    RealFFTPlanF();
    ~RealFFTPlanF();
    RealFFTPlanF(RealFFTPlanF&&) noexcept;
    RealFFTPlanF& operator=(RealFFTPlanF&&) noexcept;
    RealFFTPlanF(const RealFFTPlanF&) = delete;
    RealFFTPlanF& operator=(const RealFFTPlanF&) = delete;

    // Makes the plan for n samples (even, 2 to 2^31 - 2), replacing any plan held before. Returns false,
    // holding no plan, when n is odd or out of range or the plan cannot be made.
    bool Create(uint32_t n);
    uint32_t Size() const;
    void Forward(const float* samples, float* spectrum);
    void Inverse(const float* spectrum, float* samples);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ComplexFFTPlanF in double precision.
class ComplexFFTPlan {
public:
    ComplexFFTPlan();
    ~ComplexFFTPlan();
    ComplexFFTPlan(ComplexFFTPlan&&) noexcept;
    ComplexFFTPlan& operator=(ComplexFFTPlan&&) noexcept;
    ComplexFFTPlan(const ComplexFFTPlan&) = delete;
    ComplexFFTPlan& operator=(const ComplexFFTPlan&) = delete;

    bool Create(uint32_t n);
    uint32_t Size() const;
    void Forward(const double* in, double* out);
    void Inverse(const double* in, double* out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// RealFFTPlanF in double precision.
class RealFFTPlan {
public:
    RealFFTPlan();
    ~RealFFTPlan();
    RealFFTPlan(RealFFTPlan&&) noexcept;
    RealFFTPlan& operator=(RealFFTPlan&&) noexcept;
    RealFFTPlan(const RealFFTPlan&) = delete;
    RealFFTPlan& operator=(const RealFFTPlan&) = delete;

    bool Create(uint32_t n);
    uint32_t Size() const;
    void Forward(const double* samples, double* spectrum);
    void Inverse(const double* spectrum, double* samples);

private:
    struct State;
    std::unique_ptr<State> state_;
};
