// Table-and-series log2 and 2^y (see table_log_exp.h).
#include "document/notes/table_log_exp.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kStepBits = 8;
constexpr uint32_t kSteps = 1u << kStepBits;

// log2 of the centres of 256 equal steps of [1, 2) with the centres' reciprocals, and 2^(j / 256).
struct StepTables {
    double centre[kSteps];
    double inverse[kSteps];
    double log2[kSteps];
    double exp2[kSteps];
};

const StepTables& Tables() {
    static const StepTables tables = [] {
        StepTables t{};
        for (uint32_t i = 0; i < kSteps; ++i) {
            t.centre[i] = 1.0 + (static_cast<double>(i) + 0.5) / kSteps;
            t.inverse[i] = 1.0 / t.centre[i];
            t.log2[i] = std::log2(t.centre[i]);
            t.exp2[i] = std::exp2(static_cast<double>(i) / kSteps);
        }
        return t;
    }();
    return tables;
}

constexpr double kLog2E = 1.4426950408889634;
constexpr double kLn2 = 0.6931471805599453;

}  // namespace

double DLTableLog2(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t exponent = bits >> 23;  // the sign bit set (below 0) reads as exponent 256 or more
    if (exponent == 0 || exponent >= 255) return std::numeric_limits<double>::quiet_NaN();
    // x = 2^e m with m in [1, 2); log2 m = log2 c + log(1 + r) / log 2 for the step centre c nearest m
    // and r = (m - c) / c, |r| <= 1/512: the series to r^4 leaves out less than 1e-14.
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const uint32_t step = (bits >> (23 - kStepBits)) & (kSteps - 1);
    const StepTables& t = Tables();
    const double r = (static_cast<double>(m) - t.centre[step]) * t.inverse[step];
    const double series = r * (1.0 + r * (-0.5 + r * (1.0 / 3.0 + r * -0.25)));
    return static_cast<double>(static_cast<int32_t>(exponent) - 127) + (t.log2[step] + series * kLog2E);
}

double DLTableExp2(double y) {
    if (!(y > -1000.0)) return y != y ? y : 0.0;
    if (!(y < 1000.0)) return std::numeric_limits<double>::infinity();
    // y = k + j / 256 + g with |g| <= 1/512: 2^y = 2^k 2^(j / 256) e^(g log 2), the series to the 4th
    // power leaving out less than 4e-17.
    constexpr double kRound = 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to a whole number
    const double steps = (y * kSteps + kRound) - kRound;
    const int32_t n = static_cast<int32_t>(steps);
    const double u = (y - steps / kSteps) * kLn2;
    const double series = 1.0 + u * (1.0 + u * (0.5 + u * (1.0 / 6.0 + u * (1.0 / 24.0))));
    const int32_t k = n >> kStepBits;  // arithmetic shift: the floor for negative n too
    const double fraction = Tables().exp2[static_cast<uint32_t>(n) & (kSteps - 1)] * series;
    // 2^k in two halves, so that k down to -1000 and up to 1000 stays within the double exponents.
    const int32_t half = k / 2;
    uint64_t first = static_cast<uint64_t>(half + 1023) << 52;
    uint64_t second = static_cast<uint64_t>(k - half + 1023) << 52;
    double a;
    double b;
    std::memcpy(&a, &first, sizeof a);
    std::memcpy(&b, &second, sizeof b);
    return fraction * a * b;
}

float DLFloatUnlessInDoubt(double v) {
    constexpr double kDoubt = 1e-12;
    const double margin = std::fabs(v) * kDoubt;
    const float below = static_cast<float>(v - margin);
    const float above = static_cast<float>(v + margin);
    if (below == above) return below;
    return std::numeric_limits<float>::quiet_NaN();
}
