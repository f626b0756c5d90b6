// Merging the finished stem Feps of a pre-separated Fep back into it, through the real FepList and
// project files: the Fep's project file moves into the Feps folder as the first
// stem's, the other stems' notes and layers are merged into its track, the stems' files are deleted only
// once they are in, and the saved Fep reads back whole. A failed step tells the user and keeps the stem
// files not yet merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "app/fepper/fepper_stem_merge.h"
#include "app/fepper/fepper_stem_collection.h"
#include "engine/fepper_fixture.h"
#include "platform/folders.h"
#include "document/feps/fep_list_marks.h"
#include "storage/project_open.h"
#include "storage/project_save.h"
#include "document/body_fixture.h"

namespace {

// Builds a finished Fep with one cut per stem in the global Fep list, puts real stem projects on
// disk, calls FepperMergeFinished and checks the list entry, the track table, the disk and the
// shown message. FinishedFep comes first, because StemFile asks for a stem's path by the Fep's
// index and the cut's index, and SaveStem then writes to that path. The Fep list, the track table,
// the current indices and FepperMergeRequest are globals shared with the code under test. SaveStem
// leaves the track table empty, so the merge has to take the stems from their files.
class FepperStemMerge : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        // The track table and both current indices outlast a test. With -1 nothing counts as open,
        // which the first test needs for its check that the merged Fep becomes the current one.
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        CurrentFep = -1;
        folder = FreshTestFolder("stem-feps");
    }
    void TearDown() override {
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        CurrentFep = -1;
        FepperFixture::TearDown();
    }

    // A finished Fep "Song" whose project file was folder/Song.fep, with one finished FepCut per stem.
    int32_t FinishedFep(std::initializer_list<const char16_t*> cutNames) {
        const int32_t index = AddFep(u"Song", -1, std::initializer_list<int32_t>{});
        FepListEntry& entry = FepListEntries[index];
        // Only the path is set here. It lies outside the Feps folder, so the first test can tell
        // that the merge changed it.
        WideCopy(entry.documentPath, kFepPathCapacity, Utf8ToWide(folder + "/Song.fep").c_str());
        entry.fepperState = kFepperStateFinished;
        entry.fepperBits = kFepperWantFourStem;
        entry.cuts = static_cast<FepCutEntry*>(calloc(cutNames.size(), sizeof(FepCutEntry)));
        // cutCount is both the number of filled cuts and the index of the next free one, so it
        // goes up only after the cut is filled. The name and state are set after FepCutEntryInit,
        // so the init cannot overwrite them.
        for (const char16_t* cutName : cutNames) {
            FepCutEntry& cut = entry.cuts[entry.cutCount];
            FepCutEntryInit(&cut, index);
            WideCopy(cut.name, kFepCutNameCapacity, cutName);
            cut.separationState = kFepperStateFinished;
            ++entry.cutCount;
        }
        // The request holds the Fep's id, while the helper returns its index in FepListEntries.
        // The two must not be mixed up.
        FepperMergeRequest = entry.fepId;
        return index;
    }

    // The path comes from FepperFepFilePath instead of being spelled out, so the tests do not
    // depend on how stem files are named. EXPECT is used because ASSERT cannot leave a function
    // that returns a value.
    static std::u16string StemFile(int32_t fep, int32_t cut) {
        char16_t path[kFepperFilePathUnits];
        EXPECT_TRUE(FepperFepFilePath(fep, cut, path)) << "no project file for the stem";
        return path;
    }

    // Saves a stem's project file: one track of `notes` notes from `start` on, on one layer.
    static void SaveStem(const std::u16string& path, uint16_t layerId, const char16_t* layerName, uint32_t notes,
                         float start) {
        const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        ASSERT_GE(index, 0);
        DLTrack& track = DLTracks[index];
        track.timeStep = 0.01;
        DLTrackTables* tables = DLTrackTablesOf(&track);
        tables->layers[0] = DLLayer{};
        tables->layers[0].id = layerId;
        WideCopy(tables->layers[0].name, kLayerNameUnits, layerName);
        track.layerCount = 1;
        // The loop below raises the count itself, one per note. The total of 6 notes in the first
        // test (2 + 3 + 1) holds only if the count is still 0 after this call.
        ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(index), 0, notes), 1u);
        for (uint32_t i = 0; i < notes; ++i) {
            DLNote& note = track.noteLists[0].notes[track.noteLists[0].count++];
            DLNoteInit(&note, 1);
            // Notes begin 0.2 apart and last 0.1. Three notes from 0.05 on begin at 0.05, 0.25 and
            // 0.45.
            const float t = start + 0.2f * static_cast<float>(i);
            // The four start fields get one value, and so do the four end fields below, so the
            // expected order is the same whichever of them is sorted by.
            note.sourceStart = note.start = note.placementStart = note.sortedStart = t;
            note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = t + 0.1f;
            note.part.pitch = 60.0f;
            note.part.volume = 1000;
            // release() hands the body to the note as a bare pointer, so it is not freed at the
            // end of this statement.
            note.part.body = MakeBody(10, {1}, false, 0.01f, 261.6f).release();
            // A layer with id 0 keeps 0 in the track's layer table but is written as 65535 in the
            // note's body. The drums stem, saved with id 0, covers this case.
            note.part.body->layerBlock[0].layerId = layerId == 0 ? 65535 : layerId;
        }
        ASSERT_EQ(DLSaveProject(path.c_str(), -1, true, false, false, index, true, 0), 1) << "a stem was not saved";
        // Emptying the table makes the saved file the only copy of the stem and lets the next stem
        // start from an empty table.
        DLRemoveAllTracks(1, 0);
    }

    static bool Exists(const std::u16string& path) { return std::filesystem::exists(std::filesystem::path(path)); }

    std::string folder;
};

