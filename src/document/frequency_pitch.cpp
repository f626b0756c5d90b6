// Frequency to pitch number (see frequency_pitch.h).
#include "document/frequency_pitch.h"

#include <cmath>

float FreqToPitch(float f, float ref) {
    const double octaves = std::log10(32.0 * static_cast<double>(f) / static_cast<double>(ref)) / std::log10(2.0);
    return static_cast<float>(12.0 * octaves + 9.0);
}
