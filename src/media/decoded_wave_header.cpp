// The decoders' 46-byte wave header, built in memory little-endian so that a decoder can write it in
// one piece (first as a placeholder, then with the final sizes).
// Relies on platform/byte_order_io.h for the fields. No state; any thread.
#include "media/decoded_wave_header.h"

#include <cstring>

#include "platform/byte_order_io.h"

void BuildDecodedWaveHeader(uint8_t* header, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                            uint32_t dataBytes) {
    const uint32_t blockAlign = static_cast<uint32_t>(bitsPerSample / 8) * channels;
    std::memcpy(header, "RIFF", 4);
    PutUInt32LE(header + 4, 38 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutUInt32LE(header + 16, 18);
    PutUInt16LE(header + 20, 1);
    PutUInt16LE(header + 22, channels);
    PutUInt32LE(header + 24, sampleRate);
    PutUInt32LE(header + 28, blockAlign * sampleRate);
    PutUInt16LE(header + 32, blockAlign);
    PutUInt16LE(header + 34, bitsPerSample);
    PutUInt16LE(header + 36, 0);
    std::memcpy(header + 38, "data", 4);
    PutUInt32LE(header + 42, dataBytes);
}
