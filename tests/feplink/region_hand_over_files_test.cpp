// Region hand-over files: the region file's name from the region's name and its line in "ARAindex", the
// WAVE file an export writes, "feplink.log", the "ARAlog" entries, and the failures an export reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "feplink_test_home.h"
#include "mock_host.h"
#include "platform_text.h"
#include "test_analysis_task.h"

namespace {

// Runs the hand-over from mock document to disk and compares the bytes and names that come out.
// SetUp empties the shared folder and puts a fake Korvo in place, so a region's number depends
// only on the lines a test puts into "ARAindex" itself. Naming tests just add regions and ask for
// their paths; export tests make a request of the controller, call finishExports, and only then
// read files, flags and log. Expected sizes are worked out from start, duration and sample rate,
// so changing a region's times means changing the numbers checked below it.
class RegionHandOverFiles : public testing::Test {
protected:
    void SetUp() override {
        ClearSharedFolder();
        InstallFakeKorvo();
        MockHost::Assertions();
    }
    void TearDown() override { RemoveFakeKorvo(); }

    // Fills "ARAindex" with count keys that no region of the tests has.
    void FillIndex(int count) {
        std::filesystem::create_directories(SharedFolderPath());
        std::ofstream index(SharedFolderPath() + "/ARAindex");
        for (int i = 0; i < count; ++i) {
            index << "other-" << i << ":0:1\n";
        }
    }

    std::string Log() { return ReadFileBytes(SharedFolderPath() + "/ARAlog"); }
    std::string Temp() { return SharedFolderPath() + "/ARATemp/"; }
};

// Puts four bytes together with the lowest first: 44 AC 00 00 gives 0xAC44 = 44100. The step
// through unsigned char keeps bytes from 0x80 up from being sign-extended over the higher ones.
// Nothing checks the range, so callers assert the file's length first.
uint32_t U32At(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The low-byte-first pair comes back unsigned; sample checks cast it to int16_t, so that 00 E0
// reads as 0xE000 and then as -8192.
uint16_t U16At(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

TEST_F(RegionHandOverFiles, NamesFilesAfterTheRegionAndItsIndexLine) {
    struct Row {
        const char* name;
        // No name and an empty name are different cases: without a name one space stands before
        // the "#", with an empty one there are two.
        std::optional<std::string> regionName;
        // Serves both as the number of lines written beforehand and as the number expected.
        // Counting starts at 0 and the file name shows it as eight hex digits, so 42 earlier lines
        // give 0000002a.
        int linesBefore;
        std::string expected;
    };
    // The rows also fix how awkward characters are treated: "/" and ":" each become "_", while
    // tabs and line feeds are dropped without a replacement.
    const Row rows[] = {
        {"named", std::string("Vocals"), 42, "[From FepLink] Vocals #0000002a.wav"},
        {"unnamed", std::nullopt, 12, "[From FepLink] #0000000c.wav"},
        {"separators", std::string("a/b:c"), 0, "[From FepLink] a_b_c #00000000.wav"},
        {"empty name", std::string(""), 3, "[From FepLink]  #00000003.wav"},
        {"control characters", std::string("Lead\tTake\n2"), 1, "[From FepLink] LeadTake2 #00000001.wav"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole test, not once a row, so the folder is emptied again here;
        // otherwise files of the row before would still lie there.
        ClearSharedFolder();
        FillIndex(row.linesBefore);
        MockDocument document;
        auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.0f)});
        auto* modification = document.addModification(source, "mod-1");
        auto* region = document.addRegion(modification, row.regionName, 0.0, 0.5);
        EXPECT_EQ(FileNameOf(region->getWavePath()), row.expected) << "the region file is named wrongly";
        EXPECT_EQ(region->getIndexNumber(), static_cast<uint32_t>(row.linesBefore));
        const std::string index = ReadFileBytes(SharedFolderPath() + "/ARAindex");
        // The line feed put in front lets the key match as a whole line even when it is the first
        // one, as in the row with no lines before it. Half a second at 44100 Hz gives the 22050.
        EXPECT_NE(("\n" + index).find("\nmod-1:0:22050\n"), std::string::npos)
            << "the region's key was not appended to ARAindex: " << index;
    }
}

TEST_F(RegionHandOverFiles, TheSameKeyInAnotherDocumentNamesTheSameFile) {
    std::wstring first;
    // Both passes use the same shared folder but a new document, so the second finds the keys that
    // the first one stored.
    for (int copy = 0; copy < 2; ++copy) {
        MockDocument document;
        auto* source = document.addSource("src", 48000, 2, {Constant(48000, 0.0f), Constant(48000, 0.0f)});
        auto* modification = document.addModification(source, "shared-mod");
        auto* other = document.addRegion(modification, std::string("Other"), 0.25, 0.25);
        auto* region = document.addRegion(modification, std::string("Bass"), 0.0, 1.0);
        if (copy == 0) {
            first = region->getWavePath();
            EXPECT_EQ(other->getIndexNumber(), 0u);
            EXPECT_EQ(region->getIndexNumber(), 1u);
        } else {
            EXPECT_EQ(std::wstring(region->getWavePath()), first) << "a copied project named another file";
        }
    }
    const std::string index = ReadFileBytes(SharedFolderPath() + "/ARAindex");
    // A key is the modification's id, then start and end in samples: 0.25 s for 0.25 s at 48000 Hz
    // is 12000 to 24000. Comparing the whole file shows that the second document, with its two
    // regions, appended nothing.
    EXPECT_EQ(index, "shared-mod:12000:24000\nshared-mod:0:48000\n") << "ARAindex did not keep one line a key";
}

TEST_F(RegionHandOverFiles, LongNamesAreCutOnACharacterBoundaryKeepingTheNumber) {
    std::string name;
    // Makes 300 bytes, more than the 255 a file name may have, so the name has to be cut.
    for (int i = 0; i < 150; ++i) {
        name += "\xc3\xa9";  // two bytes a character
    }
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(100, 0.0f)});
    auto* region = document.addRegion(document.addModification(source, "m"), name, 0.0, 0.001);
    const std::string file = FileNameOf(region->getWavePath());
    EXPECT_LE(file.size(), 255u) << "the file name is longer than the file system allows";
    // The fixed parts take 15 bytes in front and 14 behind, which leaves 226, or 113 two-byte
    // characters. The bound of 254 allows for one byte left over, since a character can only be
    // dropped whole.
    EXPECT_GE(file.size(), 254u) << "the name was cut more than needed";
    EXPECT_EQ(file.substr(file.size() - 14), " #00000000.wav") << "the number or extension was cut";
    // Relies on half a character not surviving the way to wide text and back unchanged.
    EXPECT_EQ(WideToUtf8(Utf8ToWide(file)), file) << "the name was cut inside a character";
}

