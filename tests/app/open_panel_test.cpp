// The open panel with a stand-in picker: the entry point returns before the picker runs, chosen files
// empty the open-file queue and are queued in order (audio input is kept busy so that the queue keeps
// them for the test to read), the first file's folder is remembered outside the
// FepList mode, the view's press that led to the panel is forgotten once files are chosen, a second
// panel is refused while one is up, and a cancel opens, remembers and forgets nothing;
// and Tk's own dialog answered by typing names into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialogs/file_panels.h"
#include "gui/toolkit/main_window_state.h"
#include "app/general_settings.h"
#include "platform/main_queue.h"
#include "platform/mouse_tracking.h"
#include "platform/system_string.h"
#include "storage/open_file_queue.h"
#include "support/scoped_hook.h"
#include "tk_interpreter_fixture.h"

namespace {

struct PickerCall {
    int32_t mode;
    std::string folder;
};
std::vector<PickerCall> pickerCalls;
std::vector<std::string> answer;  // empty: the user cancels

bool StandInOpenPicker(int32_t mode, const std::string& folder, std::vector<std::string>* files) {
    pickerCalls.push_back({mode, folder});
    *files = answer;
    return !answer.empty();
}

OpenFileQueueHooks RecordingQueueHooks() {
    OpenFileQueueHooks hooks = {};
    hooks.inputBusy = [] { return true; };
    return hooks;
}

class OpenPanel : public testing::Test {
protected:
    void SetUp() override {
        pickerCalls.clear();
        answer.clear();
        DrainMainQueue();
        EmptyOpenFileQueue();
        std::copy_n(u"/music/start", 13, GlobalSettings.openDirectory);
    }
    void TearDown() override {
        DrainMainQueue();
        EmptyOpenFileQueue();
        ModalPanelOpen = false;
    }
    static std::string OpenDirectory() { return WideToUtf8(GlobalSettings.openDirectory); }

    ScopedHook<OpenPanelPickerHook> picker_{SetOpenPanelPickerHook, StandInOpenPicker};
    ScopedHook<OpenFileQueueHooks> queue_{SetOpenFileQueueHooks, RecordingQueueHooks()};
};

TEST_F(OpenPanel, ChosenFilesReplaceTheQueueAndOpenAtOnce) {
    struct Row {
        const char* name;
        int32_t mode;
        const char16_t* folder;
        std::vector<std::string> files;
        std::string startFolder, remembered;
    };
    const Row rows[] = {
        {"three documents", kOpenPanelDocument, nullptr, {"/songs/a.wav", "/songs/b.mp3", "/other/c.fep"},
         "/music/start", "/songs"},
        {"a FepList from its folder", kOpenPanelFepList, u"/lists", {"/lists/mine.feplist"}, "/lists", "/music/start"},
        {"a cancel", kOpenPanelDocument, nullptr, {}, "/music/start", "/music/start"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        bool queued = false;
        ASSERT_TRUE(OpenFileByExtension(u"/earlier/left.wav", &queued, nullptr)) << "the queue refused a file";
        answer = row.files;
        MouseTracking.isPressed = true;
        MouseTracking.isDragging = true;
        FileOpenPanel(row.mode, row.folder);
        EXPECT_TRUE(pickerCalls.empty()) << "the panel ran before its entry point returned";
        EXPECT_TRUE(ModalPanelOpen) << "the panel is not marked as up";
        DrainMainQueue();
        ASSERT_EQ(pickerCalls.size(), 1u) << "the picker did not run once";
        EXPECT_EQ(pickerCalls[0].mode, row.mode) << "the picker got the wrong mode";
        EXPECT_EQ(pickerCalls[0].folder, row.startFolder) << "the picker started in the wrong folder";
        EXPECT_FALSE(ModalPanelOpen) << "the panel's end did not lower the flag";
        std::vector<std::string> queuedFiles;
        for (uint32_t i = 0; i < OpenFileQueue.count; ++i) {
            queuedFiles.push_back(WideToUtf8(OpenFileQueue.entries[i].path));
        }
        const std::vector<std::string> expected =
            row.files.empty() ? std::vector<std::string>{"/earlier/left.wav"} : row.files;
        EXPECT_EQ(queuedFiles, expected) << "the queue does not hold the chosen files, and only they";
        EXPECT_EQ(OpenDirectory(), row.remembered) << "the wrong open folder is remembered";
        const bool pressKept = row.files.empty();
        EXPECT_EQ(MouseTracking.isPressed, pressKept) << "the view's press is not as the panel's ending leaves it";
        EXPECT_EQ(MouseTracking.isDragging, pressKept) << "a drag could still start from the swallowed press";
        ResetMouseTracking();
    }
}

TEST_F(OpenPanel, ASecondPanelIsRefusedWhileOneIsUp) {
    answer = {"/songs/a.wav"};
    FileOpenPanel(kOpenPanelDocument, nullptr);
    FileOpenPanel(kOpenPanelFepList, nullptr);
    DrainMainQueue();
    ASSERT_EQ(pickerCalls.size(), 1u) << "a second panel opened while the first was up";
    EXPECT_EQ(pickerCalls[0].mode, kOpenPanelDocument) << "the second panel replaced the first";
    FileOpenPanel(kOpenPanelFepList, nullptr);
    DrainMainQueue();
    EXPECT_EQ(pickerCalls.size(), 2u) << "a panel was refused after the first had ended";
}

}  // namespace

namespace {

// The open panel as Tk's own file dialog, answered by typing two names into it.
class OpenPanelInTk : public TkInterpreterFixture {
protected:
    void TearDown() override {
        DrainMainQueue();
        EmptyOpenFileQueue();
        ModalPanelOpen = false;
        TkInterpreterFixture::TearDown();
    }
};

TEST_F(OpenPanelInTk, TheChosenFilesOfTheRealDialogAreQueued) {
    ScopedHook<OpenFileQueueHooks> queue(SetOpenFileQueueHooks, RecordingQueueHooks());
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "open_panel_tk";
    std::filesystem::create_directories(folder);
    for (const char* name : {"one.wav", "two.mp3"}) std::ofstream(folder / name) << "x";
    EmptyOpenFileQueue();
    // The dialog's name entry and OK button, as Tk's own file dialog names them.
    After(400, ".__tk_filedialog.contents.f2.ent delete 0 end; "
               ".__tk_filedialog.contents.f2.ent insert 0 {one.wav two.mp3}; "
               ".__tk_filedialog.contents.f2.ok invoke");
    const std::u16string start = Utf8ToWide(folder.string());
    FileOpenPanel(kOpenPanelDocument, start.c_str());
    DrainMainQueue();
    std::vector<std::string> queuedFiles;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) {
        queuedFiles.push_back(WideToUtf8(OpenFileQueue.entries[i].path));
    }
    const std::vector<std::string> expected = {(folder / "one.wav").string(), (folder / "two.mp3").string()};
    EXPECT_EQ(queuedFiles, expected) << "the files typed into the dialog were not queued";
    EXPECT_FALSE(ModalPanelOpen) << "the dialog's end did not lower the flag";
    std::filesystem::remove_all(folder);
}

}  // namespace
