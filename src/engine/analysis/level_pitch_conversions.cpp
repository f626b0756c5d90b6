// Level and pitch conversions of the analysis (see level_pitch_conversions.h): decibel gains and the
// compression and expansion curves, evaluated with the stored data's mixed precision.
// Pure functions; any thread.
#include "engine/analysis/level_pitch_conversions.h"

#include <cmath>
#include <cstring>

#include "document/note_record.h"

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

}  // namespace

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
