// Damaged project files (tests/storage/data/project_*, and records changed in a saved project): a
// notation list, a note list, a background image or a note body's frames that claim more than the rest
// of the file can hold are refused at once with the open-error message, a track effect list that cannot
// be read leaves no track behind, and the open leaves the documents that were there before, and the
// file, as they were.
#include "storage/project_open_fixture.h"

#include <chrono>
#include <string>
#include <vector>

#include "document/effect_type_constants.h"
#include "document/notes/note_access.h"
#include "document/tracks/track_table.h"
#include "platform/message_text.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "support/test_files.h"

class DamagedProject : public ProjectOpenFixture {};

TEST_F(DamagedProject, CountsAndSizesPastTheEndAreRefusedAtOnce) {
    struct Row { const char* file; const char* what; };
    const Row kRows[] = {
        {"project_huge_notation_count.fep", "the first notation list claims 2^31 - 16 elements"},
        {"project_huge_second_notation_count.fep", "the second notation list claims 2^31 - 16 elements"},
        {"project_notation_count_past_end.fep", "30 elements claimed, fewer bytes than that left"},
        {"project_note_count_past_end.fep", "four million notes claimed in a 1 KB file"},
        {"project_huge_background_image.fep", "a background image of 4 GB claimed"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::string path = std::string(KORVO_TEST_DATA_DIR) + "/" + row.file;
        const std::vector<uint8_t> before = FileBytes(path);
        ASSERT_FALSE(before.empty()) << "the crafted file is missing";
        Reset();
        const int32_t earlier = AddTrackWithNotes(7, 1);
        ASSERT_GE(earlier, 0);
        ClearShownMessages();

        const auto start = std::chrono::steady_clock::now();
        const int32_t result =
            DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, true, -1, -1, 0, 0, 0, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result, -1) << "a project with a damaged notation count was opened";
        EXPECT_LT(seconds, 0.5) << "refusing a small damaged project took " << seconds << " s";
        EXPECT_GE(ShownMessageCount(), 1u) << "the user was not told the project cannot be opened";
        uint32_t inUse = 0;
        for (uint32_t t = 0; t < DLNumTracks; ++t) inUse += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
        EXPECT_EQ(inUse, 1u) << "the refused open left a half-read track behind";
        EXPECT_EQ(DLTracks[earlier].noteLists[0].count, 7u) << "the document open before changed";
        EXPECT_EQ(FileBytes(path), before) << "opening a damaged project changed the file";
    }
}

TEST_F(DamagedProject, NoteBodyFrameRangesTheRestOfTheFileCannotHoldAreRefused) {
    // One note whose body has 10 frames and harmonics of one and two layers, saved as this program
    // saves it; each row then changes one field of the body record in the saved bytes.
    Reset();
    const int32_t source = AddTrackWithNotes(1, 1);
    ASSERT_GE(source, 0);
    const std::vector<uint8_t> saved = FileBytes(Save(source, "one_body.fep"));
    // The body record: its marker 672, first frame 0 and end frame 10.
    const size_t body = Find(saved, {0xA0, 0x02, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0});
    ASSERT_LT(body, saved.size()) << "the saved body record was not found";
    // Fields after the marker: the frame range, the harmonic and layer counts, the flags, the time step,
    // the curve kind, two curves of 10 values and the body words; then harmonic 0's stored frames.
    constexpr size_t kFirstFrame = 4, kEndFrame = 8, kFlags = 15, kFirstHarmonicFrames = 112;
    ASSERT_EQ(saved[body + kFirstHarmonicFrames], 10) << "the body record's layout changed";

    struct Field { size_t offset; uint32_t value; uint32_t bytes; };
    struct Row { const char* what; std::vector<Field> fields; };
    const Row kRows[] = {
        {"an end frame of 2^31 - 1", {{kEndFrame, 0x7FFFFFFF, 4}}},
        {"a range from -2^31 to 2^31 - 1", {{kFirstFrame, 0x80000000, 4}, {kEndFrame, 0x7FFFFFFF, 4}}},
        {"a million frames in a file of a few kilobytes", {{kEndFrame, 1000000, 4}}},
        {"a percussion body of 2^31 - 1 frames", {{kFlags, 0x8000, 2}, {kEndFrame, 0x7FFFFFFF, 4}}},
        {"a harmonic storing 2^31 - 1 frames", {{kFirstHarmonicFrames, 0x7FFFFFFF, 4}}},
    };
    char16_t refusal[512];
    LoadString(0, "ER_DLODLOpenError", refusal, 512);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = saved;
        for (const Field& field : row.fields) {
            for (uint32_t i = 0; i < field.bytes; ++i) {
                bytes[body + field.offset + i] = static_cast<uint8_t>(field.value >> (8 * i));
            }
        }
        const std::string path = RecordFilePath("damaged_body.fep");
        WriteBytes(path, bytes);
        Reset();
        const int32_t earlier = AddTrackWithNotes(7, 1);
        ASSERT_GE(earlier, 0);
        ClearShownMessages();

        EXPECT_EQ(DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, true, -1, -1, 0, 0, 0, 0), -1)
            << "a project whose note body claims more than the file holds was opened";
        EXPECT_EQ(LastShownMessage(), std::u16string(refusal)) << "the user was not told the project is damaged";
        uint32_t inUse = 0;
        for (uint32_t t = 0; t < DLNumTracks; ++t) inUse += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
        EXPECT_EQ(inUse, 1u) << "the refused open left a half-read track behind";
        EXPECT_EQ(DLTracks[earlier].noteLists[0].count, 7u) << "the document open before changed";
        EXPECT_EQ(FileBytes(path), bytes) << "opening a damaged project changed the file";
    }
}