// The stems' notes interleave: vocals begin at 0.0 and 0.2, drums at 0.05, 0.25 and 0.45, bass at
// 0.1. Joining the lists without sorting would put 0.05 after 0.2 and fail the order check. The
// layer ids 9, 0 and 4 are out of order for the same reason.
TEST_F(FepperStemMerge, StemsAreMergedIntoTheFepWhichIsSavedInTheFepsFolderAndOpened) {
    const int32_t fep = FinishedFep({u"Song_vocals.wav", u"Song_drums.wav", u"Song_bass.wav"});
    const std::u16string vocals = StemFile(fep, 0);
    const std::u16string drums = StemFile(fep, 1);
    const std::u16string bass = StemFile(fep, 2);
    SaveStem(vocals, 9, u"Voice", 2, 0.0f);
    SaveStem(drums, 0, u"Other", 3, 0.05f);
    SaveStem(bass, 4, u"Bass", 1, 0.1f);

    ASSERT_TRUE(FepperMergeFinished()) << "finished stems were not merged";
    // 0x7FFFFFFF is the value that means no merge is requested.
    EXPECT_EQ(FepperMergeRequest, 0x7FFFFFFFu) << "the merge request was kept";
    EXPECT_TRUE(LastShownMessage().empty()) << "a good merge showed: " << WideToUtf8(LastShownMessage().c_str());
    for (const std::u16string& stem : {vocals, drums, bass}) {
        EXPECT_FALSE(Exists(stem)) << "a merged stem's project file was left: " << WideToUtf8(stem.c_str());
    }
    char16_t inFeps[kFolderPathCapacity];
    GetFepsPath(inFeps, u"Song.fep");
    const FepListEntry& entry = FepListEntries[fep];
    EXPECT_EQ(std::u16string(entry.documentPath), std::u16string(inFeps)) << "the Fep's file is not in the Feps folder";
    EXPECT_EQ(entry.loadCount, 1);
    EXPECT_EQ(CurrentFep, fep) << "the merged Fep was not opened while nothing else was open";

    const DLTrack& track = DLTracks[entry.track];
    EXPECT_EQ(track.noteLists[0].count, 6u) << "the stems' notes are not all in the Fep";
    for (uint32_t i = 1; i < track.noteLists[0].count; ++i) {
        EXPECT_LE(track.noteLists[0].notes[i - 1].start, track.noteLists[0].notes[i].start) << "notes not sorted";
    }
    std::vector<uint16_t> layerIds;
    for (uint32_t k = 0; k < track.layerCount; ++k) layerIds.push_back(track.tables->layers[k].id);
    EXPECT_EQ(layerIds.size(), 3u) << "the stems' layers are not all in the Fep";
    std::vector<uint16_t> ordered = layerIds;
    // The comparison puts id 0 behind every other id and is false for two equal ids, as std::sort
    // requires. The ids 9, 0, 4 become 4, 9, 0.
    std::sort(ordered.begin(), ordered.end(), [](uint16_t a, uint16_t b) { return a != 0 && (b == 0 || a < b); });
    EXPECT_EQ(layerIds, ordered) << "layers are not by id with layer 0 last";

    // The saved Fep reads back with every stem's notes.
    DLRemoveAllTracks(1, 0);
    const int32_t read = DLOpenProject(inFeps, -1, false, true, false, 0, 0, true, -1, -1, 0, 0, 0, 1);
    ASSERT_GE(read, 0) << "the merged Fep's file could not be read";
    EXPECT_EQ(DLTracks[read].noteLists[0].count, 6u) << "the saved Fep lost stems' notes";
}

// The missing file is the middle one, so the merge fails with one stem already read and one still
// to come. The bass file must survive, since its notes exist nowhere else.
TEST_F(FepperStemMerge, AStemThatCannotBeReadStopsTheMergeAndKeepsTheStemsAfterIt) {
    const int32_t fep = FinishedFep({u"Song_vocals.wav", u"Song_drums.wav", u"Song_bass.wav"});
    const std::u16string vocals = StemFile(fep, 0);
    const std::u16string drums = StemFile(fep, 1);
    const std::u16string bass = StemFile(fep, 2);
    SaveStem(vocals, 9, u"Voice", 2, 0.0f);
    SaveStem(bass, 4, u"Bass", 1, 0.1f);  // the drums' file is missing

    EXPECT_FALSE(FepperMergeFinished());
    EXPECT_EQ(WideToUtf8(LastShownMessage().c_str()), WideToUtf8(kFepperMergeFailed));
    EXPECT_TRUE(Exists(bass)) << "a stem not yet merged was deleted";
    EXPECT_EQ(FepperMergeRequest, 0x7FFFFFFFu) << "a failed merge would be tried again at every idle";
}

TEST_F(FepperStemMerge, NothingHappensWithoutARequestOrForAFepNoLongerListed) {
    EXPECT_FALSE(FepperMergeFinished()) << "a merge ran without a request";
    // This test adds no Fep, so the id stands for one that has left the list. The request must
    // still be cleared, but without a message.
    FepperMergeRequest = 12345;
    EXPECT_FALSE(FepperMergeFinished()) << "a merge ran for a Fep that is not listed";
    EXPECT_EQ(FepperMergeRequest, 0x7FFFFFFFu);
    EXPECT_TRUE(LastShownMessage().empty());
}

}  // namespace
