// Creating Feps: unique names without a path, a Fep named after an audio file, a palette name taken
// whole, the refusals of quiet creation over an existing file and of a palette name that would leave
// its folder, and each new Fep's empty one-bar track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_view_hooks.h"
#include "fep_owned_track_fixture.h"
#include "platform/file_operations.h"
#include "document/feps/fep_naming.h"
#include "support/scoped_hook.h"
#include "support/test_files.h"
#include "support/watched_changes.h"

namespace {

// Fixture for creating Feps against the real FepActivate, with a watch on the added-document
// event. Each test starts with no current Fep, so a CurrentFep equal to a new index can only come
// from the creation under test.
class FepCreation : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        CurrentFep = -1;
    }
    static std::u16string Name(int32_t fep) { return FepListEntries[fep].name; }
    static std::u16string FileName(int32_t fep) {
        // The part after the last slash is the file name: for "/music/song.fep" rfind gives 6 and
        // the text from 7 on is "song.fep". Without a slash rfind gives npos, npos + 1 wraps to 0,
        // and the whole path is returned.
        const std::u16string path = FepListEntries[fep].documentPath;
        return path.substr(path.rfind(u'/') + 1);
    }

    WatchedChanges added_{DocumentChange::FepDocumentAdded};
    // Copies the installed table and replaces just activate, so the other view hooks keep what was
    // installed before.
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, [] {
        FepViewHooks hooks = InstalledHook(SetFepViewHooks);
        hooks.activate = FepActivate;
        return hooks;
    }()};
};

TEST_F(FepCreation, NewFepsGetUniqueNamesAndAnEmptyBar) {
    const int32_t first = FepCreate(nullptr, 1, 0, 0);
    const int32_t second = FepCreate(nullptr, 1, 0, 0);
    // Asserted rather than expected, because both indexes are used on FepListEntries below and a
    // refusal gives -1.
    ASSERT_EQ(first, 0) << "the first Fep was not created";
    ASSERT_EQ(second, 1) << "the second Fep was not created";
    EXPECT_NE(FileName(first), FileName(second)) << "two new Feps share a file name";
    EXPECT_EQ(Name(first) + u".fep", FileName(first)) << "the Fep is not named after its file";
    const int32_t track = FepListEntries[second].track;
    ASSERT_GE(track, 0) << "the new Fep has no track";
    EXPECT_EQ(DLTracks[track].barCount, 1u) << "the new Fep does not have one bar";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 0u) << "the new Fep is not empty";
    EXPECT_EQ(CurrentFep, second) << "the new Fep was not made current";
    // The watch covers the whole test, so a creation that reported itself twice would fail here as
    // well as one that stayed silent.
    EXPECT_EQ(added_.Count(), 2u) << "the scripts were not told of each new Fep";
}

TEST_F(FepCreation, APathNamesTheFepAndQuietCreationRefusesAnExistingFile) {
    const int32_t song = FepCreate(u"/music/song.wav", 0, 0, 0);
    ASSERT_GE(song, 0);
    EXPECT_EQ(Name(song), u"song") << "the Fep is not named after the audio file";
    EXPECT_EQ(FileName(song), u"song.fep") << "the document file does not end in .fep";

    // The '#' at both ends makes this a palette name. The marks stay in the stored name and in the
    // file name; only the display text drops them.
    const int32_t palette = FepCreate(u"#Strings#", 0, 0, 0);
    ASSERT_GE(palette, 0);
    EXPECT_EQ(Name(palette), u"#Strings#") << "the palette name was not taken whole";
    EXPECT_EQ(FileName(palette), u"#Strings#.fep") << "the palette's file is not its name with .fep";

    // Taken after the two accepted creations, so that both refusals below are measured against the
    // same count.
    const uint32_t count = FepListCount;
    EXPECT_EQ(FepCreate(u"#a/../../b#", 0, 0, 0), -1) << "a palette name leaving its folder was accepted";
    const std::string folder = FreshTestFolder("creation");
    // One byte is enough: the refusal has to come from the file being there, not from its
    // contents.
    WriteRawFile(folder + "/taken.fep", {1});
    // Widens the folder byte by byte, which gives the right path as long as the folder name is
    // plain ASCII.
    const std::u16string taken = std::u16string(folder.begin(), folder.end()) + u"/taken.fep";
    EXPECT_EQ(FepCreate(taken.c_str(), 0, 1, 0), -1) << "quiet creation over an existing file was accepted";
    EXPECT_EQ(FepListCount, count) << "a refused creation changed the FepList";
}

}  // namespace

TEST_F(FepCreation, SaveNowWritesTheNewDocumentAndClearsItsMarksOnlyWhenWritten) {
    struct Written {
        std::u16string path;
        int32_t fep;
        int32_t track;
    };
    // The saveProject lambda captures nothing, so what it records and what it returns live in
    // statics. They outlast a pass, which is why both are set again at the start of each.
    static std::vector<Written> written;
    static int32_t saveResult = 1;
    for (const int32_t result : {1, 0}) {
        SCOPED_TRACE(result == 1 ? "the write succeeds" : "the write fails");
        written.clear();
        saveResult = result;
        FepCutHooks hooks = InstalledHook(SetFepCutHooks);
        // The entry carries a changed mark into the write, so a clear after it shows.
        hooks.saveProject = [](const char16_t* path, int32_t fep, int32_t track) {
            written.push_back({path, fep, track});
            FepListEntries[fep].flags |= kFepChanged;
            return saveResult;
        };
        // Lives for one pass of the loop, so the next pass copies its table after this one has
        // gone.
        ScopedHook<FepCutHooks> saving{SetFepCutHooks, hooks};
        const int32_t fep = FepCreate(nullptr, 0, 0, 1);
        // Expected in both passes: a write that returns 0 still leaves a created Fep and its
        // index, only with its changed marks kept.
        ASSERT_GE(fep, 0);
        ASSERT_EQ(written.size(), 1u) << "saveNow did not write the new document";
        EXPECT_EQ(written[0].path, std::u16string(FepListEntries[fep].documentPath)) << "written to the wrong file";
        EXPECT_EQ(written[0].fep, fep);
        EXPECT_EQ(written[0].track, FepListEntries[fep].track);
        // With result 1 the mark set during the write must be gone, so both sides are true. With
        // result 0 it must still be there, so both sides are false.
        EXPECT_EQ((FepListEntries[fep].flags & kFepChanged) == 0, result == 1)
            << "the changed marks do not follow the write";
        // Emptied so that the next creation, whose last argument is 0, is judged by its own writes
        // alone.
        written.clear();
        EXPECT_GE(FepCreate(nullptr, 0, 0, 0), 0);
        EXPECT_TRUE(written.empty()) << "a Fep was written without saveNow";
    }
}