TEST_F(DamagedProject, TrackEffectListThatCannotBeReadLeavesNoFailureCountOnTheTrack) {
    // One track with one effect entry acting on layer 131, saved as this program saves it; each row
    // damages the entry so that the track's effect list fails to read, and each is opened both as a
    // document and in the snapshot form.
    Reset();
    const int32_t source = AddTrackWithNotes(1, 1);
    ASSERT_GE(source, 0);
    DLTrack& track = DLTracks[source];
    ASSERT_TRUE(EffectListReserve(&track.effects, &track.effectCompanions, 0, &track.effectCapacity, 1));
    EffectEntry& effect = track.effects[0];
    effect.key = 0x0000000500000008ULL;
    ASSERT_TRUE(EffectEntryAllocSlots(&effect, DLEffectValueCount(8), 0));
    effect.start = 1.0f;
    effect.end = 2.5f;
    track.effectCompanions[0].count = 1;
    track.effectCompanions[0].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    track.effectCompanions[0].layerIds[0] = 131;
    track.effectCount = 1;
    const std::vector<uint8_t> saved = FileBytes(Save(source, "track_effect.fep"));
    FreeOwnedEffectList(&track.effects, &track.effectCompanions, &track.effectCount, &track.effectCapacity);
    // The entry: its key, then its stored slot count; later its layer companion (flag 1, one id, 131).
    const size_t key = Find(saved, {0x08, 0, 0, 0, 0x05, 0, 0, 0});
    ASSERT_LT(key, saved.size()) << "the saved track effect was not found";
    const size_t companion = key + Find({saved.begin() + key, saved.end()}, {1, 0, 1, 0, 131, 0});
    ASSERT_LT(companion, saved.size()) << "the saved effect's layer companion was not found";

    struct Row { const char* what; size_t offset; uint8_t value; };
    const Row kRows[] = {
        {"an entry storing 200 value slots", key + 8, 200},
        {"a layer companion with an unknown flag", companion, 2},
    };
    struct Mode { const char* what; bool snapshot; };
    const Mode kModes[] = {{"opened as a document", false}, {"opened in the snapshot form", true}};
    for (const Row& row : kRows) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(row.what) + ", " + mode.what);
            std::vector<uint8_t> bytes = saved;
            bytes[row.offset] = row.value;
            const std::string path = RecordFilePath("damaged_track_effect.fep");
            WriteBytes(path, bytes);
            Reset();
            const int32_t earlier = AddTrackWithNotes(7, 1);
            ASSERT_GE(earlier, 0);
            ClearShownMessages();

            const int32_t result =
                mode.snapshot
                    ? DLOpenProject(Wide(path).c_str(), -1, true, true, false, 0, 0, true, -1, -1, 0, 0, 0, 1)
                    : DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, true, -1, -1, 0, 0, 0, 0);
            EXPECT_EQ(result, -1) << "a project whose track effect list cannot be read was opened";
            EXPECT_TRUE(TrackTableIsValid()) << "a track kept an effect count without its effects";
            uint32_t inUse = 0;
            for (uint32_t t = 0; t < DLNumTracks; ++t) inUse += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
            EXPECT_EQ(inUse, 1u) << "the refused open left a half-read track behind";
            EXPECT_EQ(DLTracks[earlier].noteLists[0].count, 7u) << "the document open before changed";
            EXPECT_EQ(FileBytes(path), bytes) << "opening a damaged project changed the file";
        }
    }
}