TEST_F(RegionHandOverFiles, ExportsATwoSecondStereoRegionAsSixteenBitWave) {
    // One second more than the region covers: it starts at 1.0 s, so frame 0 of the file must be
    // source frame 44100.
    const size_t frames = 3 * 44100;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(i % 100) / 100.0f;
        right[i] = -0.25f;
    }
    // These six values become the file's frames 0 to 5 and probe full scale, rounding and
    // clipping. Frame 6 keeps the ramp's 0.06, and frame 200 its 0.0.
    left[44100] = 1.0f;
    left[44101] = -1.0f;
    left[44102] = 0.5f;
    left[44103] = -0.5f;
    left[44104] = 1.5f;
    left[44105] = -3.0f;
    MockDocument document;
    auto* source = document.addSource("stereo", 44100, 2, {left, right});
    auto* region = document.addRegion(document.addModification(source, "mod"), std::string("Mix"), 1.0, 2.0, 5.0);
    document.controller().requestAudioSourceContentAnalysis(source, {kFepLinkContentType});
    document.finishExports();

    const std::string path = WideToUtf8(region->getWavePath());
    const std::string wave = ReadFileBytes(path);
    // Stops the test on a wrong length, because the reads below index into the bytes unchecked.
    // The header's 44 bytes and 88200 frames of 4 bytes make 352844.
    ASSERT_EQ(wave.size(), 44u + 2u * 44100u * 4u) << "the file does not hold two seconds of stereo audio";
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wave, 4), wave.size() - 8) << "the RIFF size is not the file length - 8";
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    // From here the format block is checked as plain PCM. The byte rate and the block size both
    // follow from 2 channels of 2 bytes: 4 bytes a frame, 176400 a second.
    EXPECT_EQ(U32At(wave, 16), 16u);
    EXPECT_EQ(U16At(wave, 20), 1u);
    EXPECT_EQ(U16At(wave, 22), 2u);
    EXPECT_EQ(U32At(wave, 24), 44100u);
    EXPECT_EQ(U32At(wave, 28), 44100u * 4u);
    EXPECT_EQ(U16At(wave, 32), 4u);
    EXPECT_EQ(U16At(wave, 34), 16u);
    EXPECT_EQ(wave.substr(36, 4), "data");
    EXPECT_EQ(U32At(wave, 40), wave.size() - 44) << "the data size is not the file length - 44";
    struct Row {
        const char* name;
        size_t frame;
        int16_t left;
    };
    // Samples are scaled by 32767 on both sides, so -1.0 gives -32767 and not -32768. Values are
    // rounded, not truncated: 0.5 gives 16383.5 and so 16384, and 0.06 gives 1966.02 and so 1966.
    // Input beyond full scale is held at the limit instead of wrapping round.
    const Row rows[] = {{"1.0", 0, 32767},     {"-1.0", 1, -32767},  {"0.5", 2, 16384},
                        {"-0.5", 3, -16384},   {"beyond +1", 4, 32767}, {"beyond -1", 5, -32767},
                        {"0.06", 6, 1966},     {"0.0", 200, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Channels are interleaved: the left sample of frame 2 lies at 44 + 8 = 52 and the right
        // one at 54.
        EXPECT_EQ(static_cast<int16_t>(U16At(wave, 44 + row.frame * 4)), row.left) << "a sample was converted wrongly";
        EXPECT_EQ(static_cast<int16_t>(U16At(wave, 46 + row.frame * 4)), -8192) << "the right channel is wrong";
    }
    EXPECT_TRUE(region->hasFile) << "the region was not marked as having a file";
    EXPECT_TRUE(region->exportDone) << "the reaped export was not marked done";
    const std::vector<std::string> opened = PathsOpenedInKorvo(1);
    ASSERT_EQ(opened.size(), 1u) << "Korvo was not asked to open the exported file";
    EXPECT_EQ(opened[0], path);
}

