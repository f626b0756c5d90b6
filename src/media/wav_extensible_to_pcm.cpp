// The extensible-to-plain wave header rewrite (see wav_extensible_to_pcm.h): the source's header is
// read chunk by chunk, the decoders' header is written with its values, the rest is copied and the RIFF
// size patched. Relies on the file layer and media/decoded_wave_header.h. No state; the calling thread.
#include "media/wav_extensible_to_pcm.h"

#include <cstdio>
#include <cstring>

#include "media/decoded_wave_header.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"

namespace {

// KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00AA00389B71, as four little-endian u32 values.
constexpr uint32_t kPcmSubFormat[4] = {0x00000001u, 0x00100000u, 0xAA000080u, 0x719B3800u};

bool ReadU32(FILE* file, uint32_t* value) {
    uint8_t bytes[4];
    if (ReadBytes(file, bytes, 4) != 0) return false;
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool WriteU32(FILE* file, uint32_t value) {
    uint8_t bytes[4];
    PutUInt32LE(bytes, value);
    return WriteBytes(file, bytes, 4) == nullptr;
}

// Reads chunk ids, skipping each chunk's size in bytes (no pad byte), until id is met. False when the
// file ends first.
bool FindChunk(FILE* file, const char* id) {
    char read[4];
    while (ReadBytes(file, read, 4) == 0) {
        if (std::memcmp(read, id, 4) == 0) return true;
        uint32_t size = 0;
        if (!ReadU32(file, &size)) return false;
        const int64_t position = TellFile(file);
        if (position < 0 || SeekFile(file, position + size) != nullptr) return false;
    }
    return false;
}

// The rewrite between the opened files; 0 or a conversion code. The header is the decoders' layout
// with the source's byte rate and block align kept as they are.
int32_t Rewrite(FILE* source, FILE* target) {
    char id[4];
    uint32_t dropped = 0;
    if (ReadBytes(source, id, 4) != 0 || std::memcmp(id, "RIFF", 4) != 0 || !ReadU32(source, &dropped))
        return kExtensibleNoRiff;
    if (ReadBytes(source, id, 4) != 0 || std::memcmp(id, "WAVE", 4) != 0) return kExtensibleNoWave;

    // After the "fmt " id: chunk size, format tag, channels, rate, byte rate, block align, bits and the
    // extension size.
    if (!FindChunk(source, "fmt ")) return kExtensibleNoWave;
    uint8_t format[4 + 2 + 2 + 4 + 4 + 2 + 2 + 2];
    if (ReadBytes(source, format, sizeof(format)) != 0) return kExtensibleNoWave;
    const uint16_t extensionSize = static_cast<uint16_t>(format[20] | format[21] << 8);
    if (extensionSize != 22) return kExtensibleBadExtension;
    uint8_t validBitsAndMask[6];
    if (ReadBytes(source, validBitsAndMask, 6) != 0) return kExtensibleNotPcm;
    for (uint32_t expected : kPcmSubFormat) {
        uint32_t part = 0;
        if (!ReadU32(source, &part) || part != expected) return kExtensibleNotPcm;
    }
    if (!FindChunk(source, "data")) return kExtensibleNoWave;

    uint8_t header[kDecodedWaveHeaderBytes];
    BuildDecodedWaveHeader(header, static_cast<uint16_t>(format[6] | format[7] << 8),
                           static_cast<uint32_t>(format[8] | format[9] << 8 | format[10] << 16) |
                               static_cast<uint32_t>(format[11]) << 24,
                           static_cast<uint16_t>(format[18] | format[19] << 8), 0);
    std::memcpy(header + 28, format + 12, 6);  // byte rate and block align, as the source has them
    // The header up to the "data" id; the source's data size field and all after it follow.
    if (WriteBytes(target, header, kDecodedWaveHeaderBytes - 4) != nullptr) return kExtensibleNoRiff;
    const int64_t length = GetFileLength(source);
    const int64_t position = TellFile(source);
    if (length < 0 || position < 0) return kExtensibleNoWave;
    if (CopyFileBytes(target, source, length - position, kExtensibleCopyBlockBytes) != 1) return kExtensibleNoRiff;
    const int64_t targetLength = TellFile(target);
    if (targetLength < 8 || SeekFile(target, 4) != nullptr ||
        !WriteU32(target, static_cast<uint32_t>(targetLength - 8)))
        return kExtensibleNoRiff;
    return 0;
}

}  // namespace

int32_t WavExtensibleToPcm(const char16_t* sourcePath, const char16_t* targetPath) {
    FILE* target = OpenFile(targetPath, kFileModeWrite, true, 0);
    if (target == nullptr) return kExtensibleNoRiff;
    FILE* source = OpenFile(sourcePath, kFileModeRead, true, 0);
    if (source == nullptr) {
        CloseFile(target);
        DeleteFileChecked(targetPath);
        return kExtensibleNoRiff;
    }
    int32_t result = Rewrite(source, target);
    CloseFile(source);
    if (CloseFile(target) != nullptr && result == 0) result = kExtensibleNoRiff;
    if (result != 0) {
        DeleteFileChecked(targetPath);
        return result;
    }
    DeleteFileChecked(sourcePath);
    return 0;
}
