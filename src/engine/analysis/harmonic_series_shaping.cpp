// Harmonic series shaping (see harmonic_series_shaping.h). Single precision throughout, as the
// candidate amplitudes are kept; the masking slopes and threshold weights come from
// harmonic_model_weights.h.
#include "engine/analysis/harmonic_series_shaping.h"

#include <algorithm>

#include "engine/analysis/block_state.h"
#include "engine/analysis/harmonic_model_weights.h"

namespace {

constexpr int32_t kWideReach = 24;
constexpr float kMultipleSlope = 0.3660254038f;

// std::max and std::min by value: the same result for every input (the first operand on a tie or a
// NaN), but free of the references that keep the envelope's chain in memory and on branches.
inline float Higher(float a, float b) { return a < b ? b : a; }
inline float Lower(float a, float b) { return b < a ? b : a; }

// Support a strict local maximum at k gets from its two neighbours each side.
float NarrowSupport(const float* s, int32_t k, int32_t n, float v, float g, float f) {
    const float sp = DLHarmonicModelWeight(k, 2, 0, f);
    const float a1 = g * sp;
    const float a2 = a1 * a1;
    float acc = std::min(s[k - 1], a1 * v) + std::min(s[k - 2], a2 * v);
    if (k + 1 < n) {
        acc += std::min(s[k + 1], a1 * v);
        if (k + 2 < n) acc += std::min(s[k + 2], a2 * v);
    }
    return std::min(acc, v);
}

// Support a strict local maximum at k gets from up to 24 neighbours each side.
float WideSupport(const float* s, int32_t k, int32_t n, float v, float g, float f) {
    const float step = g * DLHarmonicModelWeight(k, kWideReach, 1, f);
    // The powers step^j, each the previous one times step, as every pass below would make them.
    float power[kWideReach + 1];
    float p = 1.0f;
    for (int32_t j = 1; j <= kWideReach; ++j) {
        p *= step;
        power[j] = p;
    }
    const int32_t leftReach = std::min(kWideReach, k);
    const int32_t rightReach = std::min(kWideReach, n - 1 - k);
    float left = v;
    float right = v;
    for (int32_t j = 1; j <= kWideReach; ++j) {
        if (j <= leftReach) left = Lower(left, s[k - j] / power[j]);
        if (j <= rightReach) right = Lower(right, s[k + j] / power[j]);
    }
    float acc = 0.0f;
    for (int32_t j = 1; j <= leftReach; ++j) acc += Lower(s[k - j], left * power[j]);
    for (int32_t j = 1; j <= rightReach; ++j) acc += Lower(s[k + j], right * power[j]);
    return acc < v ? acc : v;
}

}  // namespace