TEST_F(RegionHandOverFiles, FeplinkLogNamesTheWorkstationWhole) {
    const std::string entry = FeplinkTestHome() + "/tmp/com.example.LongStation.desktop";
    const std::string longName(40, 'W');
    {
        // The inner block closes the stream, so the entry is on disk before the controller can
        // look for it.
        std::ofstream file(entry);
        file << "[Desktop Entry]\nName=" << longName << "\nExec=station\n";
    }
    setenv("GIO_LAUNCHED_DESKTOP_FILE", entry.c_str(), 1);
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.1f)});
    document.addRegion(document.addModification(source, "m"), std::string("R"), 0.0, 0.01);
    document.controller().openRegionsInMainApp();
    document.finishExports();
    // Unset before the first ASSERT, which may leave the test early; later tests in the same
    // process would otherwise still see this workstation.
    unsetenv("GIO_LAUNCHED_DESKTOP_FILE");

    const std::string log = ReadFileBytes(SharedFolderPath() + "/ARATemp/feplink.log");
    const std::string id = "com.example.LongStation";
    // The layout is a 2-byte version, then identifier and name, each with a 4-byte count of bytes
    // in front and no terminator. With 23 and 40 characters that is 2 + 4 + 46 + 4 + 80 = 136.
    ASSERT_EQ(log.size(), 2u + 4u + id.size() * 2 + 4u + 80u) << "feplink.log has the wrong length";
    EXPECT_EQ(U16At(log, 0), 1u) << "the version is not 1";
    EXPECT_EQ(U32At(log, 2), id.size() * 2) << "the identifier's byte count is wrong";
    for (size_t i = 0; i < id.size(); ++i) {
        EXPECT_EQ(U16At(log, 6 + 2 * i), static_cast<uint16_t>(id[i])) << "the identifier is not UTF-16LE";
    }
    const size_t nameAt = 6 + id.size() * 2;
    EXPECT_EQ(U32At(log, nameAt), 80u) << "a 40-unit name was not written whole";
    // The 40th unit of the name, at 52 + 4 + 78 = 134, fills the last two bytes of the file.
    EXPECT_EQ(U16At(log, nameAt + 4 + 78), static_cast<uint16_t>('W'));
}

