// The whole-file WAVE routines (see fepper_wave_files.h): each hands the work to its hook and keeps the
// path it gives in a static buffer.
#include "engine/fepper/fepper_wave_files.h"

#include "platform/required_hook.h"

#include <cstring>

namespace {

// Forwards whole-file WAVE reads, writes and appends to the installed hooks and turns their
// failures into nullopt or null. Writing and appending share one path buffer, so a later call of
// either overwrites the path an earlier one returned.
FepperWaveFileHooks installed{};

constexpr size_t kPathUnits = 1024;

const char16_t* StaticPath(const std::u16string& path) {
    static char16_t buffer[kPathUnits];
    // At most 1023 units fit, as the copy below includes the terminator; an empty path is the
    // hook's sign of failure.
    if (path.empty() || path.size() >= kPathUnits) return nullptr;
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return buffer;
}

}  // namespace

FepperWaveFileHooks SetFepperWaveFileHooks(FepperWaveFileHooks hooks) {
    const FepperWaveFileHooks previous = installed;
    installed = hooks;
    return previous;
}

std::optional<std::vector<uint8_t>> FepperReadWave(const char16_t* folder, const char16_t* name,
                                                   uint32_t* sampleCount, std::vector<uint8_t>* format) {
    std::vector<uint8_t> samples;
    uint32_t count = 0;
    std::vector<uint8_t> record;
    if (!RequiredHook(installed.read, "FepperWaveFileHooks.read")(folder, name, &samples, &count, &record)) return std::nullopt;
    // A record shorter than WaveFormat counts as a failed read, so a caller may read the returned
    // bytes as that structure.
    if (record.size() < sizeof(WaveFormat)) return std::nullopt;
    // The outputs are written only after both checks, so a failed read leaves the caller's values
    // untouched; either pointer may be null.
    if (sampleCount != nullptr) *sampleCount = count;
    if (format != nullptr) *format = std::move(record);
    return samples;
}

const char16_t* FepperWriteWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                const char16_t* name, const WaveFormat* format) {
    if (format == nullptr) return nullptr;
    return StaticPath(RequiredHook(installed.write, "FepperWaveFileHooks.write")(samples, sampleCount, folder, name, format));
}

const char16_t* FepperAppendWave(const void* samples, uint32_t sampleCount, const char16_t* folder,
                                 const char16_t* name, const WaveFormat* format) {
    if (format == nullptr) return nullptr;
    return StaticPath(RequiredHook(installed.append, "FepperWaveFileHooks.append")(samples, sampleCount, folder, name, format));
}