void DLPickPeaks(const DLRunSettings& run, const float* x, float* y, int32_t n, uint32_t wide, float f) {
    if (n < 1) return;
    y[0] = x[0];
    if (n < 2) return;
    n = std::min(n, kShapingMaxHarmonics);

    float s[kShapingMaxHarmonics];
    float m[kShapingMaxHarmonics] = {};
    DLCapIsolatedHarmonics(x, s, n);
    // The capped series is kept as it is for the closing sum; only its second entry is raised below.
    const float capped1 = s[1];

    const float weight = DLFrequencyWeight(run, f);
    // In index order, two entries a turn.
    float sum = 0.0f;
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        sum += s[i];
        sum += s[i + 1];
    }
    if (i < n) sum += s[i];
    s[1] = std::max(s[1], std::min(weight * sum, x[1]));

    const bool raised = run.modeWide || run.modeVoice || (run.modeLow && f < 50.0f);
    const float g = raised ? 1.2f : 1.0f;

    const int32_t last = std::min(n - 1, wide ? 3 : 23);
    for (int32_t k = 2; k <= last; ++k) {
        const float v = x[k];
        if (!(x[k - 1] < v && (k + 1 == n || x[k + 1] < v))) continue;
        const float r = wide ? WideSupport(s, k, n, v, g, f) : NarrowSupport(s, k, n, v, g, f);
        const float q = std::min(r, v);
        if (s[k - 1] < q && (k + 1 == n || s[k + 1] < q)) m[k] = std::max(m[k], q);
        ++k;  // its right neighbour lies under it, so is no local maximum
    }

    const float c = g * kMultipleSlope;
    if (!wide) {
        // Harmonic numbers 2h, 3h, ... of a supported harmonic h = k + 1 must beat a falling bound: only
        // the harmonics whose double lies within the masked range have multiples to test.
        for (int32_t k = 2; 2 * k + 1 <= last; ++k) {
            if (m[k] == 0.0f) continue;
            float u = m[k];
            for (int32_t j = 2 * k + 1; j <= last; j += k + 1) {
                u = u / c;
                if (m[j] < u) m[j] = 0.0f;
            }
        }
    }

    // Each entry is the capped series raised to its supported peak (x at most), then held under the
    // decaying envelope: peak holds and valleys of the even and odd indexes, an even and an odd index
    // a turn. The closing sum of the held series under the capped one runs along, in index order.
    y[0] = Higher(s[0], Lower(x[0], m[0]));
    y[1] = Higher(s[1], Lower(x[1], m[1]));
    float sum2 = 0.0f;
    sum2 += Lower(y[0], s[0]);
    sum2 += Lower(y[1], capped1);
    const float c2 = c * c;
    float ae = Higher(0.0f, y[0]);
    float de = y[0];
    ae = ae * c;
    float bo = Higher(0.0f, y[1]);
    float co = Lower(y[1], x[0]);
    const auto evenStep = [&](int32_t i) {
        const float v = Lower(Higher(s[i], Lower(x[i], m[i])), Higher(Higher(bo, de), m[i]));
        y[i] = v;
        sum2 += Lower(v, s[i]);
        ae = ae * c;
        bo = bo * c;
        ae = Higher(ae, v);
        de = Higher(c2 * de, Lower(de, v));
    };
    i = 2;
    for (; i + 1 < n; i += 2) {
        evenStep(i);
        const int32_t o = i + 1;
        const float v = Lower(Higher(s[o], Lower(x[o], m[o])), Higher(Higher(ae, co), m[o]));
        y[o] = v;
        sum2 += Lower(v, s[o]);
        ae = ae * c;
        bo = bo * c;
        bo = Higher(bo, v);
        co = Higher(c2 * co, Lower(co, v));
    }
    if (i < n) evenStep(i);

    y[1] = std::max(capped1, std::min(weight * sum2, x[1]));
}

void DLSpectrumPickPeaks(const DLRunSettings& run, const float* x, float* y, int32_t n, float f) {
    int32_t p = n - 1;
    while (p >= 0 && !(x[p] > 0.0f)) --p;
    if (p < 0) {
        for (int32_t i = 0; i < n; ++i) y[i] = 0.0f;
        return;
    }
    for (int32_t i = p + 1; i < n; ++i) y[i] = 0.0f;
    DLPickPeaks(run, x, y, p + 1, 0, f);
}

void DLSpectrumPickPeaks(const float* x, float* y, int32_t n, float f) {
    DLSpectrumPickPeaks(DLCurrentRun, x, y, n, f);
}

void DLHarmonicEnvelopeLimit(const float* x, float* y, int32_t n) {
    if (n < 1) return;
    y[0] = x[0];
    if (n < 2) return;
    for (int32_t k = 2; k < n; k += 2) {
        const float a = std::max(x[k - 2], x[k - 1]);
        float b;
        if (k + 1 >= n) b = 0.0f;
        else if (k + 2 >= n) b = x[k + 1];
        else b = std::max(x[k + 1], x[k + 2]);
        const float a1 = std::min(a, x[0]);
        const float b1 = std::min(b, x[0]);
        y[k] = std::min(x[k], std::max(a1, (a1 + b1) / 2.0f));
    }
    const float cap = 4.0f * x[0];
    for (int32_t k = 1; k < n; k += 2) {
        const float a = x[k - 1];
        const float b = k + 1 < n ? x[k + 1] : 0.0f;
        const float a1 = std::min(a, cap);
        const float b1 = std::min(b, cap);
        y[k] = std::min(x[k], std::max(a1, (a1 + b1) / 2.0f));
    }
}
