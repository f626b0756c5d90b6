// Which WAVE files can be fepped, and the names of the 16-bit copies made of the others: a tag other
// than PCM, float or extensible and 17 channels are refused, 16 channels are accepted, and a copy never
// takes a name that is already there (n counts up from 0; with all 256 names taken none is given).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/fepping/wave_checks.h"
#include "engine/fepping/wave_copy.h"
#include "platform/folders.h"
#include "platform/system_string.h"

namespace {

// Appends the low 16 bits of v, low byte first, as WAVE header fields are stored; the casts drop
// anything higher. 44100 (0xAC44) becomes 44 AC.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Writes a silent WAVE file of frames sample frames with the given tag, channels and width.
std::u16string WriteWave(const std::string& name, uint16_t tag, uint16_t channels, uint16_t bits, uint32_t frames) {
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    const uint32_t align = channels * bits / 8;
    // No pad byte follows the samples, so a new shape needs an even byte count here: 64 frames of
    // 24-bit mono give 192.
    const uint32_t data = frames * align;
    std::vector<uint8_t> bytes;
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    // The RIFF size counts what follows it: WAVE (4), the fmt chunk with its header (8 + 16), the
    // data chunk's header (8) and the samples. With RIFF and the size itself the header is 44
    // bytes, which the cut-file test below relies on.
    Put32(bytes, 4 + 8 + 16 + 8 + data);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    Put32(bytes, 16);
    Put16(bytes, tag);
    Put16(bytes, channels);
    Put32(bytes, 44100);
    Put32(bytes, 44100 * align);
    Put16(bytes, static_cast<uint16_t>(align));
    Put16(bytes, bits);
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    Put32(bytes, data);
    bytes.resize(bytes.size() + data, 0);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Utf8ToWide(path);
}

// Gives the path a copy numbered n should have, without creating it. The folder comes from
// GetFepWavesPath, so the expectations hold wherever that places it.
std::string CopyName(const std::string& title, int n) {
    char16_t path[2048];
    GetFepWavesPath(path, Utf8ToWide(title + "." + std::to_string(n) + ".wav").c_str());
    return WideToUtf8(path);
}

}  // namespace

TEST(FeppableWaves, RefusesForeignTagsAndTooManyChannels) {
    struct Row { const char* name; uint16_t tag; uint16_t channels; uint16_t bits; bool accepted; };
    // The first two rows differ only in channel count, so the second can fail only on the limit
    // between 16 and 17.
    const Row kRows[] = {
        {"16 channels", 1, 16, 16, true},
        {"17 channels", 1, 17, 16, false},
        {"float", 3, 2, 32, true},
        {"foreign tag", 2, 1, 16, false},
        {"24-bit", 1, 1, 24, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::u16string path = WriteWave(std::string(row.name) + ".wav", row.tag, row.channels, row.bits, 64);
        EXPECT_EQ(DLCheckWaveFile(path.c_str(), false), row.accepted) << "the file was judged wrongly";
    }
    EXPECT_FALSE(DLCheckWaveFile(u"/nonexistent/absent.wav", false)) << "a missing file was accepted";
    const std::u16string second = WriteWave("second.wav", 1, 1, 16, 44100);
    EXPECT_NEAR(DLWaveFileDuration(second.c_str()), 1.0f, 1e-6f) << "a one-second file has the wrong duration";
}

TEST(SixteenBitCopies, TakeTheFirstFreeNumberAndNeverOverwrite) {
    const std::u16string source = WriteWave("song.wav", 1, 2, 24, 4410);
    char16_t folder[2048];
    GetFepWavesPath(folder, nullptr);
    std::filesystem::create_directories(WideToUtf8(folder));
    // Copies left by an earlier run would push the numbering up, so both expected names are freed
    // first; removing an absent file is no error.
    std::filesystem::remove(CopyName("song", 0));
    std::filesystem::remove(CopyName("song", 1));
    DLWaveReader reader = {};
    ASSERT_EQ(DLWaveReaderOpen(&reader, source.c_str(), 0), 0);
    const std::u16string first = DLWriteSixteenBitCopy(&reader, source.c_str());
    EXPECT_EQ(WideToUtf8(first.c_str()), CopyName("song", 0)) << "the first copy is not <name>.0.wav";
    // The first copy is still on disk and the same reader is still open, so this call must both
    // skip number 0 and read the source a second time.
    const std::u16string second = DLWriteSixteenBitCopy(&reader, source.c_str());
    EXPECT_EQ(WideToUtf8(second.c_str()), CopyName("song", 1)) << "a second copy did not take <name>.1.wav";
    DLWaveReaderClose(&reader);

    // With every name from 0 to 255 taken, no name is given: a copy must never overwrite another.
    for (int n = 0; n <= kMaxWaveCopyNumber; ++n) std::ofstream(CopyName("full", n)) << "taken";
    EXPECT_TRUE(DLFreeWaveCopyPath(u"/any/full.wav").empty()) << "a copy name that exists was handed out";
    // The highest number is the one a wrong upper bound would hit; its text shows that the search
    // left the file's content alone.
    std::ifstream last(CopyName("full", 255));
    std::string text;
    last >> text;
    EXPECT_EQ(text, "taken") << "the copy at number 255 was touched";
}

TEST(FeppableWaves, AFileCutShortIsToldFromOneThatEndsWhereItsHeaderSays) {
    const std::u16string whole = WriteWave("whole.wav", 1, 2, 16, 4410);
    const std::string wholePath = WideToUtf8(whole.c_str());
    // Writes the first keepBytes bytes of the whole file under a new name. A dataSizeField of 0 or
    // more replaces the data chunk's size, bytes 40 to 43, low byte first, and then keepBytes must
    // be at least 44; -1 leaves the field alone. The parameter is 64 bits wide so that 0xFFFFFFFF
    // stays distinct from -1.
    const auto variant = [&](const std::string& name, size_t keepBytes, int64_t dataSizeField) {
        std::ifstream in(wholePath, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(keepBytes);
        if (dataSizeField >= 0) {
            const auto field = static_cast<uint64_t>(dataSizeField);
            for (int i = 0; i < 4; ++i) bytes[40 + i] = static_cast<char>(field >> (8 * i));
        }
        const std::string path = std::string(std::getenv("HOME")) + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Utf8ToWide(path);
    };
    const size_t size = 44 + 4410 * 4;
    struct Row { const char* name; std::u16string path; bool cut; };
    // The whole file has 17684 bytes, 17640 of them samples. Half keeps 8820 sample bytes and last
    // lacks a single byte, while both headers still promise 17640. The stream row is just as
    // short, but 0xFFFFFFFF and 0 give no length to measure against, so neither counts as cut. The
    // 20-byte file ends before the body of its fmt chunk.
    const Row kRows[] = {
        {"whole", whole, false},
        {"cut at half", variant("half.wav", 44 + 2205 * 4, -1), true},
        {"cut inside its last frame", variant("last.wav", size - 1, -1), true},
        {"size field 0xFFFFFFFF of a stream", variant("stream.wav", size / 2, 0xFFFFFFFF), false},
        {"size field 0", variant("zero.wav", size, 0), false},
        {"not a wave file", variant("short.wav", 20, -1), false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLWaveFileIsCutShort(row.path.c_str()), row.cut) << "the file was judged wrongly";
    }
    // 2205 frames at 44100 Hz last 0.05 s; trusting the header's 4410 frames would give 0.1 s.
    EXPECT_NEAR(DLWaveFileDuration(kRows[1].path.c_str()), 0.05f, 1e-6f) << "a cut file is not read as far as it goes";
}
