// File streams: the stdio mode chosen by the open flags, the delete flag, seeks of buffered and
// unbuffered files (origin 2 after growth, origin 1 offset 0, unknown origins), and the read-ahead /
// write-back buffer at its edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "media/media_test_files.h"
#include "platform/mm_file.h"

namespace {

// The step of 7 is odd, so the values repeat after 256 bytes and not sooner. Data shifted by a
// smaller distance therefore compares as different.
std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

}  // namespace

// Each row opens one file that exists and one that does not, with the same flags. The first shows
// the mode and whether the content survives, the second whether the flags may make a new file.
TEST(FileStreamOpen, FlagsChooseTheStdioMode) {
    struct Row { const char* name; uint32_t flags; const char* mode; bool opensMissingFile; };
    // With create, the write flag decides over readwrite: all three together give "wb", while
    // create with readwrite gives "wb+". Without create, write and readwrite both give "rb+".
    const Row kRows[] = {
        {"no flags", 0, "rb", false},
        {"write", MMIO_WRITE, "rb+", false},
        {"readwrite", MMIO_READWRITE, "rb+", false},
        {"write and readwrite", MMIO_WRITE | MMIO_READWRITE, "rb+", false},
        {"create", MMIO_CREATE, "wb", true},
        {"create readwrite", MMIO_CREATE | MMIO_READWRITE, "wb+", true},
        {"create write", MMIO_CREATE | MMIO_WRITE, "wb", true},
        {"create write readwrite", MMIO_CREATE | MMIO_WRITE | MMIO_READWRITE, "wb", true},
        {"ignored bits", 0x4 | 0x100 | MMIO_ALLOCBUF, "rb", false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The file is made anew for each row, because the create rows leave it empty.
        const std::string existing = MediaTestPath("existing.bin");
        WriteWholeFile(existing, Counting(100));
        CMmFile file;
        ASSERT_EQ(file.Open(existing.c_str(), row.flags, nullptr, 0), 1) << "an existing file did not open";
        EXPECT_STREQ(file.ModeText(), row.mode) << "the open flags chose the wrong stdio mode";
        // Closed before the content is looked at, and before the path is used again by the next
        // row.
        file.Close();
        if ((row.flags & MMIO_CREATE) != 0) {
            EXPECT_TRUE(ReadWholeFile(existing).empty()) << "creating over an existing file did not truncate it";
        }
        // MediaTestPath removes the file here, which matters after a create row: that row leaves a
        // missing.bin behind, and the next one needs it gone.
        const std::string missing = MediaTestPath("missing.bin");
        CMmFile other;
        EXPECT_EQ(other.Open(missing.c_str(), row.flags, nullptr, 0) == 1, row.opensMissingFile)
            << "a missing file was opened or refused wrongly";
        other.Close();
    }
}

// A delete open returns 1 for success although the file is gone afterwards, so here 1 does not
// mean that there is a stream to read. An empty path gives 0.
TEST(FileStreamOpen, DeleteFlagRemovesInsteadOfOpening) {
    const std::string path = MediaTestPath("doomed.bin");
    WriteWholeFile(path, Counting(10));
    CMmFile file;
    EXPECT_EQ(file.Open(path.c_str(), MMIO_DELETE, nullptr, 0), 1) << "a delete open reported failure";
    EXPECT_FALSE(FileIsThere(path)) << "the delete flag left the file in place";
    CMmFile empty;
    EXPECT_EQ(empty.Open("", MMIO_DELETE, nullptr, 0), 0) << "a delete with an empty path succeeded";
}

// Both kinds of file go through the same seeks and must agree, except for the unknown origin at
// the end. The steps build on each other, as each relative seek starts from the position the one
// before it left.
TEST(FileStreamSeek, OriginsForBufferedAndUnbufferedFiles) {
    struct Row { const char* name; uint32_t flags; };
    const Row kRows[] = {{"unbuffered", MMIO_READWRITE}, {"buffered", MMIO_READWRITE | MMIO_ALLOCBUF}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string path = MediaTestPath("seek.bin");
        WriteWholeFile(path, Counting(1000));
        CMmFile file;
        ASSERT_EQ(file.Open(path.c_str(), row.flags, nullptr, 0), 1);
        EXPECT_EQ(file.Seek(300, SEEK_SET), 300) << "a seek from the start went wrong";
        EXPECT_EQ(file.Seek(0, SEEK_CUR), 300) << "origin 1 with offset 0 moved the position";
        EXPECT_EQ(file.Seek(-100, SEEK_CUR), 200) << "a seek back from the current position went wrong";
        // The offset is subtracted from the length, 1000 - 10 = 990. The stdio fseek would add it
        // and land at 1010.
        EXPECT_EQ(file.Seek(10, SEEK_END), 990) << "origin 2 must count back from the length";
        // Growing the file does not change the length that origin 2 measures from.
        ASSERT_EQ(file.Seek(1000, SEEK_SET), 1000);
        // 500 bytes written at position 1000 make the file 1500 bytes long, which the size check
        // after closing confirms.
        const std::vector<uint8_t> more = Counting(500);
        EXPECT_EQ(file.Write(more.data(), 500), 500) << "writing past the end failed";
        // The flush comes before the next seek so that the growth is in the file itself, and not
        // just in the buffer, when origin 2 is measured.
        EXPECT_EQ(file.Flush(0), 0) << "the flush after growing failed";
        EXPECT_EQ(file.Seek(0, SEEK_END), 1000) << "origin 2 after growth must use the length at open";
        // 7 is none of the three stdio origins.
        const int64_t unknown = file.Seek(50, 7);
        EXPECT_EQ(unknown, (row.flags & MMIO_ALLOCBUF) != 0 ? -1 : 0)
            << "an unknown origin must fail a buffered file and go to 0 unbuffered";
        EXPECT_EQ(file.Close(), 0) << "closing failed";
        EXPECT_EQ(ReadWholeFile(path).size(), 1500u) << "the grown file has the wrong length";
    }
}

// The file is longer than the default buffer of 8192 bytes, so its end lies beyond what one fill
// from the start can hold.
TEST(FileStreamBuffer, ReadAcrossTheEndReturnsWhatIsThere) {
    const std::string path = MediaTestPath("short.bin");
    const std::vector<uint8_t> content = Counting(10000);
    WriteWholeFile(path, content);
    CMmFile file;
    ASSERT_EQ(file.Open(path.c_str(), MMIO_ALLOCBUF, nullptr, 0), 1);
    EXPECT_EQ(file.BufferSize(), 8192u) << "a buffer without a size must hold 8192 bytes";
    // From 9000 there are 1000 bytes left, a quarter of what the next read asks for.
    ASSERT_EQ(file.Seek(9000, SEEK_SET), 9000);
    // The filler shows how far the read wrote. Byte 1000 of the file's pattern would be 0x5B, so
    // an 0xEE found there is the filler untouched.
    std::vector<uint8_t> got(4000, 0xEE);
    EXPECT_EQ(file.Read(got.data(), 4000), 1000) << "a read across the end must return the bytes that were there";
    EXPECT_EQ(std::memcmp(got.data(), content.data() + 9000, 1000), 0) << "the bytes read are not the file's";
    EXPECT_EQ(got[1000], 0xEE) << "a short read wrote past the bytes it returned";
    EXPECT_EQ(file.Read(got.data(), 10), 0) << "a read at the end must return 0";
    // A read that spans several refills of a small buffer.
    CMmFile small;
    // The read asks for a hundred times the buffer's 100 bytes, so pieces from many fills have to
    // join without a gap or a repeat.
    ASSERT_EQ(small.Open(path.c_str(), MMIO_ALLOCBUF, nullptr, 100), 1);
    std::vector<uint8_t> all(10000);
    EXPECT_EQ(small.Read(all.data(), 10000), 10000) << "a read over many buffer fills came short";
    EXPECT_EQ(all, content) << "a read over many buffer fills returned wrong bytes";
}

// The file is looked at through a second stream while it is still open, which shows just the bytes
// that have left the buffer. The buffer holds 64 bytes, and the writes of 40 and 24 fill it
// exactly.
TEST(FileStreamBuffer, WriteFillingTheBufferGoesToTheFileAtOnce) {
    const std::string path = MediaTestPath("fill.bin");
    CMmFile file;
    ASSERT_EQ(file.Open(path.c_str(), MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF, nullptr, 64), 1);
    const std::vector<uint8_t> bytes = Counting(64);
    EXPECT_EQ(file.Write(bytes.data(), 40), 40);
    EXPECT_TRUE(ReadWholeFile(path).empty()) << "a write smaller than the buffer reached the file too early";
    EXPECT_EQ(file.Write(bytes.data() + 40, 24), 24);
    EXPECT_EQ(ReadWholeFile(path), bytes) << "a write ending exactly at the buffer's end was not written back";
    // After the write-back these 5 bytes start a new buffer load, so the file stays at 64 until
    // the flush brings it to 69.
    EXPECT_EQ(file.Write(bytes.data(), 5), 5);
    EXPECT_EQ(ReadWholeFile(path).size(), 64u) << "the next small write reached the file before a flush";
    EXPECT_EQ(file.Flush(0), 0);
    EXPECT_EQ(ReadWholeFile(path).size(), 69u) << "a flush did not write the buffered bytes";
    EXPECT_EQ(file.Close(), 0);
}

// The target lies outside both the buffered bytes and the file. The seek must give up the old
// buffer content, and the write must land at 200 and not after the 10 bytes read.
TEST(FileStreamBuffer, SeekPastTheEndThenWriteLandsAtTheTarget) {
    const std::string path = MediaTestPath("gap.bin");
    WriteWholeFile(path, Counting(100));
    CMmFile file;
    ASSERT_EQ(file.Open(path.c_str(), MMIO_READWRITE | MMIO_ALLOCBUF, nullptr, 0), 1);
    // This read fills the buffer from the start of the file, so the seek that follows has
    // something to drop.
    uint8_t first[10];
    ASSERT_EQ(file.Read(first, 10), 10);
    EXPECT_EQ(file.Seek(200, SEEK_SET), 200) << "a seek beyond the end failed";
    // The two pointers being equal means that no byte is left to read.
    EXPECT_EQ(file.BufferNext(), file.BufferEndOfRead()) << "a seek beyond the end left bytes to read";
    const uint8_t tail[4] = {1, 2, 3, 4};
    EXPECT_EQ(file.Write(tail, 4), 4);
    EXPECT_EQ(file.Close(), 0);
    const std::vector<uint8_t> written = ReadWholeFile(path);
    // The target 200 plus 4 bytes gives 204. The gap between 100 and 200 counts in the length, but
    // its content is not checked.
    ASSERT_EQ(written.size(), 204u) << "the write after the seek did not land at the target";
    EXPECT_EQ(std::memcmp(written.data() + 200, tail, 4), 0) << "the bytes at the target are wrong";
}

// The written bytes may still be in the buffer when they are read back, so the read must not fetch
// the old ones from the file.
TEST(FileStreamBuffer, ReadAfterWriteSeesTheWrittenBytes) {
    const std::string path = MediaTestPath("mixed.bin");
    WriteWholeFile(path, Counting(20000));
    CMmFile file;
    ASSERT_EQ(file.Open(path.c_str(), MMIO_READWRITE | MMIO_ALLOCBUF, nullptr, 0), 1);
    ASSERT_EQ(file.Seek(100, SEEK_SET), 100);
    const uint8_t marks[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(file.Write(marks, 3), 3);
    // The write left the position at 103, so the read has to go back to 100 first.
    ASSERT_EQ(file.Seek(100, SEEK_SET), 100);
    uint8_t back[3] = {};
    EXPECT_EQ(file.Read(back, 3), 3);
    EXPECT_EQ(std::memcmp(back, marks, 3), 0) << "bytes just written were not read back";
    EXPECT_EQ(file.Close(), 0);
    const std::vector<uint8_t> written = ReadWholeFile(path);
    // Bytes 100 to 102 are replaced in place, so the length has to stay as it was.
    EXPECT_EQ(written.size(), 20000u) << "an update changed the file's length";
    EXPECT_EQ(std::memcmp(written.data() + 100, marks, 3), 0) << "the update did not reach the file";
}
