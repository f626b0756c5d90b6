// The note frequency table and the resolution look-ups (see note_frequency_table.h).
#include "engine/note_frequency_table.h"

#include <cmath>
#include <mutex>

namespace {

float noteFrequencies[kNoteFrequencyCount];
std::once_flag noteFrequenciesBuilt;

void BuildNoteFrequencies() {
    for (uint32_t n = 0; n < kNoteFrequencyCount; ++n) {
        noteFrequencies[n] = static_cast<float>(13.75 * std::pow(2.0, (static_cast<double>(n) - 9.0) / 12.0));
    }
}

// The rate and frame step the bass window is worked out for: a 22050 Hz source at the default
// analysis step of 1/64 s.
constexpr double kBassRate = 22050.0;
constexpr double kDefaultFrameSeconds = 1.0 / 64.0;
// The lowest note the bass window must resolve: E2 and a little.
constexpr float kBassLowestNoteHz = 82.5f;

// The largest power of two not above v (1 for v below 2).
uint32_t PowerOfTwoAtMost(uint32_t v) {
    uint32_t p = 1;
    while (p <= v / 2) p *= 2;
    return p;
}

}  // namespace

float DLNoteFrequency(uint32_t n) {
    std::call_once(noteFrequenciesBuilt, BuildNoteFrequencies);
    return n < kNoteFrequencyCount ? noteFrequencies[n] : 0.0f;
}

float DLLowestResolvedNote(float resolution, float scale) {
    for (uint32_t n = 0; n + 1 < kNoteFrequencyCount; ++n) {
        const float step = DLNoteFrequency(n + 1) - DLNoteFrequency(n);
        if (step / scale >= resolution) return DLNoteFrequency(n);
    }
    return kNoNoteResolved;
}

float DLWindowLengthForBass() {
    const uint32_t hop = PowerOfTwoAtMost(static_cast<uint32_t>(kBassRate * kDefaultFrameSeconds) + 1);
    float resolution = static_cast<float>(kBassRate * 0.5 / hop);
    uint32_t k = 0;
    // Each halving doubles the window; the search ends at the latest once the resolution falls below
    // the first note's step (about 0.49 Hz), where the first note (8.2 Hz) answers.
    while (DLLowestResolvedNote(resolution, 1.0f) > kBassLowestNoteHz) {
        resolution *= 0.5f;
        ++k;
    }
    return static_cast<float>(static_cast<double>(hop) * std::ldexp(1.0, static_cast<int>(k)) / kBassRate);
}
