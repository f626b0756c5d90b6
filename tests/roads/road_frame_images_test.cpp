// The images the main view lays over its shapes, as a user meets them on a korvo with nothing open:
// the empty view shows the open-or-drop image with the large record image beside it, each dim until
// the pointer rests on it, and Help > Credits brings the credits image (its blue bars) with the text.
// Each screen looked at is kept as a PPM picture in the session's home for a failed run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "roads/road_fep_steps.h"
#include "roads/road_korvo.h"
#include "roads/road_main_menu.h"
#include "support/wait_until.h"

namespace {

// The large record image: a red disc (the notes' colours are never this red on an empty view).
bool IsRecordRed(uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r > 100 && g < 60 && b < 60;
}

// The credits image's bars: a light blue that neither the empty view nor the credits text has.
bool IsCreditsBlue(uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return b > 130 && b - r > 40;
}

// The credits text: white (its small letters reach about 200 on the screen), brighter than anything
// the credits image draws (its word mark stays under 175).
bool IsCreditsWhite(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 185 && (pixel >> 8 & 0xFF) > 185 && (pixel & 0xFF) > 185;
}

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

// The pixels of the notes area that pass the test, and the box around them.
template <typename Test>
Box BoxOf(const RoadPicture& picture, Test test) {
    Box box{picture.width, picture.height, -1, -1, 0};
    if (picture.width == 0) return box;
    const NotesArea area = NotesAreaOf(picture);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!test(picture.At(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
            ++box.count;
        }
    }
    return box;
}

// The window's picture once two grabs a second apart agree (the panels come in over the first frames).
RoadPicture SettledPicture(RoadWindow window) {
    RoadPicture settled;
    WaitUntil(30.0, [&] {
        const RoadPicture earlier = GrabRoadWindow(window);
        WaitUntil(1.0, [] { return false; });
        settled = GrabRoadWindow(window);
        return settled.width > 0 && settled.DifferingPixels(earlier, 0, 0, settled.width, settled.height) == 0;
    });
    return settled;
}

class FrameImagesRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    }
};

TEST_F(FrameImagesRoad, TheEmptyViewShowsItsOpenAndRecordImagesAndCreditsShowTheirs) {
    KorvoSession korvo("road_frame_images");
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    const RoadWindow main = korvo.MainWindow();
    // The pointer rests at the window's top left corner, away from the images.
    RoadPointTo(main, 5, 5);
    const RoadPicture empty = SettledPicture(main);
    SaveRoadPicture(empty, (korvo.Home() / "empty_view.ppm").string());
    ASSERT_GT(empty.width, 0) << "the main window is gone";

    // The record image lies in the middle of the view, the open-or-drop image right of it.
    const Box record = BoxOf(empty, IsRecordRed);
    ASSERT_GT(record.count, 1000) << "the empty view shows no large record image";
    EXPECT_LT(std::abs((record.top + record.bottom) - empty.height), empty.height / 3)
        << "the record image is not in the middle of the view's height";
    const int openX = std::min(record.right + 50, empty.width - 1);
    const int openY = (record.top + record.bottom) / 2;
    const int openRight = std::min(record.right + 100, empty.width);

    // Under the pointer the open-or-drop image shows at full strength.
    RoadPointTo(main, openX, openY);
    RoadPicture hovered;
    EXPECT_TRUE(WaitUntil(10.0, [&] {
        hovered = GrabRoadWindow(main);
        return hovered.DifferingPixels(empty, record.right, record.top, openRight, record.bottom) > 1000;
    })) << "the open-or-drop image did not brighten under the pointer";
    SaveRoadPicture(hovered, (korvo.Home() / "open_hovered.ppm").string());
    RoadPointTo(main, 5, 5);

    // Help > Credits: the credits image comes with the text, and goes with it after a click.
    const int blueBefore = BoxOf(empty, IsCreditsBlue).count;
    ASSERT_TRUE(ChooseFromMainMenu(korvo, RoadMenu::Help, -1));
    RoadPicture credits;
    EXPECT_TRUE(WaitUntil(10.0, [&] {
        credits = GrabRoadWindow(main);
        return BoxOf(credits, IsCreditsBlue).count > blueBefore + 2000;
    })) << "Help > Credits showed no credits image";
    SaveRoadPicture(credits, (korvo.Home() / "credits.ppm").string());
    // The image keeps to the 636 x 420 box the credits text is laid in, its bars under the text.
    const Box bars = BoxOf(credits, IsCreditsBlue);
    const Box text = BoxOf(credits, IsCreditsWhite);
    EXPECT_LE(bars.right - bars.left, 636) << "the credits image reaches out of its box";
    EXPECT_GT(text.count, 0) << "no credits text was seen";
    EXPECT_GE(bars.top, text.bottom) << "the credits image's bars run under the text";
    RoadClick(main, empty.width * 600 / 960, empty.height * 600 / 685);
    EXPECT_TRUE(WaitUntil(10.0, [&] { return BoxOf(GrabRoadWindow(main), IsCreditsBlue).count < blueBefore + 200; }))
        << "the credits image stayed after a click in the view";

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
