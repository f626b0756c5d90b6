// The tempo finder's ratio arithmetic (see tempo_ratios.h).
#include "recognition/tempo/tempo_ratios.h"

#include <algorithm>
#include <cmath>

namespace {

// x set on the quarter grid, an odd quarter moving one step towards x when it lies more than 0.1 away.
double OnQuarters(double x) {
    double q = std::trunc(4.0 * x + 0.5);
    const double v = q / 4.0;
    const bool odd = std::fmod(q, 2.0) != 0.0;
    if (odd && std::fabs(v - x) > 0.1) q += v < x ? 1.0 : -1.0;
    return q / 4.0;
}

}  // namespace

std::vector<double> BeatRatioSet(const TempoTimeSig& timeSig) {
    if (timeSig.IsCompound()) return {1.0, 1.5, 2.0, 3.0};
    return {1.0, 1.5, 2.0, 4.0};
}

double NearestRatioDistance(const std::vector<double>& set, double x) {
    if (set.empty()) return std::fabs(x);
    double best = std::fabs(set[0] - x);
    for (size_t i = 1; i < set.size(); ++i) {
        const double distance = std::fabs(set[i] - x);
        if (!(distance < best)) return best;
        best = distance;
    }
    return std::min(best, std::fabs(2.0 * set.back() - x));
}

double QuantisedRatio(const TempoInterval& a, const TempoInterval& b) {
    const double r = b.length > 0.0 ? a.length / b.length : 0.0;
    if (r > 0.0 && r < 1.0) return 1.0 / OnQuarters(1.0 / r);
    return OnQuarters(r);
}
