// The pre-separation's WAVE files: a file written, appended to and read back keeps its samples and
// the header's data size, "fact" frame count and RIFF size agree with what it holds; appending samples
// of another shape is refused; and a source cut into sections gives whole frames, the last section
// taking the rest, and a section that cannot be written does not lose its audio to the next one. The
// media folder's wave files in memory do the work.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/wave/wave_reader.h"
#include "app/fepper/fepper_wave_files.h"
#include "fepper_fixture.h"
#include "media/wave_samples.h"
#include "platform/folders.h"
#include "platform/system_string.h"

namespace {

// Writes small WAVE files through FepperWriteWave and FepperAppendWave, reads them back with
// FepperReadWave and cuts them with FepperSplitIntoSections. Format makes the record that
// describes the samples, and Ramp makes bytes whose values show where they came from, so lost or
// shifted audio is noticed. In Format a frame takes channels * bits / 8 bytes: 24-bit stereo gives
// 6, and 264600 bytes per second. Sample counts passed to these calls cover all channels, so 3
// stereo frames are 6 samples. The tests share the media folder on disk, and sections left from an
// earlier cut must be gone before the next.
WaveFormat Format(uint16_t tag, uint16_t channels, uint16_t bits) {
    WaveFormat format{};
    format.formatTag = tag;
    format.channels = channels;
    format.sampleRate = 44100;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSecond = format.sampleRate * format.blockAlign;
    format.bitsPerSample = bits;
    return format;
}

// Bytes 0, 1, 2, ... from first on, as many as count samples of the format take.
std::vector<uint8_t> Ramp(uint32_t count, const WaveFormat& format, uint8_t first) {
    // count is in samples, not frames: 6 samples of 24 bits take 6 * 24 / 8 = 18 bytes.
    std::vector<uint8_t> bytes(count * format.bitsPerSample / 8u);
    // The cast wraps after 255. The longest ramp here is 40 bytes, so no value repeats within one
    // ramp.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

std::string Utf8(const std::u16string& path) { return WideToUtf8(path.c_str()); }

// memcpy lets the offset be unaligned. The word is read in the machine's own byte order, which
// matches the file's on a little-endian machine. offset + 4 must not go past the end of bytes.
uint32_t WordAt(const std::vector<uint8_t>& bytes, uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The header's three sizes checked against the file's length and the frames it should hold.
void ExpectSizesAgree(const std::u16string& path, uint32_t dataBytes, uint32_t frames, const char* what) {
    // The reader only tells where the header fields are. Their values are then taken from the raw
    // file, so the check does not rest on how the reader interprets them. The offsets are copied
    // out before the reader is closed.
    DLWaveReader reader{};
    ASSERT_EQ(DLWaveReaderOpen(&reader, path.c_str(), 0), 0) << what << ": the written file does not open";
    const uint32_t dataOffset = reader.dataOffset;
    const uint32_t sizeField = reader.dataSizeFieldOffset;
    const uint32_t factField = reader.factValueOffset;
    DLWaveReaderClose(&reader);
    const std::vector<uint8_t> file = FileBytes(Utf8(path));
    // The data must be the last thing in the file. That includes odd sizes: 3 bytes of 8-bit mono
    // are expected without a pad byte.
    EXPECT_EQ(file.size(), dataOffset + dataBytes) << what << ": the file does not end after its data";
    EXPECT_EQ(WordAt(file, sizeField), dataBytes) << what << ": wrong data size in the header";
    // The frame count is expected for PCM as well as float. This check must stop the helper,
    // because kWaveFieldAbsent is no offset the next line could read from.
    ASSERT_NE(factField, kWaveFieldAbsent) << what << ": no frame count in the header";
    EXPECT_EQ(WordAt(file, factField), frames) << what << ": wrong frame count in the header";
    // The size at offset 4 leaves out the first 8 bytes, which are the "RIFF" tag and the size
    // itself.
    EXPECT_EQ(WordAt(file, 4), file.size() - 8) << what << ": wrong RIFF size";
}

// With nullptr this gives the media folder itself. The name may also hold a path of several
// levels, as the test with the blocked section uses it.
std::u16string SharedSubfolder(const char16_t* name) {
    char16_t path[1024] = {};
    GetFepWavesPath(path, name);
    return path;
}

class FepperWaveFiles : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        folder = SharedSubfolder(nullptr);
        std::filesystem::create_directories(std::filesystem::path(folder));
        // A section file left from an earlier run could pass for one that the current cut failed
        // to write.
        std::filesystem::remove_all(std::filesystem::path(SharedSubfolder(u"__sections__")));
    }
    void TearDown() override {
        // remove_all is needed because the sections folder holds files and, after one of the
        // tests, a folder named like a section file.
        std::filesystem::remove_all(std::filesystem::path(SharedSubfolder(u"__sections__")));
        FepperFixture::TearDown();
    }
    // The media folder, without a slash at its end; the tests add "/name" themselves.
    std::u16string folder;
};

}  // namespace

