// Cutting a time range out of the current track's temporary wave through the scratch file: the
// samples after the range close up, the header's sizes follow, and a scratch file that cannot be
// written leaves the wave byte for byte as it was. A 3 s mono wave at 1000 Hz whose sample i holds i.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/analysis/capture_work_state.h"
#include "document/tracks/track_temp_files.h"
#include "document/wave/wave_file_range_cut.h"
#include "platform/folders.h"
#include "platform/posix_path.h"
#include "track_fixture.h"

namespace {

// A complete wave is built in memory, written as the track's temporary file, cut on disk and read
// back to be compared with the bytes it came from. The fixture works out the wave and scratch
// paths before each test and keeps the uncut bytes in `original`, so a test that expects no change
// compares the whole file, header included. Since each sample holds its own index, a shifted or
// missing sample shows which one took its place.
void PutLe32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutLe16(std::vector<uint8_t>& bytes, uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies in the host's byte order, so it matches PutLe32 on a little-endian host. The caller must
// leave four bytes from `at` on.
uint32_t Le32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// RIFF, "fmt " (16 bytes), "fact" (4 bytes), "data": sample i of `samples` holds i.
std::vector<uint8_t> MakeWave(uint32_t samples) {
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the "fmt " chunk,
    // 12 for "fact", 8 for the "data" header, then the samples. For 3000 samples that is 6048 in a
    // file of 6056 bytes.
    PutLe32(bytes, 4 + 24 + 12 + 8 + samples * 2);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(bytes, 16);
    PutLe16(bytes, 1);
    PutLe16(bytes, 1);
    PutLe32(bytes, 1000);
    PutLe32(bytes, 2000);
    PutLe16(bytes, 2);
    PutLe16(bytes, 16);
    bytes.insert(bytes.end(), {'f', 'a', 'c', 't'});
    PutLe32(bytes, 4);
    PutLe32(bytes, samples);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLe32(bytes, samples * 2);
    // Indexes stay distinct only up to 65535, the most a 16-bit sample holds; 3000 samples fit.
    for (uint32_t i = 0; i < samples; ++i) PutLe16(bytes, static_cast<uint16_t>(i));
    return bytes;
}

// Offsets follow from MakeWave's layout: 12 bytes of RIFF header, 24 of "fmt " and 8 of "fact"
// header put the count at 44. They must change with the chunks there.
constexpr size_t kFactCountAt = 44;
constexpr size_t kDataSizeAt = 52;
constexpr size_t kDataStart = 56;

class WaveFileRangeCut : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0);
        char16_t path[kFolderPathCapacity] = {};
        GetSharedFolderPath(path, DLTrackTempFileName(static_cast<uint32_t>(track), u"fw", 0).text);
        std::string posix;
        ASSERT_TRUE(WidePathToPosixString(path, &posix));
        wave = posix;
        GetSharedFolderPath(path, u"DL.tw");
        ASSERT_TRUE(WidePathToPosixString(path, &posix));
        scratch = posix;
        original = MakeWave(3000);
        Write(original);
    }
    void TearDown() override {
        std::error_code error;
        // One test puts a folder at the scratch path, and remove_all takes a file or a folder. The
        // error code keeps a missing path from throwing.
        std::filesystem::remove_all(scratch, error);
        std::filesystem::remove(wave, error);
        TrackTableFixture::TearDown();
    }
    void Write(const std::vector<uint8_t>& bytes) const {
        FILE* file = std::fopen(wave.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::vector<uint8_t> Read() const {
        std::vector<uint8_t> bytes(std::filesystem::file_size(wave));
        FILE* file = std::fopen(wave.c_str(), "rb");
        if (file == nullptr) return {};
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // A short read shrinks the result, so it shows up as a size mismatch instead of trailing
        // zeros.
        bytes.resize(got);
        return bytes;
    }
    int32_t track = -1;
    std::filesystem::path wave;
    std::filesystem::path scratch;
    std::vector<uint8_t> original;
};

}  // namespace

TEST_F(WaveFileRangeCut, SamplesAfterTheRangeCloseUpAndTheSizesFollow) {
    // The second argument is a length, not an end: one second from 1.0 takes out samples 1000 to
    // 1999, which is 2000 bytes.
    ASSERT_EQ(DLCutWaveFileRange(1.0f, 1.0f), 1u) << "the cut failed";
    const std::vector<uint8_t> bytes = Read();
    ASSERT_EQ(bytes.size(), original.size() - 2000) << "the file was not shortened by the cut's bytes";
    EXPECT_EQ(Le32At(bytes, 4), bytes.size() - 8) << "the RIFF size is stale";
    EXPECT_EQ(Le32At(bytes, kDataSizeAt), 4000u) << "the data size is stale";
    EXPECT_EQ(Le32At(bytes, kFactCountAt), 2000u) << "the sample count is stale";
    EXPECT_EQ(CaptureDataSize, 4000u) << "the capture's data size was not recorded";
    bool samplesRight = true;
    // Stops at the first wrong sample, so one misplaced cut does not report up to 2000 failures.
    // Position 999 still holds 999, while position 1000 holds 2000.
    for (uint32_t i = 0; i < 2000 && samplesRight; ++i) {
        const uint16_t expected = static_cast<uint16_t>(i < 1000 ? i : i + 1000);
        uint16_t sample = 0;
        std::memcpy(&sample, bytes.data() + kDataStart + 2 * i, 2);
        samplesRight = sample == expected;
        EXPECT_EQ(sample, expected) << "sample " << i << " is not the one that closed up";
    }
    EXPECT_FALSE(std::filesystem::exists(scratch)) << "the scratch file was left behind";
}

TEST_F(WaveFileRangeCut, AScratchFileThatCannotBeWrittenLeavesTheWave) {
    std::filesystem::create_directory(scratch);  // a folder where the scratch file should go
    EXPECT_EQ(DLCutWaveFileRange(1.0f, 1.0f), 0u) << "the cut reported success without its scratch file";
    EXPECT_EQ(Read(), original) << "the wave changed although the cut failed";
}

TEST_F(WaveFileRangeCut, TracksThatDoNotOwnTheirWaveAreSkipped) {
    DLTracks[track].flags |= kTrackFlagCutClear;
    // A result of 1 means that nothing failed, not that a wave was cut.
    EXPECT_EQ(DLCutWaveFileRange(1.0f, 1.0f), 1u) << "a skipped track was reported as a failure";
    EXPECT_EQ(Read(), original) << "a track flagged against cutting had its wave cut";
}
