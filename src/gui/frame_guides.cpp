// Guide line values (see frame_guides.h). Pure.
#include "gui/frame_guides.h"

#include <cmath>

// The bounds are strict and tested from the narrowest up, so a width of exactly 1500 already gets
// step 200.
float FrequencyGuideStep(bool semitoneGuides, float rangeWidth) {
    if (!semitoneGuides) return 1000.0f;
    if (rangeWidth < 1500.0f) return 100.0f;
    if (rangeWidth < 4000.0f) return 200.0f;
    if (rangeWidth < 10000.0f) return 500.0f;
    return 1000.0f;
}

// The counter k picks the line: -5 to -2 are the small fractions, -1 is skipped, 0 is step / 2 and
// k from 1 up gives the multiples. With step 1000 that is 31.25, 62.5, 125, 250, 500, 1000, 2000
// and so on. The step must be positive: the values then rise, which is what lets the first one
// above high end the loop.
int32_t FrequencyGuideLines(float step, float low, float high, bool octaveGuides, GuideLine* out, int32_t capacity) {
    int32_t n = 0;
    for (int32_t k = -5;; ++k) {
        if (k == -1) continue;
        float value = 0.0f;
        bool subLine = k <= 0;
        if (k == -5) value = step / 32.0f;
        else if (k == -4) value = step / 16.0f;
        else if (k == -3) value = step / 8.0f;
        else if (k == -2) value = step / 4.0f;
        else if (k == 0) value = step / 2.0f;
        else value = step * static_cast<float>(k);
        if (value > high) break;
        if (value < low) continue;
        if (n >= capacity) break;
        // With step 200 the first strong multiple is k = 5, since 200 to 800 leave a remainder.
        const bool thousand = !subLine && std::fmod(value, 1000.0f) == 0.0f;
        const bool strong = octaveGuides && (subLine || thousand);
        out[n++] = GuideLine{value, strong ? kGuideAlphaStrong : kGuideAlphaWeak, strong};
    }
    return n;
}

int32_t SemitoneGuideLines(uint32_t mask, float pitchLow, float pitchHigh, bool semitoneGuides, bool octaveGuides,
                           GuideLine* out, int32_t capacity) {
    // The lowest class is the lowest set bit, counted from class 0; an empty mask has none and
    // yields no guides.
    int32_t lowest = -1;
    for (int32_t c = 0; c < 12; ++c) {
        if ((mask & (1u << c)) != 0) {
            lowest = c;
            break;
        }
    }
    if (lowest < 0) return 0;
    int32_t n = 0;
    for (int32_t note = static_cast<int32_t>(pitchLow); static_cast<float>(note) <= pitchHigh && n < capacity; ++note) {
        // The second modulo keeps the class in 0..11 for negative notes: -1 % 12 is -1 in C++,
        // which becomes 11, a valid shift.
        const int32_t c = ((note % 12) + 12) % 12;
        if ((mask & (1u << c)) == 0) continue;
        if (!semitoneGuides && c != lowest) continue;
        const bool strong = octaveGuides && c == lowest;
        out[n++] = GuideLine{static_cast<float>(note), strong ? kGuideAlphaStrong : kGuideAlphaNormal, strong};
    }
    return n;
}

// Note 69 gives 13.75 x 2^5 = 440 Hz.
float SemitoneGuideFrequency(int32_t n) {
    return 440.0f / 32.0f * std::pow(2.0f, static_cast<float>(n - 9) / 12.0f);
}
