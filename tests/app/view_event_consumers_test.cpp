// Files dropped on the main view reach the open-file queue through the consumers the shell installs at
// start-up: a kind Korvo opens is queued, an unknown kind is not, and the drop stops once the queue is
// full. A typed key with a FepScript's shortcut stops that script when it runs; the application's own
// shortcuts and keys without a script are not taken.
#include <gtest/gtest.h>

#include <string>

#include "gui/view_event_services.h"
#include "scripting/host/fep_script_store.h"
#include "storage/open_file_queue.h"
#include "support/open_script_window.h"

namespace {

class ViewEventConsumers : public testing::Test {
protected:
    void SetUp() override { OpenFileQueue.count = 0; }
    void TearDown() override { OpenFileQueue.count = 0; }
};

TEST_F(ViewEventConsumers, DroppedFilesJoinTheOpenFileQueueUntilItIsFull) {
    ASSERT_NE(ViewServices.OpenFileByExtension, nullptr) << "nothing takes the files dropped on the view";
    ASSERT_NE(ViewServices.OpenFileQueueCount, nullptr);
    ASSERT_NE(ViewServices.ScheduleOpenQueuedFiles, nullptr);

    EXPECT_TRUE(ViewServices.OpenFileByExtension(u"/music/song.fep")) << "a project was refused";
    EXPECT_TRUE(ViewServices.OpenFileByExtension(u"/music/notes.xyz")) << "an unknown kind ended the drop";
    EXPECT_EQ(ViewServices.OpenFileQueueCount(), 1) << "only the project should be queued";
    EXPECT_EQ(std::u16string(OpenFileQueue.entries[0].path), u"/music/song.fep");

    bool accepted = true;
    while (OpenFileQueue.count < kOpenFileQueueLimit - 1) {
        accepted = ViewServices.OpenFileByExtension(u"/music/take.wav");
        ASSERT_TRUE(accepted) << "a file was refused before the queue was full";
    }
    EXPECT_FALSE(ViewServices.OpenFileByExtension(u"/music/last.wav")) << "the drop did not stop at a full queue";
    EXPECT_EQ(ViewServices.OpenFileQueueCount(), static_cast<int32_t>(kOpenFileQueueLimit));
}

TEST(ViewEventScriptShortcuts, AScriptsShortcutStopsItWhenItRuns) {
    ASSERT_NE(ViewServices.FepScriptForShortcut, nullptr) << "nothing takes the FepScripts' shortcuts";
    QDFepScript script{5, kFepScriptRunning};
    GiveOpenScriptWindow(&script);
    script.shortcut = {2, 'T'};  // Control+T
    InstalledFepScripts = &script;
    EXPECT_FALSE(ViewServices.FepScriptForShortcut('t', 4, 1, 0)) << "Shift+T was taken for Control+T";
    EXPECT_FALSE(ViewServices.FepScriptForShortcut(0, 2, 1, 0)) << "a key without a character was taken";
    EXPECT_EQ(script.state, kFepScriptRunning);
    EXPECT_TRUE(ViewServices.FepScriptForShortcut('t', 2, 1, 0)) << "the script's shortcut was not taken";
    EXPECT_EQ(script.state, kFepScriptIdle) << "the running script was not stopped by its shortcut";
    InstalledFepScripts = nullptr;
}

}  // namespace
