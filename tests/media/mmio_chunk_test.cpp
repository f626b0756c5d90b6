// The multimedia file layer: golden bytes of a RIFF with an odd chunk and a LIST, pad bytes skipped
// when searching, descend onto a LIST and for an absent id, a size that would wrap, and the buffer
// info records (mmioSetInfo at and past the buffer's end, unbuffered info, filled buffers).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "media/media_test_files.h"
#include "platform/mmio.h"

namespace {

// Identifiers are four characters long, which is why "odd " carries a blank both here and in the
// sample bytes.
constexpr uint32_t kTest = MakeFourCC('T', 'E', 'S', 'T');
constexpr uint32_t kOdd = MakeFourCC('o', 'd', 'd', ' ');
constexpr uint32_t kEven = MakeFourCC('e', 'v', 'e', 'n');

// RIFF "TEST" holding "odd " (3 bytes + pad), LIST "info" holding "even" (2 bytes), then "even" again.
std::vector<uint8_t> SampleRiff() {
    // The headers stand at 0 (RIFF), 12 (odd), 24 (LIST), 36 (inner even) and 46 (second even),
    // and 56 bytes are written in all. The positions expected by the descend test come from this
    // layout, so a change here moves them.
    std::vector<uint8_t> bytes;
    AppendText(&bytes, "RIFF");
    // The form takes 4 bytes, the odd chunk 8 + 3 + 1 = 12, the LIST 8 + 14 = 22 and the last
    // chunk 8 + 2 = 10. The sum of 48 is the whole length less the 8 header bytes.
    AppendU32(&bytes, 4 + 12 + 22 + 10);
    AppendText(&bytes, "TEST");
    AppendText(&bytes, "odd ");
    AppendU32(&bytes, 3);
    AppendText(&bytes, "abc");
    bytes.push_back(0);
    AppendText(&bytes, "LIST");
    // 4 bytes of list type and the 10 bytes of the inner chunk.
    AppendU32(&bytes, 14);
    AppendText(&bytes, "info");
    AppendText(&bytes, "even");
    AppendU32(&bytes, 2);
    AppendText(&bytes, "xy");
    AppendText(&bytes, "even");
    AppendU32(&bytes, 2);
    AppendText(&bytes, "zw");
    return bytes;
}

}  // namespace

// Chunks are ascended from the inside out, the RIFF last, because the size of an outer chunk
// covers everything written within it. The result must equal the bytes built by hand in
// SampleRiff.
TEST(MmioChunks, WritingARiffPadsOddChunksAndFixesSizes) {
    const std::string path = MediaTestPath("written.riff");
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr) << "a new file could not be created";
    MmioChunkInfo riff{};
    riff.formType = kTest;
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), 0u);
    // The size is left at 0 here, so the true one becomes known when the chunk is ascended.
    MmioChunkInfo odd{};
    odd.id = kOdd;
    ASSERT_EQ(mmioCreateChunk(file, &odd, 0), 0u);
    ASSERT_EQ(mmioWrite(file, "abc", 3), 3);
    ASSERT_EQ(mmioAscend(file, &odd, 0), 0u);
    EXPECT_EQ(odd.size, 3u) << "the stored size of an odd chunk must stay odd";
    MmioChunkInfo list{};
    list.formType = MakeFourCC('i', 'n', 'f', 'o');
    ASSERT_EQ(mmioCreateChunk(file, &list, MMIO_CREATELIST), 0u);
    MmioChunkInfo even{};
    even.id = kEven;
    // The size is announced in advance and matches the two bytes written, so the ascend has
    // nothing to correct.
    even.size = 2;
    ASSERT_EQ(mmioCreateChunk(file, &even, 0), 0u);
    ASSERT_EQ(mmioWrite(file, "xy", 2), 2);
    ASSERT_EQ(mmioAscend(file, &even, 0), 0u);
    EXPECT_EQ(even.flags, MMIO_DIRTY) << "a chunk whose size was already right must not be rewritten";
    ASSERT_EQ(mmioAscend(file, &list, 0), 0u);
    MmioChunkInfo again{};
    again.id = kEven;
    ASSERT_EQ(mmioCreateChunk(file, &again, 0), 0u);
    ASSERT_EQ(mmioWrite(file, "zw", 2), 2);
    ASSERT_EQ(mmioAscend(file, &again, 0), 0u);
    ASSERT_EQ(mmioAscend(file, &riff, 0), 0u);
    // The file is buffered, so it is closed before its bytes are compared.
    EXPECT_EQ(mmioClose(file), 0u);
    EXPECT_EQ(ReadWholeFile(path), SampleRiff()) << "the written RIFF differs from the expected bytes";
}

