// Level and pitch conversions of the analysis (see level_pitch_conversions.h): decibel gains and the
// compression and expansion curves, evaluated with the stored data's mixed precision.
// Pure functions; any thread.
#include "document/tracks/level_pitch_conversions.h"

#include <cmath>
#include <cstring>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_record.h"
#include "document/notes/table_log_exp.h"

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

// The pitch of 1 Hz against A 440.
double PitchOfOneHz() {
    static const double pitch = 12.0 * std::log2(32.0 / 440.0) + 9.0;
    return pitch;
}

// 0.6020599913 (log10 4), the compression curve's exponent; the expansion raises to its inverse.
constexpr double kCompressPower = 0.6020599913;

}  // namespace

float DLFrequencyToPitchF(float frequency) {
    const double log2f = DLTableLog2(frequency);
    if (log2f != log2f) return static_cast<float>(DLFrequencyToPitch(frequency, 440.0));
    const double pitch = 12.0 * log2f + PitchOfOneHz();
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
        const float fraction = v / 32767.0f;
        float power = DLFloatUnlessInDoubt(DLTableExp2(kCompressPower * DLTableLog2(fraction)));
        if (power != power) power = static_cast<float>(std::pow(static_cast<double>(fraction), kCompressPower));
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
