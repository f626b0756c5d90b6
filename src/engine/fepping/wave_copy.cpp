// The 16-bit copies of sources in FepWaves (see wave_copy.h). Relies on the platform's folders and
// file checks and WavWriteFromStream (document/wave/wave_to_pcm16.h).
#include "engine/fepping/wave_copy.h"

#include <filesystem>
#include <system_error>

#include "document/wave/wave_to_pcm16.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"

namespace {

// The file name of path without its folder and extension.
std::u16string FileTitle(const char16_t* path) {
    std::u16string name(path);
    // The folder goes first, so that a dot in a folder name is not taken for the extension's.
    const size_t slash = name.find_last_of(u'/');
    if (slash != std::u16string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(u'.');
    // Only the last extension is cut, and a leading dot is kept: "/a/b.c.wav" gives "b.c", while
    // "/a/.wav" stays ".wav".
    if (dot != std::u16string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

std::u16string DLFreeWaveCopyPath(const char16_t* sourcePath) {
    const std::u16string title = FileTitle(sourcePath);
    char16_t name[1024];
    char16_t path[2048];
    for (int32_t n = 0; n <= kMaxWaveCopyNumber; ++n) {
        fb_swprintf(name, 1024, u"%s.%d.wav", title.c_str(), n);
        GetFepWavesPath(path, name);
        if (FileExists(path) == 0) return path;
    }
    return std::u16string();
}

std::u16string DLWriteSixteenBitCopy(DLWaveReader* reader, const char16_t* sourcePath) {
    char16_t folder[2048];
    GetFepWavesPath(folder, nullptr);
    std::error_code error;
    // The error code overload reports failure without throwing; the result is not examined here,
    // since a folder that is still missing makes the write below fail.
    std::filesystem::create_directories(std::filesystem::path(WideToUtf8(folder)), error);
    const std::u16string copy = DLFreeWaveCopyPath(sourcePath);
    if (copy.empty()) return copy;
    if (WavWriteFromStream(reader, copy.c_str()) != 0) {
        // Removal keeps a failed copy from occupying its number, which the next search would skip.
        // Its own error is ignored because the caller already gets the empty string.
        std::filesystem::remove(std::filesystem::path(WideToUtf8(copy.c_str())), error);
        return std::u16string();
    }
    return copy;
}
