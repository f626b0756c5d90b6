// The program's own openers of the open-file queue: a dropped PNG or JPEG picture is offered as the
// current Fep's background image (with no Fep open the user is told to open one first), and a
// FepScript package is installed (a package that is not one is refused with a message).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/open_file_queue_services.h"
#include "document/tracks/track_table.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "storage/open_file_queue.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

class OpenFileQueueKinds : public testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        CreateAppFolders(0);
        previous_ = SetOpenFileQueueHooks(OpenFileQueueHooks{});
        InstallOpenFileQueueServices();
        EmptyOpenFileQueue();
        DLCurrentTrack = -1;
        ClearShownMessages();
    }
    void TearDown() override {
        EmptyOpenFileQueue();
        SetOpenFileQueueHooks(previous_);
    }
    OpenFileQueueHooks previous_{};
};

TEST_F(OpenFileQueueKinds, PicturesAreOfferedAsTheBackgroundImage) {
    const std::string folder = FreshTestFolder("open_queue_pictures");
    for (const char* name : {"cover.png", "cover.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << "not really a picture";
        const std::u16string wide(path.begin(), path.end());
        ClearShownMessages();
        ASSERT_TRUE(QueueFileToOpen(wide.c_str(), nullptr, -1, nullptr, 0, 0)) << "the picture was not queued";
        OpenQueuedFiles(false);
        EXPECT_EQ(OpenFileQueue.count, 0u) << "the picture stayed in the queue";
        EXPECT_EQ(LastShownMessage(), u"First open the Fep to add the background image to.")
            << "the picture was not offered as the background image";
    }
}

TEST_F(OpenFileQueueKinds, AFepScriptPackageIsInstalledOrRefused) {
    const std::string folder = FreshTestFolder("open_queue_fepscript");
    const std::string path = folder + "/Broken.fepscript";
    std::ofstream(path, std::ios::binary) << "not a package";
    const std::u16string wide(path.begin(), path.end());
    ASSERT_TRUE(QueueFileToOpen(wide.c_str(), nullptr, -1, nullptr, 0, 0)) << "the package was not queued";
    OpenQueuedFiles(false);
    EXPECT_EQ(OpenFileQueue.count, 0u) << "the package stayed in the queue";
    EXPECT_GT(ShownMessageCount(), 0u) << "a package that cannot be read was refused without a word";
}

}  // namespace
