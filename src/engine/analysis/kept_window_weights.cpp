// Kept window weights and the pass that reads them (see kept_window_weights.h).
#include "engine/analysis/kept_window_weights.h"

#include <emmintrin.h>

#include "engine/analysis/block_state.h"

void DLKeptWindowWeights::FollowTable() {
    if (table_ == DLAnalysisWindowTable && tableLength_ == DLAnalysisWindowLength) return;
    for (Window& window : windows_) window.filled = false;
    table_ = DLAnalysisWindowTable;
    tableLength_ = DLAnalysisWindowLength;
}

const DLKeptWindowWeights::Window* DLKeptWindowWeights::Find(uint32_t samples, int64_t offset) {
    FollowTable();
    for (Window& window : windows_) {
        if (window.filled && window.samples == samples && window.offset == offset) {
            window.used = ++clock_;
            return &window;
        }
    }
    return nullptr;
}

DLKeptWindowWeights::Window& DLKeptWindowWeights::Fresh(uint32_t samples, int64_t offset) {
    FollowTable();
    Window* oldest = &windows_[0];
    for (Window& window : windows_) {
        if (!window.filled) {
            oldest = &window;
            break;
        }
        if (window.used < oldest->used) oldest = &window;
    }
    oldest->samples = samples;
    oldest->offset = offset;
    oldest->sum = 0.0;
    oldest->values.resize(samples);
    oldest->used = ++clock_;
    oldest->filled = true;
    return *oldest;
}

DLKeptWindowWeights& DLKeptWindowWeights::OfThread() {
    thread_local DLKeptWindowWeights windows;
    return windows;
}

DLKeptWindowWeights& DLKeptWindowWeights::OfThreadUnasked() {
    thread_local DLKeptWindowWeights windows(64);
    return windows;
}

namespace {

// One signal of a pass: its samples and copy from the range's first, and its sum so far.
struct Lane {
    const float* in;
    float* out;
    double sum;
};

// Four samples of a lane from sample i: the copies' products are single-precision ones (the double
// product of two floats is exact, so rounding it to a float gives the float product), each sample's
// x^2 w is worked out in double precision two lanes at a time, and only the sum goes one sample after
// the other.
[[gnu::always_inline]] inline void FourSamples(Lane& lane, uint32_t i, __m128 w, __m128d wLow, __m128d wHigh) {
    const __m128 v = _mm_loadu_ps(lane.in + i);
    _mm_storeu_ps(lane.out + i, _mm_mul_ps(w, v));
    const __m128d vLow = _mm_cvtps_pd(v);
    const __m128d vHigh = _mm_cvtps_pd(_mm_movehl_ps(v, v));
    const __m128d low = _mm_mul_pd(_mm_mul_pd(vLow, vLow), wLow);
    const __m128d high = _mm_mul_pd(_mm_mul_pd(vHigh, vHigh), wHigh);
    double s = lane.sum;
    s += _mm_cvtsd_f64(low);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
    s += _mm_cvtsd_f64(high);
    s += _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    lane.sum = s;
}

// One sample of a lane, as a pass stepping through the table works it out.
[[gnu::always_inline]] inline void OneSample(Lane& lane, uint32_t i, double w) {
    const float v = lane.in[i];
    lane.out[i] = static_cast<float>(w * v);
    lane.sum += static_cast<double>(v) * v * w;
}

}  // namespace

template <uint32_t N>
void DLKeptWeightsPass(const float* const* x, float* const* copy, uint32_t from, uint32_t to, const float* weights,
                       double* energy) {
    static_assert(N >= 1 && N <= 3);
    // The lanes past N are never read or written.
    Lane a{x[0] + from, copy[0] + from, energy[0]};
    Lane b = N >= 2 ? Lane{x[N >= 2 ? 1 : 0] + from, copy[N >= 2 ? 1 : 0] + from, energy[N >= 2 ? 1 : 0]} : a;
    Lane c = N >= 3 ? Lane{x[N >= 3 ? 2 : 0] + from, copy[N >= 3 ? 2 : 0] + from, energy[N >= 3 ? 2 : 0]} : a;
    const uint32_t count = to > from ? to - from : 0;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 w = _mm_loadu_ps(weights + i);
        const __m128d wLow = _mm_cvtps_pd(w);
        const __m128d wHigh = _mm_cvtps_pd(_mm_movehl_ps(w, w));
        FourSamples(a, i, w, wLow, wHigh);
        if constexpr (N >= 2) FourSamples(b, i, w, wLow, wHigh);
        if constexpr (N >= 3) FourSamples(c, i, w, wLow, wHigh);
    }
    for (; i < count; ++i) {
        const double w = weights[i];
        OneSample(a, i, w);
        if constexpr (N >= 2) OneSample(b, i, w);
        if constexpr (N >= 3) OneSample(c, i, w);
    }
    energy[0] = a.sum;
    if constexpr (N >= 2) energy[1] = b.sum;
    if constexpr (N >= 3) energy[2] = c.sum;
}

template void DLKeptWeightsPass<1>(const float* const*, float* const*, uint32_t, uint32_t, const float*, double*);
template void DLKeptWeightsPass<2>(const float* const*, float* const*, uint32_t, uint32_t, const float*, double*);
template void DLKeptWeightsPass<3>(const float* const*, float* const*, uint32_t, uint32_t, const float*, double*);
