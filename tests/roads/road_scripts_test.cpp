// Road 7: FepScripts from the running program. A user's own FepScript, put into the FepScripts folder
// before korvo starts, is listed in the FepScripts panel (Panels > FepScripts); a click on its name
// runs it, and what it does shows (its window, titled as the script names it, comes up). The panel's
// pencil opens the FepScript editor, where a double click on the script opens its file with the
// indentation guides drawn. (The built-in scripts are not listed in the panel: they are run
// from the FepScripts menu or by the commands that use them.)
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "roads/road_korvo.h"
#include "roads/road_main_menu.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// The script: a window titled with its name, which keeps it running until the window is closed.
constexpr const char* kScriptName = "Road Hello";
constexpr const char* kScriptText =
    "\"\"\"\n"
    "Description: Opens a window named after the script\n"
    "Level: Beginner\n"
    "Version: v1.0\n"
    "\"\"\"\n"
    "import tkinter\n"
    "\n"
    "\n"
    "def fepscript():\n"
    "    frame = korvo.add_tk_window(title=\"Road Hello\")\n"
    "    for text in (\"Hello from the road\",):\n"
    "        tkinter.Label(frame, text=text).pack(padx=24, pady=24)\n";

// The editor's indentation guides are drawn in this grey (no text style of the editor uses it).
constexpr uint32_t kGuideGrey = 0x606060;

// The most guide-grey pixels any one column of the picture holds.
int TallestGuide(const RoadPicture& picture) {
    int tallest = 0;
    for (int x = 0; x < picture.width; ++x) {
        int count = 0;
        for (int y = 0; y < picture.height; ++y) count += picture.At(x, y) == kGuideGrey ? 1 : 0;
        tallest = std::max(tallest, count);
    }
    return tallest;
}

// The FepScripts panel's title bar, found by its orange in the main window; left -1 when not shown.
struct Bar {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};
bool IsScriptsOrange(uint32_t pixel) {
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r > 140 && r - g > 80 && g - b > 25;
}
Bar ScriptsTitleBar(const RoadPicture& picture) {
    Bar bar;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = picture.width / 2; x < picture.width; ++x) {
            if (!IsScriptsOrange(picture.At(x, y))) continue;
            if (bar.left < 0 || x < bar.left) bar.left = x;
            if (bar.top < 0) bar.top = y;
            bar.right = std::max(bar.right, x);
            bar.bottom = std::max(bar.bottom, y);
        }
    }
    return bar;
}

// The middle of the last row of text in the editor's tree (the white column at its left, under the
// menu bar); 0 when the tree shows none.
int LastTreeRowY(const RoadPicture& picture) {
    int bandTop = -1;
    int lastMiddle = 0;
    const int bottom = std::min(picture.height, 400);
    for (int y = 32; y < bottom; ++y) {
        bool dark = false;
        for (int x = 8; x < std::min(picture.width, 180) && !dark; ++x) dark = (picture.At(x, y) & 0xFF) < 100 && (picture.At(x, y) >> 16) < 100;
        if (dark && bandTop < 0) bandTop = y;
        if (!dark && bandTop >= 0) {
            lastMiddle = (bandTop + y) / 2;
            bandTop = -1;
        }
    }
    return lastMiddle;
}

TEST(ScriptsRoad, AUsersScriptRunsFromThePanelAndThePencilOpensTheEditor) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    // The user put the script into the FepScripts folder before starting korvo.
    const fs::path home = FreshTestFolder("road_scripts");
    const fs::path script = home / "Documents/Korvo/FepScripts" / kScriptName;
    fs::create_directories(script);
    std::ofstream(script / "run.py") << kScriptText;

    KorvoSession korvo("road_scripts", {}, home);
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew: " << korvo.Errors();
    const RoadWindow main = korvo.MainWindow();

    // Panels > FepScripts (the second item from the bottom) shows the panel.
    ASSERT_TRUE(ChooseFromMainMenu(korvo, RoadMenu::Panels, -2)) << "the Panels menu did not work";
    Bar bar;
    ASSERT_TRUE(WaitUntil(10.0, [&] { return (bar = ScriptsTitleBar(GrabRoadWindow(main))).left >= 0; }))
        << "Panels > FepScripts showed no FepScripts panel";

    // The script's row is the panel's first (the built-in scripts are not listed): a click on its name
    // runs it.
    const int rowY = bar.bottom + 13;
    RoadClick(main, bar.left + 40, rowY);
    EXPECT_NE(korvo.WaitForWindow(kScriptName, 20.0), 0u)
        << "a click on the script's row in the panel did not run it: " << korvo.Errors();

    // The pencil at the right of the panel's title opens the editor.
    RoadClick(main, bar.right - 12, (bar.top + bar.bottom) / 2);
    const RoadWindow editor = korvo.WaitForWindow("FepScript Editor", 20.0);
    EXPECT_NE(editor, 0u) << "the panel's pencil did not open the FepScript editor: " << korvo.Errors();

    // A double click on the script's row in the editor's tree opens its file: the row is the tree's
    // last (the locked built-in scripts sort first), found as the last band of dark text in the tree's
    // column under the menu bar. The line inside the loop then shows a guide at the loop's level.
    if (editor != 0) {
        // The title names the file (the script still runs from the panel's click).
        const std::string fileTitle = std::string(kScriptName) + "/run.py (Running) - FepScript Editor";
        int treeRowY = 0;
        EXPECT_TRUE(WaitUntil(10.0, [&] { return (treeRowY = LastTreeRowY(GrabRoadWindow(editor))) > 0; }))
            << "the editor's tree lists no script";
        RoadClick(editor, 60, treeRowY);
        RoadClick(editor, 60, treeRowY);
        EXPECT_NE(korvo.WaitForWindow(fileTitle, 10.0), 0u) << "a double click on the script's row did not open its file";
        RoadPicture shown;
        EXPECT_TRUE(WaitUntil(10.0, [&] { return TallestGuide(shown = GrabRoadWindow(editor)) >= 6; }))
            << "the editor shows no indentation guide";
        SaveRoadPicture(shown, (korvo.Home() / "editor.ppm").string());
    }

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
