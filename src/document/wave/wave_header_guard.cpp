// The wave header guard: testing and XORing the first bytes of render and temporary wave files.
// Relies on platform/file_layer.h, platform/file_operations.h, platform/folders.h and, for the
// current track's temporary wave, document/tracks/track_table.h and document/tracks/track_temp_files.h. No locks of
// its own; callers hold the render-file lock.
#include "document/wave/wave_header_guard.h"

#include <cstdio>
#include <cstring>

#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"

namespace {

// The mask. Its value is arbitrary; applying it twice gives the original bytes back.
constexpr char kHeaderMask[] = "Korvo wave header mask; it hides nothing and guards none";
static_assert(sizeof(kHeaderMask) - 1 == kWaveHeaderMaskBytes, "the mask covers the header bytes");

}  // namespace

bool DLWaveHeaderIsScrambled(const char16_t* path) {
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return true;
    char first[4] = {};
    const bool complete = ReadBytes(file, first, 4) == 0;
    CloseFile(file);
    return !complete || std::memcmp(first, "RIFF", 4) != 0;
}

int32_t DLSetWaveHeaderScrambled(const char16_t* path, bool scrambled) {
    if (DLWaveHeaderIsScrambled(path) == scrambled) return 1;
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return 0;
    uint8_t header[kWaveHeaderMaskBytes] = {};
    const uint64_t count = kWaveHeaderMaskBytes - ReadBytes(file, header, kWaveHeaderMaskBytes);
    CloseFile(file);
    for (uint64_t i = 0; i < count; ++i) header[i] ^= static_cast<uint8_t>(kHeaderMask[i]);
    file = OpenFile(path, kFileModeReadWrite, false, 0);
    if (file == nullptr) return 0;
    const bool written = WriteBytes(file, header, count) == nullptr;
    const bool closed = CloseFile(file) == nullptr;
    return (written && closed) ? 1 : 0;
}

int32_t DLRenderFileMakePlain(int32_t which) {
    char16_t path[kFolderPathCapacity];
    if ((which & 1) != 0) {
        GetSharedFolderPath(path, u"TEMP.fw");
    } else {
        // The current track's temporary wave; a track without one has nothing to make plain.
        const DLTrack* current = DLTrackRecord(-1);
        if (current == nullptr || current->audioTrack == kNoAudioTrack) return 0;
        GetSharedFolderPath(path, DLTrackTempFileName(current->audioTrack, u"fw", 0).text);
    }
    if (FileExists(path) == 0) return 0;
    return DLSetWaveHeaderScrambled(path, false);
}

int32_t DLRenderFileRestoreHeader(int32_t which) {
    (void)which;
    return 1;
}
