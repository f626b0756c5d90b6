// The Help menu as a user meets it, on a korvo with nothing open: Credits shows its text over the
// notes area and a click in the view takes it away again (the view is then as it was before); Manual
// hands the manual the build typesets, and FepScript Reference the object tree page the program ships,
// to the desktop's opener (here a stand-in script on PATH that writes down what it was given).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "roads/road_korvo.h"
#include "roads/road_main_menu.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// The part of the main window the credits text covers (the middle of the view, over the notes).
int CreditsAreaChange(const RoadPicture& a, const RoadPicture& b) {
    if (a.width == 0 || a.width != b.width || a.height != b.height) return a.width * a.height;
    return a.DifferingPixels(b, a.width * 200 / 960, a.height * 250 / 685, a.width * 750 / 960, a.height * 490 / 685);
}

class HelpRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
        // The desktop's opener korvo finds first on its PATH.
        opener = FreshTestFolder("road_help_opener");
        opened = opener / "opened.txt";
        fs::remove(opened);
        std::ofstream(opener / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part'\nmv '"
                                           << opened.string() << ".part' '" << opened.string() << "'\n";
        fs::permissions(opener / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        setenv("PATH", (opener.string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        if (!savedPath.empty()) setenv("PATH", savedPath.c_str(), 1);
    }
    fs::path opener;
    fs::path opened;
    std::string savedPath;
};

TEST_F(HelpRoad, CreditsComeAndGoTheManualIsMissingAndTheReferenceOpens) {
    KorvoSession korvo("road_help");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    const RoadWindow main = korvo.MainWindow();
    // The view settles first: the panels come in over the first frames.
    RoadPicture before;
    ASSERT_TRUE(WaitUntil(30.0, [&] {
        const RoadPicture earlier = GrabRoadWindow(main);
        WaitUntil(1.0, [] { return false; });
        before = GrabRoadWindow(main);
        return before.DifferingPixels(earlier, 0, 0, before.width, before.height) == 0;
    })) << "the view never settled";

    // Help > Credits: the text comes over the view and stays there.
    ASSERT_TRUE(ChooseFromMainMenu(korvo, RoadMenu::Help, -1));
    ASSERT_TRUE(WaitUntil(10.0, [&] { return CreditsAreaChange(GrabRoadWindow(main), before) > 2000; }))
        << "Help > Credits showed nothing";
    EXPECT_FALSE(WaitUntil(2.0, [&] { return CreditsAreaChange(GrabRoadWindow(main), before) < 2000; }))
        << "the credits went away by themselves";
    const int credits = CreditsAreaChange(GrabRoadWindow(main), before);
    // A click in the view below the text ends them: the view is as it was before (but for what the
    // pointer's place shows).
    RoadClick(main, before.width * 600 / 960, before.height * 600 / 685);
    EXPECT_TRUE(WaitUntil(10.0, [&] { return CreditsAreaChange(GrabRoadWindow(main), before) * 10 < credits; }))
        << "the credits stayed over the view after a click in it";

    // Help > Manual: the manual the build typesets goes to the opener.
    const auto openedPage = [&] {
        std::ifstream stream(opened);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(ChooseFromMainMenu(korvo, RoadMenu::Help, 0));
    ASSERT_TRUE(WaitUntil(20.0, [&] { return fs::exists(opened); })) << "Help > Manual opened nothing: " << korvo.Errors();
    const std::string manual = openedPage();
    EXPECT_EQ(fs::path(manual).filename().string(), "Korvo Manual.pdf") << "the opener got " << manual;
    EXPECT_TRUE(fs::exists(manual)) << "the opener was given a manual that is not there: " << manual;
    EXPECT_EQ(MessageBoxOf(korvo), 0u) << "the manual's opening showed a message";
    fs::remove(opened);

    // Help > FepScript Reference: the object tree page goes to the opener.
    ASSERT_TRUE(ChooseFromMainMenu(korvo, RoadMenu::Help, 1));
    ASSERT_TRUE(WaitUntil(20.0, [&] { return fs::exists(opened); })) << "Help > FepScript Reference opened nothing: " << korvo.Errors();
    const std::string page = openedPage();
    EXPECT_EQ(fs::path(page).filename().string(), "FepScript Object Tree.pdf") << "the opener got " << page;
    EXPECT_TRUE(fs::exists(page)) << "the opener was given a page that is not there: " << page;

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
