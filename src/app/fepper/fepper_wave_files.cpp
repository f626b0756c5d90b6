// The whole-file WAVE routines (see fepper_wave_files.h): each hands the work to the media folder's
// wave files in memory and keeps the path it gives in a static buffer.
#include "app/fepper/fepper_wave_files.h"

#include <cstring>

#include "media/wave_samples.h"

namespace {

constexpr size_t kPathUnits = 1024;

// Write and append share this one buffer, so a returned path holds only until the next successful
// call of either; copy it to keep it. A path may have at most 1023 units, leaving room for the
// terminator, and a refused one leaves the buffer unchanged.
const char16_t* StaticPath(const std::u16string& path) {
    static char16_t buffer[kPathUnits];
    if (path.empty() || path.size() >= kPathUnits) return nullptr;
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return buffer;
}

}  // namespace

std::optional<std::vector<uint8_t>> FepperReadWave(const char16_t* folder, const char16_t* name,
                                                   uint32_t* sampleCount, std::vector<uint8_t>* format) {
    std::vector<uint8_t> samples;
    uint32_t count = 0;
    std::vector<uint8_t> record;
    if (!WaveReadSamples(folder, name, &samples, &count, &record)) return std::nullopt;
    // A record shorter than WaveFormat counts as unreadable, so a returned format always covers
    // the whole struct. Both outputs are set only after this check, so a failed read leaves the
    // caller's values untouched; either pointer may be null.
    if (record.size() < sizeof(WaveFormat)) return std::nullopt;
    if (sampleCount != nullptr) *sampleCount = count;
    if (format != nullptr) *format = std::move(record);
    return samples;
}

const char16_t* FepperWriteWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                const char16_t* name, const WaveFormat* format) {
    if (format == nullptr) return nullptr;
    return StaticPath(WaveWriteSamples(samples, sampleCount, folder, name, format));
}

const char16_t* FepperAppendWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                 const char16_t* name, const WaveFormat* format) {
    // A null format is refused before the file is touched.
    if (format == nullptr) return nullptr;
    return StaticPath(WaveAppendSamples(samples, sampleCount, folder, name, format));
}