// Walks the sample chunk by chunk and checks the position after each step, then searches it by id.
// Seeking by 0 from the current position is used to ask where the file stands.
TEST(MmioChunks, DescendFindsChunksPastPadBytesAndForms) {
    const std::string path = MediaTestPath("read.riff");
    WriteWholeFile(path, SampleRiff());
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr);
    MmioChunkInfo riff{};
    riff.formType = kTest;
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), 0u) << "the RIFF form was not found";
    EXPECT_EQ(riff.dataOffset, 8u);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 12) << "descending into RIFF must stand after the form type";

    MmioChunkInfo chunk{};
    // Without a find flag the descend takes whichever chunk stands at the position, and fills in
    // its id.
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, 0), 0u);
    EXPECT_EQ(chunk.id, kOdd);
    // The chunk's header starts at 12 and is 8 bytes long, so the data starts at 20.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 20) << "an ordinary chunk must leave the file at its data";
    ASSERT_EQ(mmioAscend(file, &chunk, 0), 0u);
    // 20 + 3 data bytes + 1 pad byte = 24, where the LIST header begins.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 24) << "ascending must skip the pad byte after an odd size";

    ASSERT_EQ(mmioDescend(file, &chunk, &riff, 0), 0u) << "the next chunk, a LIST, was not returned";
    EXPECT_EQ(chunk.id, kFourCCList);
    EXPECT_EQ(chunk.formType, MakeFourCC('i', 'n', 'f', 'o'));
    // 24 + 8 header bytes + 4 for the type = 36. The file now stands inside the LIST, so the
    // search below has to seek back first.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 36) << "a LIST must leave the file after its form type";

    // Searching from the start of the RIFF's data for "even" skips the odd chunk and its pad byte.
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    MmioChunkInfo found{};
    found.id = kEven;
    ASSERT_EQ(mmioDescend(file, &found, &riff, MMIO_FINDCHUNK), 0u);
    // The search passes over the LIST as a whole, 24 + 8 + 14 = 46, so the "even" inside it is not
    // a match. The one at 46 has its data at 46 + 8 = 54.
    EXPECT_EQ(found.dataOffset, 54u) << "the search should find the top-level chunk after the LIST";

    MmioChunkInfo absent{};
    absent.id = MakeFourCC('n', 'o', 'n', 'e');
    // The search above left the file at the chunk it found, so this one needs the start position
    // again.
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    EXPECT_EQ(mmioDescend(file, &absent, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND)
        << "an absent chunk must give 265";
    mmioClose(file);
}

