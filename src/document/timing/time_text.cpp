// The text form of a time (see time_text.h). The seconds are split off from the minutes in whole
// units of the precision, so rounding can carry into the minutes instead of reading 60.
// Formats through platform/wide_format.h; no state, any thread.
#include "document/timing/time_text.h"

#include <cmath>
#include <cstdint>

#include "platform/wide_format.h"

namespace {

// A minute count as an int: NaN reads 0, and counts past the int range stop at its end.
int32_t MinutesAsInt(double minutes) {
    if (std::isnan(minutes)) return 0;
    if (minutes >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(minutes);
}

}  // namespace

int32_t FormatTimeText(char16_t* destination, int32_t precision, bool compact, float time) {
    // Negative times and -0 read as 0; a NaN fails the comparison and stays NaN.
    if (time < 0.0f || (time == 0.0f && std::signbit(time))) time = 0.0f;
    const double seconds = static_cast<double>(time);

    if (compact) {
        const int32_t minutes = MinutesAsInt(std::trunc(seconds / 60.0));
        const double rest = std::fmod(seconds, 60.0);
        const int32_t wholeRest = std::isnan(rest) ? 0 : static_cast<int32_t>(rest);
        if (minutes > 0) {
            fb_swprintf(destination, kTimeTextCapacity, u"%dm %ds", minutes, wholeRest);
        } else {
            fb_swprintf(destination, kTimeTextCapacity, u"%ds", wholeRest);
        }
        return 0;
    }

    static const char16_t* const kFormats[4] = {u"%d:%02.0f", u"%d:%04.1f", u"%d:%05.2f", u"%d:%06.3f"};
    static const double kUnitsPerSecond[4] = {1.0, 10.0, 100.0, 1000.0};
    if (precision < 0 || precision > 3) return -1;

    const double unitsPerSecond = kUnitsPerSecond[precision];
    if (std::isnan(seconds)) {
        fb_swprintf(destination, kTimeTextCapacity, kFormats[precision], 0, seconds);
        return 0;
    }
    // A float times 1000 is exact in double precision, so this rounds the shown digits exactly as the
    // formatter would (halves to even) before the minutes are taken.
    const double units = std::nearbyint(seconds * unitsPerSecond);
    const double unitsPerMinute = 60.0 * unitsPerSecond;
    const double wholeMinutes = std::floor(units / unitsPerMinute);
    const double rest = (units - wholeMinutes * unitsPerMinute) / unitsPerSecond;
    fb_swprintf(destination, kTimeTextCapacity, kFormats[precision], MinutesAsInt(wholeMinutes), rest);
    return 0;
}
