// Embedded audio of old project files (see project_embedded_audio.h).
// The file belongs to the calling thread.
#include "storage/project_embedded_audio.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/tracks/track_temp_files.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/record_fields.h"

namespace {

// Pieces the embedded bytes are copied in.
constexpr uint32_t kCopyPieceBytes = 1048576;
// Bits of the note-data flags word that describe embedded audio.
constexpr int32_t kSingleBlockAudio = 128;
constexpr int32_t kEightBitAudio = 256;

// Opens the track's temporary file of the given extension for writing; null when it cannot be made.
FILE* OpenTempFile(uint32_t track, const char16_t* extension) {
    const TrackTempFileName name = DLTrackTempFileName(track, extension, 0);
    char16_t path[1024];
    GetSharedFolderPath(path, name.text);
    return OpenFile(path, kFileModeWrite, false, 0);
}

// Copies count bytes of file into the track's temporary file; true on success.
bool CopyInto(FILE* file, uint32_t track, const char16_t* extension, int64_t count) {
    FILE* target = OpenTempFile(track, extension);
    if (target == nullptr) return false;
    const bool copied = CopyFileBytes(target, file, count, kCopyPieceBytes) == 1;
    const bool closed = CloseFile(target) == nullptr;
    return copied && closed;
}

// An 8-bit block: header bytes copied, then samples expanded to 16 bits and written after them.
bool CopyEightBit(FILE* file, uint32_t track, const char16_t* extension) {
    const int32_t headerBytes = ReadInt32(file);
    const int32_t samples = ReadInt32(file);
    FILE* target = OpenTempFile(track, extension);
    if (target == nullptr) return false;
    bool good = headerBytes < 1 || CopyFileBytes(target, file, headerBytes, kCopyPieceBytes) == 1;
    const int64_t scale = ReadInt32(file);
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[kCopyPieceBytes]);
    std::unique_ptr<int16_t[]> out(new (std::nothrow) int16_t[kCopyPieceBytes]);
    if (!in || !out) good = false;
    for (int64_t done = 0; good && done < samples;) {
        const uint32_t piece = static_cast<uint32_t>(std::min<int64_t>(samples - done, kCopyPieceBytes));
        if (ReadBytes(file, in.get(), piece) != 0) good = false;
        for (uint32_t i = 0; i < piece; ++i) {
            out[i] = static_cast<int16_t>((static_cast<int64_t>(in[i]) * 256 - 32768) * scale / 32768);
        }
        if (good && WriteBytes(target, out.get(), 2ULL * piece) != nullptr) good = false;
        done += piece;
    }
    if (CloseFile(target) != nullptr) good = false;
    return good;
}

// One "sk" or "ssk" block. Returns false when a copy fails.
bool ReadSampleBlock(FILE* file, uint32_t track, const char16_t* extension, int32_t flagsWord, bool copy) {
    const int32_t count = ReadInt32(file);
    if (count < 1) return true;
    if ((flagsWord & kEightBitAudio) != 0) return CopyEightBit(file, track, extension);
    if (!copy) return true;
    return CopyInto(file, track, extension, count);
}

}  // namespace

int32_t ReadEmbeddedWaveBlock(FILE* file, uint32_t track, bool copy) {
    const int32_t count = ReadInt32(file);
    if (count < 1 || !copy) return 1;
    return CopyInto(file, track, u"fw", count) ? 1 : 0;
}

int32_t ReadEmbeddedSampleBlocks(FILE* file, uint32_t track, int32_t flagsWord, bool copySk) {
    if ((flagsWord & kSingleBlockAudio) == 0) {
        if (!ReadSampleBlock(file, track, u"sk", flagsWord, copySk)) return 0;
    }
    return ReadSampleBlock(file, track, u"ssk", flagsWord, true) ? 1 : 0;
}
