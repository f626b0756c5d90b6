// Road 1: fepping the mix as a user does. korvo started with the mix on its command line, File > Add Fep
// (Ctrl+O) with the path typed into the open panel, the file dropped on the main window from a file
// manager, and a second korvo handing the file to the running one; each confirms the Fep options and
// waits until the view shows notes. The Fep's project file, read back with the program's own project
// reader, must hold the mix's notes on the track's own layers and the bar lines that rhythm detection
// found, and the program must end with 0 when its window closes.
#include <gtest/gtest.h>

#include <string>

#include "roads/road_fep_steps.h"
#include "roads/road_file_drop.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

class FepRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
        mix = &RoadFixtureMix(&why);
        ASSERT_FALSE(mix->wave.empty()) << why;
    }
    // The Fep shown, its file read back and checked, the program closed in order.
    void ExpectTheMixFepped(KorvoSession& korvo) {
        ASSERT_TRUE(ConfirmFepOptions(korvo)) << "the Fep options did not come and go: " << korvo.Errors();
        EXPECT_TRUE(WaitForNotesShown(korvo)) << "the view never showed the Fep's notes: " << korvo.Errors();
        const fs::path fep = FepFileFor(korvo, mix->wave);
        // The Fepper writes the file while the view already shows the notes: wait until it reads whole.
        SavedProject saved;
        ASSERT_TRUE(WaitUntil(60.0, [&] { return (saved = ReadSavedProject(fep)).isRead; }))
            << "no readable Fep file was saved: " << fep;
        EXPECT_EQ(WhatIsWrongWithTheFep(saved, *mix), "") << "the Fep of the mix is wrong";
        EXPECT_TRUE(korvo.WaitWhileFepping()) << "the Fepper never finished";
        EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
        EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
    }
    const FixtureMix* mix = nullptr;
};

TEST_F(FepRoad, AFileOnTheCommandLineIsFepped) {
    KorvoSession korvo("road_fep_command_line", {mix->wave.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ExpectTheMixFepped(korvo);
}

TEST_F(FepRoad, AFileChosenInTheOpenPanelIsFepped) {
    KorvoSession korvo("road_fep_open_panel");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    ASSERT_NE(korvo.OpenPanelWithKey("o", kRoadCtrl, "Open"), 0u) << "Ctrl+O never showed the open panel";
    ASSERT_TRUE(korvo.ChooseInFilePanel("Open", mix->wave))
        << "the open panel did not take the typed path: " << korvo.Errors();
    ExpectTheMixFepped(korvo);
}

// Dragged from a file manager and dropped on the notes area.
TEST_F(FepRoad, AFileDroppedOnTheMainWindowIsFepped) {
    KorvoSession korvo("road_fep_drop");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(RoadWindowFrame(korvo.MainWindow(), &x, &y, &width, &height));
    std::string why;
    ASSERT_TRUE(RoadDropFiles(korvo.MainWindow(), {mix->wave}, width / 2, height / 2, &why))
        << "the drop was not taken: " << why << "; " << korvo.Errors();
    ExpectTheMixFepped(korvo);
}

TEST_F(FepRoad, AFileHandedOverByASecondKorvoIsFepped) {
    KorvoSession korvo("road_fep_hand_over");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(WaitUntil(30.0, [&] { return fs::exists(korvo.Home() / "run/korvo.sock"); }))
        << "the first korvo does not listen for a second one";
    KorvoSession second("road_fep_hand_over_second", {mix->wave.string()}, korvo.Home());
    ASSERT_TRUE(WaitUntil(30.0, [&] { return !second.IsRunning(); })) << "the second korvo did not end";
    EXPECT_EQ(second.ExitCode(), 0) << "the second korvo did not hand its file over cleanly";
    ExpectTheMixFepped(korvo);
}

}  // namespace
