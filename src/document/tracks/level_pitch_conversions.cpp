// Level and pitch conversions of the analysis (see level_pitch_conversions.h): decibel gains and the
// compression and expansion curves, evaluated with the stored data's mixed precision.
// Pure functions; any thread.
#include "document/tracks/level_pitch_conversions.h"

#include <cmath>
#include <cstring>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"

namespace {

// The last results of one curve on this thread, direct-mapped by the argument's bits. The same
// argument always gives the same bits, and the analysis converts the same levels again and again
// (a candidate re-shaped with one slot changed, the seeds' levels of every fit).
struct CurveMemo {
    static constexpr uint32_t kPlaces = 2048;
    uint32_t argument[kPlaces];  // 0 never: only positive arguments are kept
    float result[kPlaces];
};

thread_local CurveMemo compressMemo;
thread_local CurveMemo expandMemo;

template <typename Curve>
float Recalled(CurveMemo& memo, float a, Curve curve) {
    uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const uint32_t place = (bits * 0x9E3779B1u) >> 21;
    if (memo.argument[place] == bits) return memo.result[place];
    const float result = curve(a);
    memo.argument[place] = bits;
    memo.result[place] = result;
    return result;
}

// log2 of the centres of 256 equal steps of [1, 2), with the centres' reciprocals, and the pitch of
// 1 Hz.
struct Log2Steps {
    static constexpr uint32_t kBits = 8;
    static constexpr uint32_t kSteps = 1u << kBits;
    double centre[kSteps];
    double inverse[kSteps];
    double log2[kSteps];
    double pitchOfOneHz;
};

const Log2Steps& Log2Table() {
    static const Log2Steps table = [] {
        Log2Steps t{};
        for (uint32_t i = 0; i < Log2Steps::kSteps; ++i) {
            t.centre[i] = 1.0 + (static_cast<double>(i) + 0.5) / Log2Steps::kSteps;
            t.inverse[i] = 1.0 / t.centre[i];
            t.log2[i] = std::log2(t.centre[i]);
        }
        t.pitchOfOneHz = 12.0 * std::log2(32.0 / 440.0) + 9.0;
        return t;
    }();
    return table;
}

}  // namespace

float DLFrequencyToPitchF(float frequency) {
    uint32_t bits;
    std::memcpy(&bits, &frequency, sizeof bits);
    const uint32_t exponent = bits >> 23;  // the sign bit set (below 0) reads as exponent 256 or more
    if (exponent == 0 || exponent >= 255) return static_cast<float>(DLFrequencyToPitch(frequency, 440.0));
    // frequency = 2^e m with m in [1, 2); log2 m = log2 c + log(1 + r) / log 2 for the step centre c
    // nearest m and r = (m - c) / c, |r| <= 1/512: the series to r^4 leaves out less than 1e-14.
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const uint32_t step = (bits >> (23 - Log2Steps::kBits)) & (Log2Steps::kSteps - 1);
    const Log2Steps& t = Log2Table();
    const double r = (static_cast<double>(m) - t.centre[step]) * t.inverse[step];
    const double series = r * (1.0 + r * (-0.5 + r * (1.0 / 3.0 + r * -0.25)));
    const double log2f = static_cast<double>(static_cast<int32_t>(exponent) - 127) +
                         (t.log2[step] + series * 1.4426950408889634);
    const double pitch = 12.0 * log2f + t.pitchOfOneHz;
    // Both this and the shared conversion lie within 1e-12 of the true pitch: a float rounding that
    // is the same 1e-9 either side is theirs too.
    constexpr double kDoubt = 1e-9;
    const float below = static_cast<float>(pitch - kDoubt);
    const float above = static_cast<float>(pitch + kDoubt);
    if (below == above) return below;
    return static_cast<float>(DLFrequencyToPitch(frequency, 440.0));
}

float DLDecibelsToGainF(int32_t db) {
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) / 20.0));
}

float DLCompressAmplitude(float a) {
    if (!(a > 0.0f)) return 0.0f;
    return Recalled(compressMemo, a, [](float v) {
        const float power = static_cast<float>(std::pow(static_cast<double>(v / 32767.0f), 0.6020599913));
        return 32767.0f * power;
    });
}

float DLExpandAmplitudeRecalled(float a) {
    if (!(a > 0.0f)) return 0.0f;
    return Recalled(expandMemo, a, DLExpandAmplitude);
}

float DLExpandLevelFraction(float x) {
    if (!(x > 0.0f)) return 0.0f;
    const float power = static_cast<float>(std::pow(static_cast<double>(x), 1.6609640475208238));
    return 32767.0f * power;
}
