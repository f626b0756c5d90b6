// Taking a fepped rendered sample into the Sound Palette, on a fixture FepList: a rendered Fep whose
// track holds one note per slot becomes one group per pitch in the FepCut named after the instrument
// inside the category Fep named after the plug-in, the rendered Fep and its file go, and a second
// import of the same pitches adds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_group_tree.h"
#include "document/track_fixture.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "document/effects/palette_table.h"
#include "app/fepper/rendered_samples.h"
#include "sounds/sound_library.h"
#include "document/tracks/track_content_hash.h"
#include "document/effects/palette_entry.h"
#include "scripting/instruments/vst_instrument_render.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

// Runs the import on files in a temporary folder and on tracks built by hand, so no plug-in and no
// analysis is needed. SetUp lists every built-in category and measures the slot length;
// ListRendering then places one note in each slot, writes a file and lists both as a Fep;
// GroupPitches reads back what the import stored. The FepList, the palette and the tracks are
// global, so they are reset around each test, and indexes are looked up again after an import
// because it removes and adds Feps.
class RenderedSampleImport : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        CreateAppFolders(0);
        char16_t palettes[kFolderPathCapacity];
        GetSoundPalettesPath(palettes, nullptr);
        // The folder outlives a test, so a category file left there could be taken for the result
        // of the next import. It is emptied and made again.
        std::filesystem::remove_all(WideToUtf8(palettes));
        std::filesystem::create_directories(WideToUtf8(palettes));
        DLFreeSoundPalette();
        FepListReset();
        ClearShownMessages();
        resources = FreshTestFolder("rendered_import_resources");
        // Set before any import runs, so that the resources are taken from the fresh folder;
        // TearDown removes the variable again.
        setenv("KORVO_RESOURCES", resources.c_str(), 1);
        // Every built-in category is listed already (no FepCuts), so the palette rebuild loads none.
        for (uint32_t slot = 0; slot < kBuiltInCategorySlots; ++slot) {
            const char16_t* name = kBuiltInCategoryNames[slot];
            // Some slots of the name table may be empty; they would only produce a nameless Fep.
            if (name[0] == 0) continue;
            // A leading ] in the name sends the file to the Loops folder, any other name to Sound
            // Palettes. The content is mere filler, since the listed Fep already has a track.
            const std::string file =
                resources + (name[0] == u']' ? "/Loops/" : "/Sound Palettes/") + WideToUtf8(name) + ".fep";
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            std::ofstream(file) << "shipped";
            List(name, file, AddTrack(FixtureTrack{}, false));
        }
        // Taken from the renderer's own function, so the notes follow its slot length.
        // ListRendering depends on it being set.
        slot = static_cast<float>(VstRenderedSlotSeconds(nullptr));
    }
    void TearDown() override {
        unsetenv("KORVO_RESOURCES");
        DLFreeSoundPalette();
        FepListReset();
        TrackTableFixture::TearDown();
    }

    int32_t List(const char16_t* name, const std::string& source, int32_t track) {
        const auto index = static_cast<int32_t>(FepListCount);
        // The count is raised first because FepListResize takes no size and works from it; only
        // then can the new last entry be initialized. The reference below is taken after the
        // resize, which may move the entries.
        ++FepListCount;
        EXPECT_TRUE(FepListResize());
        EXPECT_TRUE(FepListEntryInit(static_cast<uint32_t>(index)));
        FepListEntry& fep = FepListEntries[index];
        WideCopy(fep.name, kFepNameCapacity, name);
        WideCopy(fep.documentPath, kFepPathCapacity, Utf8ToWide(source).c_str());
        WideCopy(fep.sourcePath, kFepPathCapacity, Utf8ToWide(source).c_str());
        fep.track = track;
        fep.fepperState = 100;
        return index;
    }

    // A fepped rendering of the pitches: one sounding note per slot, held 1.5 s, slightly off its pitch.
    int32_t ListRendering(const std::vector<float>& pitches, const std::string& file) {
        FixtureTrack table;
        for (size_t i = 0; i < pitches.size(); ++i) {
            FixtureNote note;
            // Note i begins 0.05 s inside slot i, so its time alone tells which rendered pitch it
            // belongs to.
            note.start = slot * static_cast<float>(i) + 0.05f;
            note.end = note.start + 1.5f;
            note.frames = 150;
            // Equal temperament with pitch 69 at 440 Hz. The added 0.2 semitone makes pitch 69
            // about 445.1 Hz, so a group at exactly the nominal pitch shows that the import
            // corrected the note.
            note.fundamental = 440.0f * std::pow(2.0f, (pitches[i] + 0.2f - 69.0f) / 12.0f);
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table, false);
        for (size_t i = 0; i < pitches.size(); ++i) {
            DLNote& note = NoteAt(track, static_cast<uint32_t>(i));
            note.part.pitch = pitches[i] + 0.2f;
            FillTestSamples(note.part.body);
        }
        std::ofstream(file) << "rendered";
        // Only the last extension is dropped, so the Fep name keeps the dotted fields that the
        // import reads.
        const std::u16string name = Utf8ToWide(std::filesystem::path(file).stem().string());
        return List(name.c_str(), file, track);
    }

    // The first member pitches of the groups of the FepCut's track, in list order.
    static std::vector<float> GroupPitches(int32_t category, int32_t cut) {
        std::vector<float> pitches;
        const int32_t track = FepListEntries[category].cuts[cut].track;
        for (NoteGroupNode* group = DLTracks[track].groupHead; group != nullptr; group = group->next) {
            // A group without members has no first note to read.
            if (group->memberCount == 0) continue;
            pitches.push_back(NoteAt(track, group->members[0]).part.pitch);
        }
        return pitches;
    }

    std::string resources;
    float slot = 0.0f;
};

