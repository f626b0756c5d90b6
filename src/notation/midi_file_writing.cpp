// Variable-length quantities, metronome clocks and velocity clamping of the MIDI file writer (see
// midi_file_writing.h).
#include "notation/midi_file_writing.h"

#include "document/tracks/level_pitch_conversions.h"

// Turns plain numbers into what a MIDI file stores: lengths and delta times into 7-bit groups, a
// metre into a click length, and a level into a velocity.
uint32_t WriteMidiVarLen(std::FILE* file, uint64_t value) {
    uint8_t bytes[10];
    uint32_t count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < sizeof bytes);
    uint32_t written = 0;
    // The groups were gathered lowest first, so they are written backwards: 300 is held as 0x2C,
    // 0x02 and goes out as 0x82 0x2C.
    for (uint32_t i = count; i-- > 0;) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i] | (i > 0 ? 0x80 : 0x00));
        if (std::fputc(byte, file) == EOF) break;
        ++written;
    }
    return written;
}

uint32_t MidiClocksPerClick(uint32_t numerator, uint32_t e) {
    // d = 2^(7 - e) is the denominator; log2(d) = 7 - e.
    const uint32_t log2d = e <= 7 ? 7 - e : 0;
    const uint32_t d = 1u << log2d;
    if (d < 8) return 96u >> log2d;
    // 6/8 has log2d 3 and gives 288 >> 3 = 36 clocks; 4/8 gives 192 >> 3 = 24.
    return (numerator % 3 == 0 ? 288u : 192u) >> log2d;
}

int32_t ClampVelocity(int32_t value) { return value < 1 ? 1 : (value > 127 ? 127 : value); }

int32_t MidiVelocityFromLevel(float level) {
    const double v = DLCompressAmplitude(level) / 32767.0 * 127.0;
    // The cast truncates, so the added 0.5 rounds to the nearest: v = 20.3 gives 41.1, then 41.
    return ClampVelocity(static_cast<int32_t>(2.0 * v + 0.5));
}
