// Neville's algorithm in its classic tableau form (see neville_interpolation.h): the estimate starts at
// the tabulated point nearest to x and gains one correction per order, taken from the differences c
// (upward) or d (downward) so that the path through the tableau stays centred on that point.
// No shared state.
#include "platform/neville_interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

// At most this many points around x enter the tableau: enough for a cubic, few enough to stay local.
constexpr int kWindowPoints = 4;

}  // namespace

double NevilleInterpolate(const double* xa, const double* ya, uint32_t n, double* error, double x) {
    double lastCorrection = 0.0;
    if (error != nullptr) {
        *error = 0.0;
    }
    if (n == 0) {
        return 0.0;
    }
    const int count = static_cast<int>(std::min<uint32_t>(n, 0x7FFFFFFFu));
    int nearest = 0;
    if (count >= 2) {
        double nearestDistance = std::fabs(x - xa[0]);
        for (int i = 1; i < count; ++i) {
            const double distance = std::fabs(x - xa[i]);
            if (distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
    }
    const int lo = std::max(0, nearest - 2);
    const int hi = std::min(count, nearest + 2);
    const int points = hi - lo;  // at least 1: the window always holds the nearest point
    const double* wx = xa + lo;
    const double* wy = ya + lo;
    double c[kWindowPoints];
    double d[kWindowPoints];
    for (int i = 0; i < points; ++i) {
        c[i] = wy[i];
        d[i] = wy[i];
    }
    // ns: the tableau position the path currently leans on; it starts at the nearest point.
    int ns = nearest - lo;
    double estimate = wy[ns--];
    for (int m = 1; m < points; ++m) {
        for (int i = 0; i < points - m; ++i) {
            const double ho = wx[i] - x;
            const double hp = wx[i + m] - x;
            const double denominator = ho - hp;
            if (denominator == 0.0) {
                if (error != nullptr) {
                    *error = lastCorrection;
                }
                return estimate;
            }
            const double ratio = (c[i + 1] - d[i]) / denominator;
            d[i] = hp * ratio;
            c[i] = ho * ratio;
        }
        lastCorrection = (2 * (ns + 1) < points - m) ? c[ns + 1] : d[ns--];
        estimate += lastCorrection;
    }
    if (error != nullptr) {
        *error = lastCorrection;
    }
    return estimate;
}