TEST_F(RegionHandOverFiles, ThreeChannelsWriteNoFileAndAreLogged) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 3, {Constant(441, 0.f), Constant(441, 0.f), Constant(441, 0.f)});
    auto* region = document.addRegion(document.addModification(source, "m"), std::string("Surround"), 0.0, 0.01);
    document.controller().openRegionsInMainApp();
    document.finishExports();
    EXPECT_FALSE(std::filesystem::exists(WideToUtf8(region->getWavePath()))) << "a 3-channel region got a file";
    // The two flags are separate: an export that fails still counts as done, and only hasFile
    // tells that nothing was written.
    EXPECT_TRUE(region->exportDone) << "the failed export was not reaped";
    EXPECT_FALSE(region->hasFile) << "a region without a file was marked as having one";
    // The time varies, so only its shape is matched. A day below 10 is padded with a space, and
    // the seconds may reach 60 for a leap second.
    const std::regex entry(R"((Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                           R"([ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}: Requested analysis of 3 channels\n)");
    EXPECT_TRUE(std::regex_search(Log(), entry)) << "ARAlog lacks the time-stamped channel message: " << Log();
    EXPECT_TRUE(PathsOpenedInKorvo(1, 200).empty()) << "Korvo was asked to open a file that was never written";
}

TEST_F(RegionHandOverFiles, FailedHostReadsAreLoggedAndTheExportGoesOn) {
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.5f)});
    auto* region = document.addRegion(document.addModification(source, "m"), std::string("R"), 0.0, 0.002);
    // Set once the regions exist, so that the reads made by the export are the ones to fail.
    document.host.failReads = true;
    document.controller().openRegionsInMainApp();
    document.finishExports();
    EXPECT_NE(Log().find(": HostAudioReader::readAudioSamples failed\n"), std::string::npos)
        << "a failed host read was not logged";
    // 0.002 s at 44100 Hz is 88.2, hence 88 mono frames of 2 bytes: the file has its full length
    // of 220 bytes although the reads failed.
    EXPECT_EQ(ReadFileBytes(WideToUtf8(region->getWavePath())).size(), 44u + 88u * 2u)
        << "the export did not go on after a failed read";
}

TEST_F(RegionHandOverFiles, AKeyThatCannotBeStoredGivesTheRegionNoFile) {
    // "ARAindex" cannot be appended to: its line number could later name another region's file.
    std::filesystem::create_directories(SharedFolderPath() + "/ARAindex");
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(441, 0.5f)});
    auto* modification = document.addModification(source, "m");
    auto* first = document.addRegion(modification, std::string("One"), 0.0, 0.005);
    auto* second = document.addRegion(modification, std::string("Two"), 0.005, 0.005);
    EXPECT_EQ(std::wstring(first->getWavePath()), L"") << "a region whose key was not stored got a file name";
    EXPECT_EQ(std::wstring(second->getWavePath()), L"");
    document.controller().openRegionsInMainApp();
    document.finishExports();
    EXPECT_TRUE(first->exportDone && second->exportDone) << "the exports did not end";
    EXPECT_FALSE(first->hasFile || second->hasFile) << "a region without a stored key got a file";
    // Not even "feplink.log" may be there. is_empty throws when the folder does not exist, so this
    // also needs "ARATemp" to have been created.
    EXPECT_TRUE(std::filesystem::is_empty(SharedFolderPath() + "/ARATemp")) << "a region file was written";
    EXPECT_NE(Log().find("Error opening ARAindex for writing (fail)"), std::string::npos)
        << "the index failure was not logged";
    EXPECT_NE(Log().find(": Error opening:\n"), std::string::npos) << "the export without a file was not logged";
}