// The formats cover samples of 1, 2, 3 and 4 bytes, so a size worked out with a fixed sample width
// fails in at least one case.
TEST_F(FepperWaveFiles, WrittenAndAppendedFilesReadBackWithTheirSizes) {
    const struct {
        const char* what;
        WaveFormat format;
    } cases[] = {
        {"16-bit stereo", Format(kWaveFormatPcm, 2, 16)},
        {"8-bit mono", Format(kWaveFormatPcm, 1, 8)},
        {"24-bit stereo", Format(kWaveFormatPcm, 2, 24)},
        {"float stereo", Format(kWaveFormatIeeeFloat, 2, 32)},
    };
    for (const auto& c : cases) {
        const uint32_t channels = c.format.channels;
        const std::vector<uint8_t> first = Ramp(3 * channels, c.format, 1);
        // Starting at 100 keeps the appended bytes apart from the first ones, which end at 24 at
        // the latest. Appended data that lands in the wrong place therefore shows.
        const std::vector<uint8_t> second = Ramp(2 * channels, c.format, 100);
        // Every case writes the same piece.wav, so writing must replace the old file. After 20
        // data bytes of 16-bit stereo, the 8-bit mono file must hold just 3.
        const char16_t* written = FepperWriteWave(first.data(), 3 * channels, folder.c_str(), u"piece.wav", &c.format);
        ASSERT_NE(written, nullptr) << c.what << ": the file was not written";
        // The function returns a bare pointer, so the path is copied before the next call into the
        // same code.
        const std::u16string path = written;
        EXPECT_EQ(path, folder + u"/piece.wav") << c.what;
        ExpectSizesAgree(path, static_cast<uint32_t>(first.size()), 3, c.what);

        ASSERT_NE(FepperAppendWave(second.data(), 2 * channels, folder.c_str(), u"piece.wav", &c.format), nullptr)
            << c.what << ": the samples were not appended";
        ExpectSizesAgree(path, static_cast<uint32_t>(first.size() + second.size()), 5, c.what);

        uint32_t count = 0;
        std::vector<uint8_t> format;
        // Here the folder is nullptr and the full path stands in for the name; other tests pass
        // folder and name apart.
        const auto samples = FepperReadWave(nullptr, path.c_str(), &count, &format);
        ASSERT_TRUE(samples.has_value()) << c.what << ": the file could not be read back";
        std::vector<uint8_t> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(*samples, expected) << c.what << ": the samples changed on the way";
        EXPECT_EQ(count, 5 * channels) << c.what << ": the sample count is not frames x channels";
        ASSERT_GE(format.size(), sizeof(WaveFormat));
        // The first 16 bytes are the fields that Format fills in. The size check above keeps the
        // comparison inside the vector.
        EXPECT_EQ(std::memcmp(format.data(), &c.format, 16), 0) << c.what << ": the format record changed";
    }
}

TEST_F(FepperWaveFiles, AppendingSamplesOfAnotherShapeLeavesTheFileAlone) {
    const WaveFormat stereo = Format(kWaveFormatPcm, 2, 16);
    const std::vector<uint8_t> samples = Ramp(8, stereo, 1);
    ASSERT_NE(FepperWriteWave(samples.data(), 8, folder.c_str(), u"shape.wav", &stereo), nullptr);
    const std::string path = Utf8(folder + u"/shape.wav");
    const std::vector<uint8_t> before = FileBytes(path);
    // Each format differs from the file's in one respect, first the channels and then the bits, so
    // both comparisons are tested separately. The refusal must come before the samples are used: 8
    // samples of 24 bits would be 24 bytes, and the buffer holds 16.
    for (const WaveFormat& other : {Format(kWaveFormatPcm, 1, 16), Format(kWaveFormatPcm, 2, 24)}) {
        EXPECT_EQ(FepperAppendWave(samples.data(), 8, folder.c_str(), u"shape.wav", &other), nullptr)
            << "samples of " << other.channels << " channels, " << other.bitsPerSample << " bits were appended";
    }
    EXPECT_EQ(FileBytes(path), before) << "a refused append changed the file";
    // Appending does not create a file, and the read that follows confirms that none was left
    // behind.
    EXPECT_EQ(FepperAppendWave(samples.data(), 8, folder.c_str(), u"missing.wav", &stereo), nullptr)
        << "an append to a missing file reported success";
    EXPECT_FALSE(FepperReadWave(folder.c_str(), u"missing.wav", nullptr, nullptr).has_value());
}

