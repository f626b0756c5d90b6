// File fingerprints (see file_word_checksum.h): the file is read unbuffered in pieces of whole 16-byte
// groups, so the fingerprint of a large skin image costs a few reads and no buffer slot.
#include "storage/file_word_checksum.h"

#include <algorithm>
#include <vector>

#include "platform/file_layer.h"

namespace {

constexpr uint64_t kGroupBytes = 16;
constexpr uint64_t kPieceBytes = 4096 * kGroupBytes;

uint32_t WordAt(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

}  // namespace

uint32_t FileWordChecksum(const char16_t* path) {
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return 0;
    const int64_t length = GetFileLength(file);
    uint64_t remaining = length > 0 ? static_cast<uint64_t>(length) / kGroupBytes * kGroupBytes : 0;
    std::vector<uint8_t> piece(std::min(remaining, kPieceBytes));
    uint32_t sum = 0;
    while (remaining > 0) {
        const uint64_t size = std::min(remaining, kPieceBytes);
        // A file that shrank while it was read gives the sum of the groups that were there.
        if (ReadBytes(file, piece.data(), size) != 0) break;
        for (uint64_t at = 0; at < size; at += kGroupBytes) {
            const uint8_t* group = piece.data() + at;
            sum += WordAt(group) + 3 * WordAt(group + 4) + 5 * WordAt(group + 8) + 7 * WordAt(group + 12);
        }
        remaining -= size;
    }
    CloseFile(file);
    return sum;
}
