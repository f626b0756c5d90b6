// The wave format record that tracks, the renderer and wave files keep: 20 bytes, little-endian in
// files, the "fmt " chunk's first 16 or more bytes. Extension bytes (extensionSize of them) follow the
// 20 in memory. A plain record; whoever holds it guards it.
#pragma once

#include <bit>
#include <cstdint>

// Format tags.
constexpr uint16_t kWaveFormatPcm = 1;             // integer PCM
constexpr uint16_t kWaveFormatIeeeFloat = 3;       // 32-bit float
constexpr uint16_t kWaveFormatExtensible = 0xFFFE; // extensible

// Most channels a source may have.
constexpr uint16_t kMaxSourceChannels = 16;

struct WaveFormat {
    uint16_t formatTag;         // kWaveFormatPcm, kWaveFormatIeeeFloat, kWaveFormatExtensible, ...
    uint16_t channels;
    uint32_t sampleRate;        // Hz
    uint32_t avgBytesPerSecond;
    uint16_t blockAlign;        // bytes of one frame (all channels)
    uint16_t bitsPerSample;
    uint16_t extensionSize;     // bytes of extension that follow the record in memory
    uint16_t padding;
};
static_assert(sizeof(WaveFormat) == 20, "the wave format record is stored as 20 bytes");
// The record is written to and read from files as it stands in memory.
static_assert(std::endian::native == std::endian::little, "wave records are little-endian");
