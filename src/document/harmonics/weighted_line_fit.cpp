// Weighted straight-line fit (see weighted_line_fit.h).
#include "document/harmonics/weighted_line_fit.h"

bool DLWeightedLineFit(const float* x, const float* y, const float* w, uint32_t n, float* slope, float* intercept) {
    double s = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        // Held as double so that the products below, evaluated from the left, are double too.
        const double wi = w[i];
        s += wi;
        sx += wi * x[i];
        sy += wi * y[i];
        sxx += wi * x[i] * x[i];
        sxy += wi * x[i] * y[i];
    }
    // Points (0, 1) and (2, 5) with weights 1 give d = 4 x 2 - 2 x 2 = 4, slope 2 and intercept 1.
    const double d = sxx * s - sx * sx;
    if (d == 0.0) {
        *slope = 0.0f;
        *intercept = 0.0f;
        return false;
    }
    *slope = static_cast<float>((sxy * s - sx * sy) / d);
    *intercept = static_cast<float>((sy * sxx - sx * sxy) / d);
    return true;
}
