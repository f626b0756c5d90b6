// Setting and removing a Fep's background image: the refusals for no Fep and for a FepCut, a file that
// cannot be read keeping the image the Fep had, and one undo step that gives the old image back. The
// document is the undo store's small song; files are written into a fresh test folder. No GL runs, so
// no texture is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/background_image.h"
#include "storage/undo_fixture.h"
#include "support/shown_messages.h"

namespace {

class BackgroundImage : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        ClearShownMessages();
        MakeSong(2);
        folder = FreshTestFolder("background_image");
        SetImage({1, 2, 3});
    }

    // Gives the current track the image bytes.
    void SetImage(const std::vector<uint8_t>& bytes) {
        DLTrack& track = DLTracks[song];
        std::free(track.backgroundImage);
        track.backgroundImage = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), track.backgroundImage);
        track.backgroundImageSize = static_cast<uint32_t>(bytes.size());
    }

    std::vector<uint8_t> Image() const {
        const DLTrack& track = DLTracks[song];
        if (track.backgroundImage == nullptr) return {};
        return std::vector<uint8_t>(track.backgroundImage, track.backgroundImage + track.backgroundImageSize);
    }

    // A file in the test folder with the bytes; returns its path.
    std::u16string File(const std::string& name, const std::vector<uint8_t>& bytes) const {
        WriteRawFile(folder + "/" + name, bytes);
        return Utf8ToWide(folder + "/" + name);
    }

    std::string folder;
};

TEST_F(BackgroundImage, RefusalsAndUnreadableFilesKeepTheImage) {
    struct Row {
        const char* name;
        void (*arrange)(BackgroundImage* test);
        std::string file;  // empty: a file that does not exist
        const char16_t* message;
    };
    const Row rows[] = {
        {"a FepCut shown", [](BackgroundImage*) { FepListEntries[CurrentFep].currentCut = 1; }, "new.png",
         u"Background images can only be added to the main Fep, not Fepples or FepCuts."},
        {"no current Fep", [](BackgroundImage*) { CurrentFep = -1; }, "new.png",
         u"First open the Fep to add the background image to."},
        {"a missing file", [](BackgroundImage*) {}, "", u""},
        {"an empty file", [](BackgroundImage*) {}, "empty.png", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const int32_t steps = History().count;
        const std::u16string path = row.file.empty() ? Utf8ToWide(folder + "/missing.png")
                                    : row.file == "empty.png" ? File(row.file, {})
                                                              : File(row.file, {9, 9, 9, 9});
        const int32_t fep = CurrentFep;
        row.arrange(this);
        EXPECT_FALSE(SetBackgroundImage(path.c_str())) << "the image was taken";
        CurrentFep = fep;
        FepListEntries[CurrentFep].currentCut = 0;
        EXPECT_EQ(LastShownMessage(), std::u16string(row.message)) << "wrong message";
        EXPECT_EQ(Image(), std::vector<uint8_t>({1, 2, 3})) << "the Fep lost its image";
        EXPECT_EQ(History().count, steps) << "a refused image stored an undo step";
    }
}

TEST_F(BackgroundImage, ANewImageReplacesTheOldWithOneUndoStep) {
    const int32_t steps = History().count;
    ASSERT_TRUE(SetBackgroundImage(File("new.png", {7, 8, 9, 10}).c_str())) << "a readable file was refused";
    EXPECT_EQ(Image(), std::vector<uint8_t>({7, 8, 9, 10})) << "the Fep does not hold the file's bytes";
    EXPECT_EQ(History().count, steps + 1) << "setting the image should store one undo step";
    UndoCommand(0);
    EXPECT_EQ(Image(), std::vector<uint8_t>({1, 2, 3})) << "undo did not give the old image back";
}

TEST_F(BackgroundImage, RemovingTheImageCanBeUndone) {
    RemoveBackgroundImage(-1);
    EXPECT_TRUE(Image().empty()) << "the image is still there";
    UndoCommand(0);
    EXPECT_EQ(Image(), std::vector<uint8_t>({1, 2, 3})) << "undo did not give the removed image back";
}

}  // namespace