// Each section gets frames / count rounded down and the last one also gets the remainder: 10
// frames in 3 give 3, 3 and 4. With fewer frames than sections, 2 in 3, the first two are empty
// but must still exist as readable files.
TEST_F(FepperWaveFiles, SectionsHoldWholeFramesAndTheLastTakesTheRest) {
    const WaveFormat stereo = Format(kWaveFormatPcm, 2, 16);
    const struct {
        uint32_t frames;
        int32_t count;
        std::vector<uint32_t> lengths;
    } cases[] = {
        {7, 2, {3, 4}},
        {10, 3, {3, 3, 4}},
        {2, 3, {0, 0, 2}},
        {6, 1, {6}},
    };
    for (const auto& c : cases) {
        // The cases differ in their number of sections, so files of the case before would hide a
        // missing one. It also means that the cut has to create the folder itself.
        std::filesystem::remove_all(std::filesystem::path(SharedSubfolder(u"__sections__")));
        const std::vector<uint8_t> source = Ramp(c.frames * 2, stereo, 1);
        ASSERT_NE(FepperWriteWave(source.data(), c.frames * 2, folder.c_str(), u"long.wav", &stereo), nullptr);
        const std::u16string sourcePath = folder + u"/long.wav";
        // The returned path is a base name, not a section. Section k is that path followed by "."
        // k ".wav", for instance section.wav.0.wav.
        const char16_t* base = FepperSplitIntoSections(sourcePath.c_str(), c.count);
        ASSERT_NE(base, nullptr) << c.frames << " frames in " << c.count << ": the source was not cut";
        EXPECT_EQ(std::u16string(base), SharedSubfolder(u"__sections__") + u"/section.wav");
        size_t offset = 0;
        for (size_t k = 0; k < c.lengths.size(); ++k) {
            const std::string index = std::to_string(k);
            const std::u16string name = u"section.wav." + std::u16string(index.begin(), index.end()) + u".wav";
            uint32_t count = 0;
            const auto samples = FepperReadWave(SharedSubfolder(u"__sections__").c_str(), name.c_str(), &count, nullptr);
            ASSERT_TRUE(samples.has_value()) << c.frames << " frames in " << c.count << ": section " << k << " missing";
            EXPECT_EQ(count, c.lengths[k] * 2) << c.frames << " frames in " << c.count << ": section " << k;
            // offset counts bytes. For 7 stereo frames of 4 bytes in 2 sections, section 0 must be
            // bytes 0 to 11 of the source and section 1 bytes 12 to 27.
            const std::vector<uint8_t> expected(source.begin() + static_cast<std::ptrdiff_t>(offset),
                                                source.begin() + static_cast<std::ptrdiff_t>(offset + samples->size()));
            EXPECT_EQ(*samples, expected) << "section " << k << " holds the wrong part of the source";
            offset += samples->size();
        }
        EXPECT_EQ(offset, source.size()) << "the sections do not add up to the source";
    }
}

// Nine mono frames in 3 sections make 3 frames, or 6 bytes, each. As section 0 fails, section 1
// must hold bytes 0 to 5 and the last section the remaining 12, so the position in the source may
// move on only after a section is written.
TEST_F(FepperWaveFiles, ASectionThatCannotBeWrittenPassesItsAudioOn) {
    const WaveFormat mono = Format(kWaveFormatPcm, 1, 16);
    const std::vector<uint8_t> source = Ramp(9, mono, 1);
    ASSERT_NE(FepperWriteWave(source.data(), 9, folder.c_str(), u"long.wav", &mono), nullptr);
    // A folder where section 0 should go: that section cannot be written.
    std::filesystem::create_directories(std::filesystem::path(SharedSubfolder(u"__sections__/section.wav.0.wav")));
    const std::u16string sourcePath = folder + u"/long.wav";
    // One failed section does not make the whole cut fail; a path is still returned.
    ASSERT_NE(FepperSplitIntoSections(sourcePath.c_str(), 3), nullptr);
    const std::u16string sections = SharedSubfolder(u"__sections__");
    const auto second = FepperReadWave(sections.c_str(), u"section.wav.1.wav", nullptr, nullptr);
    const auto third = FepperReadWave(sections.c_str(), u"section.wav.2.wav", nullptr, nullptr);
    ASSERT_TRUE(second.has_value() && third.has_value());
    EXPECT_EQ(*second, std::vector<uint8_t>(source.begin(), source.begin() + 6))
        << "the section after a failed one does not start where the failed one started";
    EXPECT_EQ(*third, std::vector<uint8_t>(source.begin() + 6, source.end())) << "the last section lost the rest";
}

TEST_F(FepperWaveFiles, ASourceThatCannotBeReadIsNotCut) {
    const std::u16string missing = folder + u"/absent.wav";
    EXPECT_EQ(FepperSplitIntoSections(missing.c_str(), 2), nullptr) << "a missing source was reported as cut";
    // Twelve bytes that begin like a RIFF header but have "JUNK" where the form name "WAVE"
    // belongs, with no chunks after it. The file can be opened, so this tests the check of its
    // content, unlike the missing file above.
    WriteRawFile(Utf8(folder + u"/bad.wav"), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'});
    const std::u16string bad = folder + u"/bad.wav";
    EXPECT_EQ(FepperSplitIntoSections(bad.c_str(), 2), nullptr) << "a file that is no WAVE was reported as cut";
}