TEST_F(RenderedSampleImport, EachSlotBecomesAGroupAtItsPitchInTheInstrumentsFepCut) {
    // The name carries the plug-in, the instrument, then the lowest pitch, the highest and the
    // step: 36 to 60 by 12 gives 36, 48 and 60, one for each note below.
    const std::string file = ::testing::TempDir() + "/#TestSynth#.Pad.36.60.12.5.0.wav";
    const int32_t rendered = ListRendering({36.0f, 48.0f, 60.0f}, file);
    // Counted with the rendered Fep already listed. The import takes that one out and puts the new
    // category in, so the total must come out equal.
    const uint32_t before = FepListCount;
    ASSERT_TRUE(DLImportRenderedSamples(rendered)) << "the rendered Fep was not imported";

    EXPECT_FALSE(std::filesystem::exists(file)) << "the rendered file was kept";
    EXPECT_EQ(FepListFindByName(Utf8ToWide(std::filesystem::path(file).stem().string()).c_str()), -1)
        << "the rendered Fep stayed in the FepList";
    EXPECT_EQ(FepListCount, before) << "the category Fep was not added in place of the rendered one";
    const int32_t category = FepListFindByName(u"#TestSynth#");
    ASSERT_GE(category, 0) << "no category Fep named after the plug-in";
    const int32_t cut = FepCutFindByName(category, u"Pad");
    ASSERT_GE(cut, 0) << "no FepCut named after the instrument";
    EXPECT_EQ(GroupPitches(category, cut), (std::vector<float>{36.0f, 48.0f, 60.0f}))
        << "the FepCut does not hold one group per rendered pitch at that pitch";
    const int64_t fingerprint = FepListEntries[category].cuts[cut].fingerprint;
    EXPECT_NE(fingerprint, 0) << "the saved FepCut has no fingerprint";
    // The palette key of a sound is derived from the fingerprint of its saved FepCut, which ties
    // the palette entry to this very cut.
    EXPECT_NE(PaletteEntryFind(SoundKeyFromFingerprint(static_cast<uint64_t>(fingerprint))), nullptr)
        << "the Sound Palette does not list the new sound";

    // Importing the same pitches again, with one more, adds only the new pitch.
    const std::string again = ::testing::TempDir() + "/#TestSynth#.Pad.36.72.12.5.0.wav";
    ASSERT_TRUE(DLImportRenderedSamples(ListRendering({36.0f, 48.0f, 60.0f, 72.0f}, again)));
    const int32_t category2 = FepListFindByName(u"#TestSynth#");
    ASSERT_GE(category2, 0);
    // The track of a cut can be read only once its Fep is loaded, and after the second import that
    // is not a given.
    ASSERT_TRUE(FepListEnsureLoaded(category2, nullptr, 0)) << "the saved category Fep does not load";
    EXPECT_EQ(GroupPitches(category2, FepCutFindByName(category2, u"Pad")),
              (std::vector<float>{36.0f, 48.0f, 60.0f, 72.0f}))
        << "a second import added pitches that were there already, or missed the new one";
}

TEST_F(RenderedSampleImport, AQueuedImportWaitsForTheMainQueue) {
    const std::string file = ::testing::TempDir() + "/#TestSynth#.Pad.36.36.12.5.0.wav";
    const int32_t rendered = ListRendering({36.0f}, file);
    // The id is noted before queuing, since the index stops being valid once the import removes
    // the Fep.
    const uint32_t id = FepListEntries[rendered].fepId;
    DLQueueRenderedSampleImport(id);
    EXPECT_EQ(FepListFindByName(u"#TestSynth#"), -1) << "the import ran before the main queue was drained";
    DrainMainQueue();
    // Starts at 0 so that the expected -1 can only come from the lookup itself.
    int32_t index = 0;
    FepListFindById(id, &index, nullptr);
    EXPECT_EQ(index, -1) << "the rendered Fep is still listed after the queued import";
    EXPECT_GE(FepListFindByName(u"#TestSynth#"), 0) << "the queued import made no category Fep";
}

TEST_F(RenderedSampleImport, AFepThatIsNoRenderingIsLeftAlone) {
    // The track is built just like that of a rendering; only the file name lacks the plug-in,
    // instrument and pitch fields, so the name must decide.
    const std::string file = ::testing::TempDir() + "/song.wav";
    const int32_t plain = ListRendering({60.0f}, file);
    const uint32_t before = FepListCount;
    EXPECT_FALSE(DLImportRenderedSamples(plain));
    EXPECT_EQ(FepListCount, before) << "a plain Fep was removed";
    EXPECT_TRUE(std::filesystem::exists(file)) << "a plain Fep's source was deleted";
    EXPECT_FALSE(DLImportRenderedSamples(-1));
    // The count is the first index past the end; together with -1 it checks both edges of the
    // valid range.
    EXPECT_FALSE(DLImportRenderedSamples(static_cast<int32_t>(FepListCount)));
    // The refused import leaves the file in place, so the test has to delete it.
    std::filesystem::remove(file);
}

}  // namespace
