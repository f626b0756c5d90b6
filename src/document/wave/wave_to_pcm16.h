// WavWriteFromStream: rewrites the samples of an open wave file (8-, 24- or 32-bit) as a 16-bit PCM
// wave file with a plain 44-byte header. The fepping input uses it for sources that are not 16-bit.
// Holds the whole source and output in memory. Relies on document/wave/wave_reader.h and the file layer.
// No locks; any thread.
#pragma once

#include <cstdint>

#include "document/wave/wave_reader.h"

// Result of WavWriteFromStream when the output cannot be created or written.
constexpr uint32_t kWaveCopyFailed = 0xFFFFFFFFu;

// Reads the reader's data and writes outputPath: "RIFF", "WAVE", a 16-byte "fmt " (tag 1, the source's
// channels and rate, 16 bits) and "data" of frames * channels * 2 bytes. Conversions: 8-bit unsigned
// (v - 128) * 256; 24-bit its upper 16 bits; 32-bit tag 1 v / 65536 rounded toward zero; 32-bit other
// tags float * 32767 rounded half away from zero and held to -32768..32767. The copy holds the whole
// frames of the reader's data (at most its sample count); bytes that could not be read convert as zero.
// Refused before anything is made or written (kWaveCopyFailed): 0 or more than kMaxSourceChannels
// channels, any other width, or a copy too large for the 32-bit RIFF sizes. The reader stays open.
// 0, or kWaveCopyFailed.
uint32_t WavWriteFromStream(DLWaveReader* reader, const char16_t* outputPath);
