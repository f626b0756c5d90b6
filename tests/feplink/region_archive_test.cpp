// FepLink's archive in the workstation's project, on the mock host: the bytes of a store (an empty
// document, regions with and without files), a round trip that writes the region files back and marks
// their regions, an archived region matching no region going to the lost-region file, an entry nothing
// restores into read past, unsupported versions and failing host writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "feplink_test_home.h"
#include "mock_host.h"
#include "platform_text.h"

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so the tests
// compare against texts that are not empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The highest byte goes first: 22050 is 0x5622 and becomes six zero bytes, then 56 and 22. The
// shift is signed so that the loop can end after passing 0.
void AppendU64(std::vector<uint8_t>& bytes, uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A text is its byte count followed by the bytes, with no terminator, so "mod" takes 8 + 3 = 11
// bytes.
void AppendText(std::vector<uint8_t>& bytes, const std::string& text) {
    AppendU64(bytes, text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
}

class RegionArchive : public testing::Test {
protected:
    void SetUp() override {
        ClearSharedFolder();
        MockHost::Assertions();
    }
    // Makes the region's file hold text and marks it as having a file.
    static void GiveFile(AmbrelLinkARAPlaybackRegion* region, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // hasFile says so.
        std::ofstream(WideToUtf8(region->getWavePath()), std::ios::binary) << text;
        region->hasFile = true;
    }
    static std::string FileOf(AmbrelLinkARAPlaybackRegion* region) { return ReadAll(WideToUtf8(region->getWavePath())); }
};

}  // namespace

TEST_F(RegionArchive, StoresVersionCountAndRegionBlocks) {
    {
        MockDocument empty;
        ASSERT_TRUE(empty.controller().storeObjectsToArchive(1, nullptr));
        std::vector<uint8_t> expected;
        AppendU64(expected, 2);
        AppendU64(expected, 0);
        EXPECT_EQ(empty.host.archive, expected) << "an empty document does not store the version and a count of 0";
    }
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
    auto* modification = document.addModification(source, "mod");
    auto* withFile = document.addRegion(modification, std::string("A"), 0.0, 0.5);
    document.addRegion(modification, std::string("B"), 0.5, 0.25);
    GiveFile(withFile, "RIFFdata");
    ASSERT_TRUE(document.controller().storeObjectsToArchive(1, nullptr));
    // The layout is the version, the number of modifications, then for each its name, its region
    // count and its regions. Region A has a file: a 1, then 0 and 22050 (0.5 s at 44100 Hz), then
    // the file's bytes. Region B has none and is a single 0. That makes 83 bytes in all.
    std::vector<uint8_t> expected;
    AppendU64(expected, 2);
    AppendU64(expected, 1);
    AppendText(expected, "mod");
    AppendU64(expected, 2);
    AppendU64(expected, 1);
    AppendU64(expected, 0);
    AppendU64(expected, 22050);
    AppendText(expected, "RIFFdata");
    AppendU64(expected, 0);
    EXPECT_EQ(document.host.archive, expected) << "the stored bytes differ from the archive's layout";
    ASSERT_FALSE(document.host.progress.empty());
    EXPECT_EQ(document.host.progress.back(), 1.0f) << "the store did not end its progress at 1";
}

TEST_F(RegionArchive, ARoundTripWritesTheFilesBackAndUnmatchedAudioGoesToTheLostRegionFile) {
    std::vector<uint8_t> stored;
    {
        MockDocument document;
        auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
        auto* modification = document.addModification(source, "mod");
        GiveFile(document.addRegion(modification, std::string("A"), 0.0, 0.5), "first region");
        GiveFile(document.addRegion(modification, std::string("B"), 0.5, 0.25), "second region");
        ASSERT_TRUE(document.controller().storeObjectsToArchive(1, nullptr));
        // The bytes are copied out because the mock host that holds them goes away with the
        // document.
        stored = document.host.archive;
    }
    // The region files of the first document are deleted, so whatever the checks below read must
    // have come from the archive.
    ClearSharedFolder();
    MockDocument reopened;
    auto* source = reopened.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
    auto* modification = reopened.addModification(source, "mod");
    auto* same = reopened.addRegion(modification, std::string("A"), 0.0, 0.5);
    // The second region was trimmed in the workstation after the store.
    auto* trimmed = reopened.addRegion(modification, std::string("B"), 0.5, 0.2);
    // Exports are finished before the restore, so none is still writing a region file when the
    // archived audio is put in place.
    reopened.finishExports();
    reopened.host.archive = stored;
    ASSERT_TRUE(reopened.controller().restoreObjectsFromArchive(2, nullptr)) << "the restore failed";
    EXPECT_EQ(FileOf(same), "first region") << "the matched region's file was not restored";
    EXPECT_TRUE(same->hasFile.load());
    EXPECT_NE(FileOf(trimmed), "second region") << "a trimmed region took the archived audio";
    const std::string lost = WideToUtf8(reopened.controller().regionFilePrefix) + " lostregion.wav";
    EXPECT_EQ(ReadAll(lost), "second region") << "the unmatched audio did not go to the lost-region file";
}

TEST_F(RegionArchive, EntriesNothingRestoresIntoAreReadPast) {
    std::vector<uint8_t> bytes;
    AppendU64(bytes, 2);
    AppendU64(bytes, 2);
    // The explicit length keeps the zero byte and the four characters after it. A reader that
    // stopped at the zero instead of using the stored length of 9 would lose its place and misread
    // everything that follows.
    AppendText(bytes, std::string("gone\0tail", 9));
    AppendU64(bytes, 1);
    AppendU64(bytes, 1);
    AppendU64(bytes, 0);
    // Both entries describe the same range, 0 to 4410 samples, which is also that of the
    // document's region. Only the modification name tells them apart, so a restore that ignored it
    // could leave "skipped" in the file.
    AppendU64(bytes, 4410);
    AppendText(bytes, "skipped");
    AppendText(bytes, "mod");
    AppendU64(bytes, 1);
    AppendU64(bytes, 1);
    AppendU64(bytes, 0);
    AppendU64(bytes, 4410);
    AppendText(bytes, "kept");
    MockDocument document;
    auto* source = document.addSource("src", 44100, 1, {Constant(44100, 0.25f)});
    auto* region = document.addRegion(document.addModification(source, "mod"), std::string("A"), 0.0, 0.1);
    document.finishExports();
    document.host.archive = bytes;
    ASSERT_TRUE(document.controller().restoreObjectsFromArchive(2, nullptr));
    EXPECT_EQ(FileOf(region), "kept") << "the entry after one with no modification was not restored";
}

TEST_F(RegionArchive, UnsupportedVersionsAndFailingWritesAnswerFalse) {
    MockDocument document;
    document.addModification(document.addSource("src", 44100, 1, {Constant(441, 0.25f)}), "mod");
    // 0 and 3 lie on either side of version 2, which the store writes. The count after it is 0, so
    // the rest of the archive is well formed and the version alone can cause the refusal.
    for (uint64_t version : {0u, 3u}) {
        SCOPED_TRACE(version);
        document.host.archive.clear();
        AppendU64(document.host.archive, version);
        AppendU64(document.host.archive, 0);
        EXPECT_FALSE(document.controller().restoreObjectsFromArchive(2, nullptr)) << "an unknown version was read";
    }
    document.host.archive.clear();
    // Every earlier store in this file succeeds, so the false result here must come from the
    // host's refused writes being passed up to the caller.
    document.host.failWrites = true;
    EXPECT_FALSE(document.controller().storeObjectsToArchive(1, nullptr)) << "a store whose writes failed succeeded";
}
