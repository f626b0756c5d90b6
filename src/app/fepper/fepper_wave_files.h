// The whole-file WAVE routines of the stem pre-separation and the stem merge: reading a file's samples and format,
// writing a new file and appending to one. The work is done by the media folder's wave files in memory
// (media/wave_samples.h). No locks: main thread, the caller owns the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/wave/wave_format.h"

// Reads the whole data chunk of a WAVE file: sampleCount = sample frames x channels, format = the "fmt "
// record (20 bytes, and the extension for tags other than PCM, float and extensible). Nothing when the
// file cannot be read.
std::optional<std::vector<uint8_t>> FepperReadWave(const char16_t* folder, const char16_t* name,
                                                   uint32_t* sampleCount, std::vector<uint8_t>* format);

// Writes a new WAVE file with the format and sampleCount samples (sampleCount x bits / 8 bytes), the
// data size, "fact" frame count and RIFF size patched. The path (in a static buffer), or null.
const char16_t* FepperWriteWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                const char16_t* name, const WaveFormat* format);

// Appends sampleCount samples to the data of an existing WAVE file and adds them to the same three
// sizes. The path (in a static buffer), or null.
const char16_t* FepperAppendWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                 const char16_t* name, const WaveFormat* format);
