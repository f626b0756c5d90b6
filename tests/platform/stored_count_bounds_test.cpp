// The bound on stored counts: a count fits only when its elements, at their least size, can lie in the
// bytes left after the reading position, for files with a small buffer, a large one and none, so every
// reader that asks refuses a count past the end of the file before it allocates or loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/file_layer.h"
#include "platform/system_string.h"
#include "support/test_files.h"

TEST(StoredCountBounds, ACountFitsOnlyWhenItsElementsLieInTheRestOfTheFile) {
    const std::string folder = FreshTestFolder("stored-counts");
    WriteRawFile(folder + "/hundred.bin", std::vector<uint8_t>(100, 0x5A));
    const std::u16string path = Utf8ToWide(folder + "/hundred.bin");

    struct Row { const char* name; uint64_t count; uint64_t leastBytes; bool fits; };
    // 10 bytes are read first, so 90 remain.
    const Row kRows[] = {
        {"exactly the rest", 45, 2, true},
        {"one element past the end", 46, 2, false},
        {"one byte elements up to the end", 90, 1, true},
        {"a count near 2^31", 0x7FFFFFF0u, 1, false},
        {"a count whose byte size overflows 64 bits", UINT64_MAX / 2, 8, false},
        {"no elements", 0, 64, true},
    };
    for (uint32_t bufferSize : {0u, 16u, 4096u}) {
        SCOPED_TRACE("buffer of " + std::to_string(bufferSize) + " bytes");
        FILE* file = OpenFile(path.c_str(), kFileModeRead, false, bufferSize);
        ASSERT_NE(file, nullptr);
        uint8_t head[10] = {};
        ASSERT_EQ(ReadBytes(file, head, sizeof(head)), 0u);
        EXPECT_EQ(RemainingFileBytes(file), 90) << "the bytes left after reading 10 of 100 were miscounted";
        for (const Row& row : kRows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(StoredCountFits(file, row.count, row.leastBytes), row.fits)
                << "a stored count was judged wrongly against the rest of the file";
        }
        // Asking moves nothing: the next read still gets byte 10.
        uint8_t next[2] = {};
        EXPECT_EQ(ReadBytes(file, next, sizeof(next)), 0u) << "asking about a count moved the reading position";
        EXPECT_EQ(RemainingFileBytes(file), 88);
        CloseFile(file);
    }
}