// The chunk's header stands at 12. In 32 bits 12 + 8 + 0xFFFFFFF8 comes to 12 again, so a search
// that trusted the sum would read the same header for ever.
TEST(MmioChunks, WrappingSizeEndsTheSearchInsteadOfLooping) {
    const std::string path = MediaTestPath("wrap.riff");
    std::vector<uint8_t> bytes;
    AppendText(&bytes, "RIFF");
    AppendU32(&bytes, 100);
    AppendText(&bytes, "TEST");
    AppendText(&bytes, "loop");
    AppendU32(&bytes, 0xFFFFFFF8u);  // 8 + size wraps back onto this header
    // The file ends at 60 bytes, well short of the 108 that the RIFF header claims.
    bytes.resize(60, 0);
    WriteWholeFile(path, bytes);
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    MmioChunkInfo chunk{};
    chunk.id = MakeFourCC('d', 'a', 't', 'a');
    // There is no parent record here, so no outer chunk gives the search an end.
    EXPECT_EQ(mmioDescend(file, &chunk, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND)
        << "a chunk size that wraps the offset must end the search";
    mmioClose(file);
}

// The end of the buffer is a valid place for the next pointer, since that is where it stands when
// the buffer is full. One byte further is refused. The second half looks at a file without a
// buffer.
TEST(MmioInfo, SetInfoAcceptsPointersUpToTheBufferEnd) {
    const std::string path = MediaTestPath("info.bin");
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr);
    MmioFileInfo info{};
    ASSERT_EQ(mmioGetInfo(file, &info), 0u);
    EXPECT_EQ(info.bufferSize, 8192u);
    EXPECT_EQ(info.bufferOffset, 0);
    EXPECT_NE(info.handleTag, 0u) << "an info record from an open file needs a handle tag";
    struct Row { const char* name; uint64_t nextOffset; uint32_t result; };
    const Row kRows[] = {{"at the end", 8192, 0}, {"one past the end", 8193, MMSYSERR_INVALPARAM}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Each row changes a copy, so the pointer set by one row does not carry over to the next.
        MmioFileInfo changed = info;
        changed.next = info.bufferStart + row.nextOffset;
        EXPECT_EQ(mmioSetInfo(file, &changed), row.result) << "mmioSetInfo judged the pointer wrongly";
    }
    mmioClose(file);

    const std::string plainPath = MediaTestPath("plain.bin");
    WriteWholeFile(plainPath, {1, 2, 3});
    HMMIO plain = mmioOpen(ToUtf16(plainPath).c_str(), nullptr, 0);
    ASSERT_NE(plain, nullptr);
    // The same calls on a file opened without MMIO_ALLOCBUF: the record can be fetched, but it
    // reports no buffer.
    MmioFileInfo plainInfo{};
    mmioGetInfo(plain, &plainInfo);
    EXPECT_EQ(plainInfo.bufferSize, 0u) << "an unbuffered file must report buffer size 0";
    EXPECT_EQ(plainInfo.bufferOffset, -1) << "an unbuffered file must report buffer offset -1";
    EXPECT_EQ(mmioAdvance(plain, &plainInfo, MMIO_READ), MMIOERR_UNBUFFERED) << "advance must refuse an unbuffered file";
    mmioClose(plain);
}

// The caller writes into the file's own buffer through the info record and then hands the record
// back. The file learns of the moved pointer from mmioSetInfo.
TEST(MmioInfo, FilledBufferReachesTheFileThroughSetInfo) {
    const std::string path = MediaTestPath("direct.bin");
    HMMIO file = mmioOpen(ToUtf16(path).c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE | MMIO_ALLOCBUF);
    ASSERT_NE(file, nullptr);
    // These four bytes move the buffer's next pointer, so the letters placed directly must follow
    // them and not overwrite them.
    ASSERT_EQ(mmioWrite(file, "head", 4), 4);
    MmioFileInfo info{};
    mmioGetInfo(file, &info);
    // Six bytes fit easily in the buffer. A longer direct write would have to stop at the buffer's
    // end.
    for (int i = 0; i < 6; ++i) *info.next++ = static_cast<uint8_t>('a' + i);
    // Marks the buffer as holding bytes that still have to be written to the file.
    info.flags |= MMIO_DIRTY;
    ASSERT_EQ(mmioSetInfo(file, &info), 0u);
    // 4 bytes written by mmioWrite and 6 placed directly.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 10) << "the adopted pointer did not move the position";
    mmioClose(file);
    const std::vector<uint8_t> expected = {'h', 'e', 'a', 'd', 'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(ReadWholeFile(path), expected) << "bytes placed in the buffer did not reach the file";
}
