// File fingerprints: short and missing files give 0, the rest after the last whole 16-byte group is
// ignored, and a large file (read in several pieces) gives the sum a plain reference computes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system_string.h"
#include "storage/file_word_checksum.h"
#include "record_file_fixture.h"

namespace {

uint32_t ChecksumOf(const std::vector<uint8_t>& bytes) {
    const std::string path = RecordFilePath("checksum.bin");
    {
        // The inner scope closes the stream, so all bytes are in the file before it is read.
        // Truncating keeps a longer file from an earlier call from leaving its tail behind.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return FileWordChecksum(Utf8ToWide(path).c_str());
}

uint32_t ReferenceChecksum(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    // Adding 16 on the left avoids subtracting from an unsigned size, which would wrap for fewer
    // than 16 bytes.
    for (size_t group = 0; group + 16 <= bytes.size(); group += 16) {
        uint32_t words[4] = {};
        for (int w = 0; w < 4; ++w) {
            // Builds each word with its lowest byte first, whatever the host's byte order: 1, 0,
            // 0, 0 gives 1.
            for (int b = 0; b < 4; ++b) words[w] |= uint32_t{bytes[group + 4 * w + b]} << (8 * b);
        }
        // The sum wraps modulo 2^32, and the tested function must wrap the same way.
        sum += words[0] + 3 * words[1] + 5 * words[2] + 7 * words[3];
    }
    return sum;
}

}  // namespace

TEST(FileWordChecksum, FilesUnder16BytesAndMissingFilesGiveZero) {
    // 15 is the largest size without a whole group.
    for (size_t size : {size_t{0}, size_t{1}, size_t{15}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        EXPECT_EQ(ChecksumOf(std::vector<uint8_t>(size, 0xAB)), 0u) << "a file under 16 bytes must give 0";
    }
    EXPECT_EQ(FileWordChecksum(u"/nonexistent/skin.png"), 0u) << "a file that does not open must give 0";
}

TEST(FileWordChecksum, WeighsEachWordOfWholeGroupsAndIgnoresTheRest) {
    std::vector<uint8_t> group = ByteBuilder().I32(1).I32(2).I32(3).I32(4).bytes;
    EXPECT_EQ(ChecksumOf(group), 1u + 6u + 15u + 28u) << "the words of a group were weighted wrongly";
    std::vector<uint8_t> withRest = group;
    withRest.insert(withRest.end(), {9, 9, 9, 9, 9});
    EXPECT_EQ(ChecksumOf(withRest), ChecksumOf(group)) << "bytes after the last whole group changed the sum";
    // Swapping the first two words gives 2 + 3 + 15 + 28 = 48 instead of 50.
    std::vector<uint8_t> swapped = ByteBuilder().I32(2).I32(1).I32(3).I32(4).bytes;
    EXPECT_NE(ChecksumOf(swapped), ChecksumOf(group)) << "words that trade places were not told apart";
}

TEST(FileWordChecksum, LargeFilesMatchThePlainSum) {
    // 200003 bytes are 12500 whole groups and 3 bytes that must be ignored.
    std::vector<uint8_t> bytes(200003);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        // The fixed start value gives the same bytes on every run. The top byte is used because
        // the low byte of such a sequence repeats after 256 steps.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    EXPECT_EQ(ChecksumOf(bytes), ReferenceChecksum(bytes)) << "a file read in pieces gave another sum";
}
