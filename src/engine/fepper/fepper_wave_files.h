// The whole-file WAVE routines of the stem pre-separation and the stem merge: reading a file's samples and format,
// writing a new file and appending to one. The work is done by the media folder's wave files in memory, reached
// through the hooks declared here, which the shell installs. No locks: main thread, the caller owns the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/wave_format.h"

// What the WAVE routines need of the media folder; the composition root installs every one. Paths
// are folder "/" name, or name alone when folder is null.
struct FepperWaveFileHooks {
    // Reads all samples (count = frames x channels) and the format record; false when the file cannot
    // be read.
    bool (*read)(const char16_t* folder, const char16_t* name, std::vector<uint8_t>* samples, uint32_t* count,
                 std::vector<uint8_t>* format);
    // Writes a new file in the format, its sizes patched; the path, or empty.
    std::u16string (*write)(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                            const WaveFormat* format);
    // Appends samples to an existing file of the same width and channels, adding to its sizes; the
    // path, or empty.
    std::u16string (*append)(const void* samples, uint32_t count, const char16_t* folder, const char16_t* name,
                             const WaveFormat* format);
};

// Installs the hooks and returns the ones they replace. Start-up, main thread.
FepperWaveFileHooks SetFepperWaveFileHooks(FepperWaveFileHooks hooks);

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
