// Fast Fourier transforms over KISS FFT (see fft.h): the float C library (kiss_fft, kiss_fftr) for
// single precision and its header-only kissfft<double> template for double precision. The template
// has no real inverse, so the double real plan unpacks the half-size complex inverse itself, in the
// same way and with the same scaling as the float library. No shared state; a plan's scratch belongs
// to the plan.
#include "platform/fft.h"

#include <kissfft/kiss_fft.h>
#include <kissfft/kiss_fftr.h>
#include <kissfft/kissfft.hh>

#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using ComplexDouble = std::complex<double>;
using KissDouble = kissfft<double>;

// The float library counts points in an int.
constexpr uint32_t kLargestSize = 0x7FFFFFFFu;

// std::complex<double> is laid out as two doubles (real, imaginary), so interleaved arrays can be
// viewed as complex arrays.
const ComplexDouble* AsComplex(const double* values) { return reinterpret_cast<const ComplexDouble*>(values); }
ComplexDouble* AsComplex(double* values) { return reinterpret_cast<ComplexDouble*>(values); }
const kiss_fft_cpx* AsKissComplex(const float* values) { return reinterpret_cast<const kiss_fft_cpx*>(values); }
kiss_fft_cpx* AsKissComplex(float* values) { return reinterpret_cast<kiss_fft_cpx*>(values); }

}  // namespace

void ComplexFFT(double* out, const double* in, uint32_t n, int32_t sign) {
    if (n == 0) {
        return;
    }
    // The conjugate goes into a copy, so the caller's input stays as given and out may be in.
    std::vector<ComplexDouble> input(AsComplex(in), AsComplex(in) + n);
    if (sign < 0) {
        for (ComplexDouble& value : input) {
            value = std::conj(value);
        }
    }
    const KissDouble plan(n, sign < 0);
    ComplexDouble* output = AsComplex(out);
    plan.transform(input.data(), output);
    if (sign > 0) {
        for (uint32_t i = 0; i < n; ++i) {
            output[i] = std::conj(output[i]);
        }
    }
}

// ---- ComplexFFTPlanF ----

struct ComplexFFTPlanF::State {
    uint32_t size = 0;
    kiss_fft_cfg forward = nullptr;
    kiss_fft_cfg inverse = nullptr;

    ~State() {
        kiss_fft_free(forward);
        kiss_fft_free(inverse);
    }
};

ComplexFFTPlanF::ComplexFFTPlanF() = default;
ComplexFFTPlanF::~ComplexFFTPlanF() = default;
ComplexFFTPlanF::ComplexFFTPlanF(ComplexFFTPlanF&&) noexcept = default;
ComplexFFTPlanF& ComplexFFTPlanF::operator=(ComplexFFTPlanF&&) noexcept = default;

