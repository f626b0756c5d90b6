// The decoders' 46-byte wave header, built in memory little-endian so that a decoder can write it in
// one piece (first as a placeholder, then with the final sizes).
// No state; any thread.
#include "media/decoded_wave_header.h"

#include <cstring>

namespace {

void PutU16(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void BuildDecodedWaveHeader(uint8_t* header, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                            uint32_t dataBytes) {
    const uint32_t blockAlign = static_cast<uint32_t>(bitsPerSample / 8) * channels;
    std::memcpy(header, "RIFF", 4);
    PutU32(header + 4, 38 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 18);
    PutU16(header + 20, 1);
    PutU16(header + 22, channels);
    PutU32(header + 24, sampleRate);
    PutU32(header + 28, blockAlign * sampleRate);
    PutU16(header + 32, blockAlign);
    PutU16(header + 34, bitsPerSample);
    PutU16(header + 36, 0);
    std::memcpy(header + 38, "data", 4);
    PutU32(header + 42, dataBytes);
}
