// Road 4: Save As, quit, start again, reopen. The mix's Fep opened from the command line is saved under a new
// name with File > Save As (Ctrl+Shift+S) and the path typed into the save panel; the program is closed
// and started again in the same home, the copy is opened with File > Add Fep (Ctrl+O) and saved once more
// under a third name. The copy read back must hold the Fep's notes, and the file saved after the reopen
// the same notes as the copy: nothing is lost or changed on the way through the program.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Waits until the program has written the project file at path whole: a new file is written in place,
// so it shows before it is complete; it is complete once it reads back as a project.
bool WaitForSavedProject(const fs::path& path) {
    std::error_code error;
    if (!WaitUntil(60.0, [&] { return fs::file_size(path, error) > 0 && !error; })) return false;
    return WaitUntil(60.0, [&] { return ReadSavedProject(path).isRead; });
}

// Saves the current Fep under path through File > Save As; false when the panel or the file did not come.
bool SaveAs(const KorvoSession& korvo, const fs::path& path) {
    if (korvo.OpenPanelWithKey("s", kRoadCtrl | kRoadShift, "Save") == 0) return false;
    if (!korvo.ChooseInFilePanel("Save", path)) return false;
    return WaitForSavedProject(path);
}

// Saves under path through File > Save As as a quick user does: the path is typed the moment the panel
// has the keyboard, before it has finished drawing. Every key must reach its file name field: a panel
// that takes the keyboard before its field can take keys loses them, and the panel stays or saves
// under another name.
bool SaveAsTypingAtOnce(const KorvoSession& korvo, const fs::path& path) {
    const RoadWindow panel = korvo.OpenPanelWithKey("s", kRoadCtrl | kRoadShift, "Save");
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (panel == 0 || !RoadWindowFrame(panel, &x, &y, &width, &height)) return false;
    RoadPointTo(panel, width / 2, height / 2);
    if (!WaitUntil(10.0, [&] { return RoadHasKeyboard(panel); })) return false;
    RoadKey("slash", kRoadCtrl);
    RoadType(path.string());
    RoadKey("Return");
    if (!WaitUntil(30.0, [&] { return FindRoadWindow("Save", korvo.Pid()) != panel; })) return false;
    return WaitForSavedProject(path);
}

// Empty when both hold the same notes (times and pitches to a thousandth, layers exactly).
std::string NoteDifference(const SavedProject& a, const SavedProject& b) {
    if (a.notes.size() != b.notes.size()) {
        return std::to_string(a.notes.size()) + " notes became " + std::to_string(b.notes.size());
    }
    for (size_t i = 0; i < a.notes.size(); ++i) {
        const SavedNote& x = a.notes[i];
        const SavedNote& y = b.notes[i];
        if (std::fabs(x.startSeconds - y.startSeconds) > 1e-3f || std::fabs(x.endSeconds - y.endSeconds) > 1e-3f ||
            std::fabs(x.pitch - y.pitch) > 1e-3f || x.layerId != y.layerId) {
            return "note " + std::to_string(i) + " changed";
        }
    }
    return "";
}

TEST(ReopenRoad, ASavedCopyReopensWithTheSameNotes) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;

    fs::path home;
    const fs::path copy = fs::path(FreshTestFolder("road_reopen_files")) / "copy.fep";
    const fs::path again = copy.parent_path() / "again.fep";
    {
        const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_reopen", mix, &why);
        ASSERT_NE(session, nullptr) << why;
        KorvoSession& korvo = *session;
        home = korvo.Home();
        ASSERT_TRUE(SaveAsTypingAtOnce(korvo, copy))
            << "Save As typed into at once did not write the copy (keys lost on the way to the panel's field): "
            << korvo.Errors();
        EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
        EXPECT_EQ(korvo.ExitCode(), 0) << "the first run did not end cleanly: " << korvo.Errors();
    }
    const SavedProject saved = ReadSavedProject(copy);
    ASSERT_EQ(WhatIsWrongWithTheFep(saved, mix), "") << "the copy saved with Save As is not the Fep of the mix";

    KorvoSession korvo("road_reopen", {}, home);
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear again: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitForFirstFrame()) << "the main window never drew after the restart: " << korvo.Errors();
    // A Ctrl+O that came while the restarted program was still busy opening its last Fep shows no
    // panel; a user presses it again.
    ASSERT_NE(korvo.OpenPanelWithKey("o", kRoadCtrl, "Open"), 0u) << "Ctrl+O never showed the open panel";
    const bool chosen = korvo.ChooseInFilePanel("Open", copy);
    ASSERT_TRUE(chosen) << "the open panel did not take the copy: " << korvo.Errors();
    ASSERT_TRUE(WaitForNotesShown(korvo, 60.0)) << "the reopened copy shows no notes: " << korvo.Errors();
    ASSERT_TRUE(SaveAs(korvo, again)) << "Save As after the reopen did not write: " << korvo.Errors();
    EXPECT_EQ(NoteDifference(saved, ReadSavedProject(again)), "") << "reopening the copy changed its notes";
    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the second run did not end cleanly: " << korvo.Errors();
}

}  // namespace