bool ComplexFFTPlanF::Create(uint32_t n) {
    state_.reset();
    if (n == 0 || n > kLargestSize) {
        return false;
    }
    auto state = std::make_unique<State>();
    state->size = n;
    state->forward = kiss_fft_alloc(static_cast<int>(n), 0, nullptr, nullptr);
    state->inverse = kiss_fft_alloc(static_cast<int>(n), 1, nullptr, nullptr);
    if (state->forward == nullptr || state->inverse == nullptr) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

uint32_t ComplexFFTPlanF::Size() const { return state_ ? state_->size : 0; }

void ComplexFFTPlanF::Forward(const float* in, float* out) {
    if (!state_) {
        return;
    }
    kiss_fft(state_->forward, AsKissComplex(in), AsKissComplex(out));
}

void ComplexFFTPlanF::Inverse(const float* in, float* out) {
    if (!state_) {
        return;
    }
    kiss_fft(state_->inverse, AsKissComplex(in), AsKissComplex(out));
}

// ---- RealFFTPlanF ----

struct RealFFTPlanF::State {
    uint32_t size = 0;
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;

    ~State() {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
};

RealFFTPlanF::RealFFTPlanF() = default;
RealFFTPlanF::~RealFFTPlanF() = default;
RealFFTPlanF::RealFFTPlanF(RealFFTPlanF&&) noexcept = default;
RealFFTPlanF& RealFFTPlanF::operator=(RealFFTPlanF&&) noexcept = default;

bool RealFFTPlanF::Create(uint32_t n) {
    state_.reset();
    if (n < 2 || n > kLargestSize || n % 2 != 0) {
        return false;
    }
    auto state = std::make_unique<State>();
    state->size = n;
    state->forward = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
    state->inverse = kiss_fftr_alloc(static_cast<int>(n), 1, nullptr, nullptr);
    if (state->forward == nullptr || state->inverse == nullptr) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

uint32_t RealFFTPlanF::Size() const { return state_ ? state_->size : 0; }

void RealFFTPlanF::Forward(const float* samples, float* spectrum) {
    if (!state_) {
        return;
    }
    kiss_fftr(state_->forward, samples, AsKissComplex(spectrum));
}

void RealFFTPlanF::Inverse(const float* spectrum, float* samples) {
    if (!state_) {
        return;
    }
    kiss_fftri(state_->inverse, AsKissComplex(spectrum), samples);
}

// ---- ComplexFFTPlan ----

struct ComplexFFTPlan::State {
    explicit State(uint32_t n) : size(n), forward(n, false), inverse(n, true) {}

    uint32_t size;
    KissDouble forward;
    KissDouble inverse;
};

ComplexFFTPlan::ComplexFFTPlan() = default;
ComplexFFTPlan::~ComplexFFTPlan() = default;
ComplexFFTPlan::ComplexFFTPlan(ComplexFFTPlan&&) noexcept = default;
ComplexFFTPlan& ComplexFFTPlan::operator=(ComplexFFTPlan&&) noexcept = default;

bool ComplexFFTPlan::Create(uint32_t n) {
    state_.reset();
    if (n == 0 || n > kLargestSize) {
        return false;
    }
    state_ = std::make_unique<State>(n);
    return true;
}

uint32_t ComplexFFTPlan::Size() const { return state_ ? state_->size : 0; }

void ComplexFFTPlan::Forward(const double* in, double* out) {
    if (!state_) {
        return;
    }
    state_->forward.transform(AsComplex(in), AsComplex(out));
}

void ComplexFFTPlan::Inverse(const double* in, double* out) {
    if (!state_) {
        return;
    }
    state_->inverse.transform(AsComplex(in), AsComplex(out));
}

// ---- RealFFTPlan ----

// A real signal of n = 2h samples is transformed as h complex points (even samples real, odd samples
// imaginary) and then split into its bins; the inverse merges the bins back into h complex points
// and runs the half-size complex inverse.
struct RealFFTPlan::State {
    explicit State(uint32_t n)
        : size(n), half(n / 2), forwardHalf(half, false), inverseHalf(half, true), mergeTwiddles(half),
          merged(half) {
        for (uint32_t k = 0; k < half; ++k) {
            mergeTwiddles[k] = std::polar(1.0, std::numbers::pi * static_cast<double>(k) / half);
        }
    }

    uint32_t size;
    uint32_t half;
    KissDouble forwardHalf;
    KissDouble inverseHalf;
    std::vector<ComplexDouble> mergeTwiddles;  // e^(+i pi k / h)
    std::vector<ComplexDouble> merged;         // the h complex points of the inverse
};

RealFFTPlan::RealFFTPlan() = default;
RealFFTPlan::~RealFFTPlan() = default;
RealFFTPlan::RealFFTPlan(RealFFTPlan&&) noexcept = default;
RealFFTPlan& RealFFTPlan::operator=(RealFFTPlan&&) noexcept = default;

bool RealFFTPlan::Create(uint32_t n) {
    state_.reset();
    if (n < 2 || n > kLargestSize || n % 2 != 0) {
        return false;
    }
    state_ = std::make_unique<State>(n);
    return true;
}

uint32_t RealFFTPlan::Size() const { return state_ ? state_->size : 0; }

void RealFFTPlan::Forward(const double* samples, double* spectrum) {
    if (!state_) {
        return;
    }
    const uint32_t half = state_->half;
    ComplexDouble* bins = AsComplex(spectrum);
    // The template packs bin 0 into the real part and bin h into the imaginary part of bins[0].
    state_->forwardHalf.transform_real(samples, bins);
    const double nyquist = bins[0].imag();
    bins[0] = ComplexDouble(bins[0].real(), 0.0);
    bins[half] = ComplexDouble(nyquist, 0.0);
}

void RealFFTPlan::Inverse(const double* spectrum, double* samples) {
    if (!state_) {
        return;
    }
    const uint32_t half = state_->half;
    const ComplexDouble* bins = AsComplex(spectrum);
    std::vector<ComplexDouble>& merged = state_->merged;
    // With E and O the transforms of the even and odd samples, X[k] + conj(X[h - k]) = 2 E[k] and
    // (X[k] - conj(X[h - k])) e^(i pi k / h) = 2 O[k]; the merged point is 2 (E[k] + i O[k]), whose
    // unscaled inverse of size h is 2h times the interleaved samples.
    merged[0] = ComplexDouble(bins[0].real() + bins[half].real(), bins[0].real() - bins[half].real());
    for (uint32_t k = 1; k < half; ++k) {
        const ComplexDouble mirror = std::conj(bins[half - k]);
        const ComplexDouble even = bins[k] + mirror;
        const ComplexDouble odd = (bins[k] - mirror) * state_->mergeTwiddles[k];
        merged[k] = even + ComplexDouble(0.0, 1.0) * odd;
    }
    state_->inverseHalf.transform(merged.data(), AsComplex(samples));
}
