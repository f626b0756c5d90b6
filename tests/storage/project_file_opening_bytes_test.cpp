// The fixed start of project files: the preamble, the palette block, the track count and the note-data
// flags word of the full and the snapshot forms, and the whole small file of an empty table.
#include "storage/project_file_fixture.h"

#include "platform/byte_order_io.h"
#include "storage/project_file_format.h"
#include "storage/project_file_writer.h"

namespace {

// Ten letters and a zero, seven letters and a zero, then the version byte 121 make 11 + 8 + 1 = 20
// bytes, so the palette word of a full file starts at offset 20.
const uint8_t kFullPreamble[] = {'O', 'D', 'L', 'P', 'r', 'o', 'j', 'e', 'c', 't', 0,
                                 'Q', 'u', 'e', 'n', 'd', 'a', 'l', 0, 121};
// Six letters and a zero, then the same maker text and version, make 7 + 8 + 1 = 16 bytes. Filler
// comes next in a snapshot, not the palette word.
const uint8_t kSnapshotPreamble[] = {'B', 'a', 'c', 'k', 'u', 'p', 0, 'Q', 'u', 'e', 'n', 'd', 'a', 'l', 0, 121};

// Compares bytes[at ..] with expected, naming the first byte that differs.
void ExpectBytesAt(const std::vector<uint8_t>& bytes, size_t at, const std::vector<uint8_t>& expected,
                   const char* what) {
    // The length is checked first because the loop indexes the vector without a bounds check. A
    // failed ASSERT leaves only this helper, so the calling test goes on to its next check.
    ASSERT_GE(bytes.size(), at + expected.size()) << what << ": the file is too short";
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(bytes[at + i], expected[i]) << what << ": byte " << at + i << " differs";
    }
}

}  // namespace

using ProjectFileOpeningBytes = ProjectFileFixture;

TEST_F(ProjectFileOpeningBytes, FullFormStartsWithMagicMakerVersionPaletteCountAndFlags) {
    const int32_t track = AddTrackWithNotes(3, 2);
    ASSERT_GE(track, 0);
    const std::string path = RecordFilePath("opening_full.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, track, true, 0), 1)
        << "a small project could not be saved";
    const std::vector<uint8_t> bytes = RecordFileBytes(path);
    ExpectBytesAt(bytes, 0, std::vector<uint8_t>(std::begin(kFullPreamble), std::end(kFullPreamble)),
                  "the preamble of a saved project");
    // Ten bytes from offset 20: two for the palette word, then two little-endian 32-bit values, 1
    // for the track count and 0xE4 = 228 for the flags.
    ExpectBytesAt(bytes, sizeof kFullPreamble, {0, 0, 1, 0, 0, 0, 0xE4, 0, 0, 0},
                  "the empty palette block, one track and the flags word 228");
    ExpectBytesAt(bytes, bytes.size() - 8, {0, 0, 0, 0, 0, 0, 0, 0}, "the trailer of the full form");
}

TEST_F(ProjectFileOpeningBytes, SnapshotFormHasBackupMagicFillerAndNoTrailer) {
    const int32_t track = AddTrackWithNotes(2, 1);
    ASSERT_GE(track, 0);
    // The save below gets -1 where the full-form test passes a track index, so the track to write
    // has to come from DLCurrentTrack, which the fixture sets to -1 before each test.
    DLCurrentTrack = track;
    const std::string path = RecordFilePath("opening_snapshot.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, true, true, -1, false, 0), 1)
        << "the snapshot of the current track could not be written";
    const std::vector<uint8_t> bytes = RecordFileBytes(path);
    ExpectBytesAt(bytes, 0, std::vector<uint8_t>(std::begin(kSnapshotPreamble), std::end(kSnapshotPreamble)),
                  "the preamble of a snapshot");
    ASSERT_EQ(bytes[sizeof kSnapshotPreamble], 0) << "the first filler byte of a snapshot is not 0";
    // Only the first filler byte is compared above; the rest are stepped over by their count, so
    // this test does not depend on their values.
    const size_t afterFiller = sizeof kSnapshotPreamble + kSnapshotFillerBytes;
    ExpectBytesAt(bytes, afterFiller, {0, 0, 1, 0, 0, 0, 0xE4, 0, 0, 0},
                  "the palette word 0, one track and the flags word after the filler");

    const std::u16string wide = Wide(path);
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 4096);
    ASSERT_NE(file, nullptr);
    const ProjectReadResult read = ReadProjectLayout(file, ProjectReadRequest{true, true, true, false, nullptr, nullptr});
    // ReadBytes gives 0 on success, so the loop below counts one for each byte that the layout
    // reader did not consume. It has to run before the file is closed.
    int64_t left = 0;
    uint8_t dropped = 0;
    while (ReadBytes(file, &dropped, 1) == 0) ++left;
    CloseFile(file);
    EXPECT_EQ(read.status, kProjectReadDone) << "a snapshot was not read back by the undo store's reading";
    EXPECT_TRUE(read.isBackup) << "a snapshot was not recognised by its magic";
    EXPECT_EQ(left, 0) << "a snapshot carries bytes past its view state (a trailer?)";
    // The next line uses firstTrack as an index, so a read that placed no track must end the test
    // here.
    ASSERT_EQ(read.tracksPlaced, 1u);
    EXPECT_EQ(DLTracks[read.firstTrack].noteLists[0].count, 2u) << "the snapshot lost notes";
}

TEST_F(ProjectFileOpeningBytes, EmptyTableWritesOnlyTheFixedPartsAndReadsBack) {
    const std::string path = RecordFilePath("opening_empty.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, -1, true, 0), 1)
        << "a project without tracks could not be saved";
    const std::vector<uint8_t> bytes = RecordFileBytes(path);
    // preamble 20, palette 2, count and flags 8, view state 114 without per-track zeros, trailer 8
    EXPECT_EQ(bytes.size(), 152u) << "a project of no tracks has more or fewer bytes than its fixed parts";
    // Offset 20 again: compared with the file of one track, only the low byte of the count
    // differs, 0 instead of 1.
    ExpectBytesAt(bytes, 20, {0, 0, 0, 0, 0, 0, 0xE4, 0, 0, 0}, "an empty palette, N = 0 and the flags word");

    const std::u16string wide = Wide(path);
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 4096);
    ASSERT_NE(file, nullptr);
    const ProjectReadResult read = ReadProjectLayout(file, ProjectReadRequest{});
    CloseFile(file);
    EXPECT_EQ(read.status, kProjectReadDone) << "a project of no tracks was refused";
    EXPECT_EQ(read.trackCount, 0u);
    EXPECT_EQ(read.version, kProjectFileVersion);
}
