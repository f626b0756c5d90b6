// Road: ending on SIGTERM. A logout or `timeout` sends SIGTERM; with the Fep options dialog open (a modal
// loop of its own) the program must still end in order: the dialog goes, the exit code is 0 and the
// crash marker is removed, as after closing the main window.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

TEST(SigtermRoad, EndsTheProgramInOrderWhileADialogIsOpen) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;

    KorvoSession korvo("road_sigterm", {mix.wave.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_NE(korvo.WaitForWindow("Fep Options", 60.0), 0UL) << "the Fep options did not appear: " << korvo.Errors();
    ASSERT_TRUE(fs::exists(korvo.Shared() / "crash_check.log")) << "the running program keeps no crash marker";
    ASSERT_EQ(kill(korvo.Pid(), SIGTERM), 0);
    EXPECT_TRUE(WaitUntil(60.0, [&] { return !korvo.IsRunning(); })) << "SIGTERM did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end in order: " << korvo.Errors();
    EXPECT_FALSE(fs::exists(korvo.Shared() / "crash_check.log")) << "the end on SIGTERM left the crash marker";
}

}  // namespace
