// Road: the time ruler and the grid of a fepped track. On the mix's Fep opened from the command line the notes
// area shows the grid's vertical lines (View > Bar Lines and Beat Markers start on). The ruler's labels
// belong to View > Time Guide, which starts off as the other guides do: chosen from the menu tree that
// F10 posts, it labels the ruler above the notes with bar and beat numbers and the row below them with
// times. Checked by the pixels a user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "support/wait_until.h"

namespace {

// Bright pixels without colour: text drawn in white, alone or faded over the dark background.
bool IsWhiteText(uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return std::min({r, g, b}) > 85 && std::max({r, g, b}) - std::min({r, g, b}) < 30;
}

// White text pixels in a band of the window, in the default 960 x 685 frame's coordinates.
int WhiteTextIn(const RoadPicture& picture, int left, int top, int right, int bottom) {
    if (picture.width == 0) return 0;
    int count = 0;
    for (int y = picture.height * top / 685; y < picture.height * bottom / 685; ++y) {
        for (int x = picture.width * left / 960; x < picture.width * right / 960; ++x) {
            count += IsWhiteText(picture.At(x, y));
        }
    }
    return count;
}

// The bar ruler band: the rows just above the pitch area, across the notes.
int RulerBandText(const RoadPicture& picture) { return WhiteTextIn(picture, 272, 45, 720, 66); }
// The row of times below the pitch area, right of the scale label at its left end.
int TimeRowText(const RoadPicture& picture) { return WhiteTextIn(picture, 400, 643, 720, 665); }

// Columns of the notes area drawn as a vertical line: grey, not background and not note colour, over
// nearly the whole height.
int GridLines(const RoadPicture& picture) {
    const NotesArea area = NotesAreaOf(picture);
    const int top = area.top + (area.bottom - area.top) / 6;
    const int bottom = area.bottom - (area.bottom - area.top) / 6;
    int lines = 0;
    for (int x = area.left; x < area.right; ++x) {
        int grey = 0;
        for (int y = top; y < bottom; ++y) {
            const uint32_t pixel = picture.At(x, y);
            grey += !IsNoteColour(pixel) && (pixel & 0xFFFFFF) > 0x181818;
        }
        lines += grey * 10 >= (bottom - top) * 8;
    }
    return lines;
}

// The longest run of note colour along a row of the notes area, in pixels: the longest note ribbon.
int LongestRibbon(const RoadPicture& picture) {
    if (picture.width == 0) return 0;
    const NotesArea area = NotesAreaOf(picture);
    int longest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        int run = 0;
        for (int x = area.left; x < area.right; ++x) {
            run = IsNoteColour(picture.At(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Whether a Tk menu (light grey, without colour) covers much of the rectangle of the screen.
bool MenuShownIn(const RoadPicture& screen, int left, int top, int right, int bottom) {
    int grey = 0;
    for (int y = std::max(0, top); y < std::min(bottom, screen.height); ++y) {
        for (int x = std::max(0, left); x < std::min(right, screen.width); ++x) {
            const uint32_t pixel = screen.At(x, y);
            const int r = static_cast<int>(pixel >> 16 & 0xFF);
            const int g = static_cast<int>(pixel >> 8 & 0xFF);
            const int b = static_cast<int>(pixel & 0xFF);
            grey += std::min({r, g, b}) >= 200 && std::max({r, g, b}) <= 245 && r == g && g == b;
        }
    }
    return grey * 2 > (right - left) * (bottom - top);
}

// Presses the key and waits until the screen shows its effect (the menu's highlight moved, a cascade
// opened) and stays so. While a menu is posted the main window below it does not redraw, so only the
// menus change the screen.
bool KeyInMenu(const std::string& key) {
    const auto differ = [](const RoadPicture& a, const RoadPicture& b) {
        return a.width != b.width || a.DifferingPixels(b, 0, 0, a.width, a.height) > 0;
    };
    const RoadPicture before = GrabRoadScreen();
    RoadKey(key);
    RoadPicture now;
    if (!WaitUntil(10.0, [&] { return differ(now = GrabRoadScreen(), before); })) return false;
    RoadPicture previous = now;
    return WaitUntil(10.0, [&] {
        now = GrabRoadScreen();
        const bool settled = !differ(now, previous);
        previous = now;
        return settled;
    });
}

TEST(RulerRoad, TheGridIsDrawnAndTheTimeGuideLabelsTheRuler) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_ruler", mix, &why);
    ASSERT_NE(session, nullptr) << why;
    KorvoSession& korvo = *session;
    const RoadWindow main = korvo.MainWindow();
    // Four bars of the mix lie in view at the first zoom: their lines and at least as many beat lines.
    EXPECT_TRUE(WaitUntil(30.0, [&] { return GridLines(GrabRoadWindow(main)) >= 4; }))
        << "the notes area shows no grid lines; columns found: " << GridLines(GrabRoadWindow(main));

    // F10 posts the menu tree: View is its fourth entry; Time Guide the eighth that can be chosen in
    // the View menu (separators and greyed entries are passed over by the arrow keys).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(RoadWindowFrame(main, &x, &y, &width, &height));
    ASSERT_TRUE(korvo.KeyInMain("F10"));
    ASSERT_TRUE(WaitUntil(10.0, [&] { return MenuShownIn(GrabRoadScreen(), x + 4, y + 4, x + 60, y + 100); }))
        << "F10 posted no menu tree";
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(KeyInMenu("Down")) << "the menu tree took no Down";
    ASSERT_TRUE(KeyInMenu("Right")) << "the View menu did not open";
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(KeyInMenu("Down")) << "the View menu took no Down";
    RoadKey("Return");
    // The pointer leaves the notes, so no bar line is drawn hovered across the ruler.
    RoadPointTo(main, width * 850 / 960, height * 600 / 685);
    // Bar numbers and beat labels ("1", "1.2", ...) above the notes; times ("0:01.3", ...) below them.
    EXPECT_TRUE(WaitUntil(30.0, [&] { return RulerBandText(GrabRoadWindow(main)) > 40; }))
        << "the ruler above the notes shows no bar numbers with the time guide on";
    EXPECT_GT(TimeRowText(GrabRoadWindow(main)), 40) << "the row below the notes shows no times";

    // Control held over three turns of the wheel away from the user zooms the time axis in: the notes
    // grow longer. The hand lets go of Control at once, before the program has handled the turns.
    const int before = LongestRibbon(GrabRoadWindow(main));
    RoadWheel(main, width / 2, height / 2, 3, kRoadCtrl);
    EXPECT_TRUE(WaitUntil(30.0, [&] { return LongestRibbon(GrabRoadWindow(main)) * 4 > before * 5; }))
        << "Control and the wheel did not zoom in; the longest note was " << before << " pixels and is "
        << LongestRibbon(GrabRoadWindow(main));

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
