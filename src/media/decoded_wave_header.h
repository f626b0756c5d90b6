// The 46-byte header of the wave files that the decoders write into "TDir": "RIFF", "WAVE", an 18-byte
// "fmt " chunk (PCM, extension size 0) and the "data" chunk header, written in one piece.
// No state; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t kDecodedWaveHeaderBytes = 46;

// Fills header with the bytes for integer PCM of the given channels, rate and bits per sample:
// block align = bits / 8 * channels, bytes per second = block align * rate, RIFF size = 38 + dataBytes.
void BuildDecodedWaveHeader(uint8_t* header, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                            uint32_t dataBytes);
