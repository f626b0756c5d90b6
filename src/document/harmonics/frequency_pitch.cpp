// Frequency to pitch number (see frequency_pitch.h).
#include "document/harmonics/frequency_pitch.h"

#include <cmath>

// Converts between hertz and pitch numbers, 12 to the octave. The factor 32 measures from five
// octaves below ref, which is pitch 9, so f = ref gives 12 x 5 + 9 = 69; MidiNoteToFreq inverts
// this with 0.03125 = 1 / 32.
float FreqToPitch(float f, float ref) {
    const double octaves = std::log10(32.0 * static_cast<double>(f) / static_cast<double>(ref)) / std::log10(2.0);
    return static_cast<float>(12.0 * octaves + 9.0);
}

uint8_t FreqToMidiNote(float f, float ref) {
    const double x = 12.0 * std::log10(32.0 * static_cast<double>(f) / static_cast<double>(ref)) /
                         0.3010299956639812 + 9.0;
    // A negative or undefined value (f <= 0 gives -infinity or NaN) is note 0.
    if (!(x + 0.5 >= 0.0)) return 0;
    const double rounded = x + 0.5;
    // Converting a double this large, or infinity, to uint32_t would be undefined, so it is caught
    // first.
    if (rounded >= 4294967296.0) return static_cast<uint8_t>(0xFF);
    return static_cast<uint8_t>(static_cast<uint32_t>(rounded) & 0xFFu);
}

float MidiNoteToFreq(uint32_t note, float ref) {
    return static_cast<float>(static_cast<double>(ref) * 0.03125 *
                              std::pow(2.0, (static_cast<double>(note) - 9.0) / 12.0));
}
