// The current document's path and title: setting them takes the file title without its extension,
// a null path empties both, and each change refreshes the main window's title bar.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "document/document_title.h"
#include "gui/toolkit/main_window_title_text.h"
#include "platform/main_window_slots.h"
#include "platform/system_string.h"
#include "platform/window_handle.h"

namespace {

// Runs against a real hidden SDL window whose handle sits in the main window slot, so that a path
// change has an actual caption to refresh. SetUp creates the window and registers it; the test
// then plants a stale caption, sets a path, and reads back the stored path, the title and the
// caption. The slot and the current path are process-wide, so TearDown puts both back.
class DocumentTitle : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: the title bar needs an X display";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "SDL video did not start: " << SDL_GetError();
        window = SDL_CreateWindow("before", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << "no test window: " << SDL_GetError();
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window);
    }
    void TearDown() override {
        // Emptied before the window is destroyed, so the slot does not keep a dead handle.
        MainWindowSlots[kMainWindowSlot] = 0;
        SetCurrentDocumentPath(nullptr);
        // TearDown also runs after a skipped SetUp, when window is still null.
        if (window != nullptr) SDL_DestroyWindow(window);
        if (window != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

TEST_F(DocumentTitle, SettingThePathNamesTheDocumentAndRefreshesTheTitleBar) {
    // Taken once, before a path is set: the caption must be this text for each case.
    const std::string expected = WideToUtf8(MainWindowTitle());
    // Only the last extension goes, so archive.v1.fep gives archive.v1.
    const struct {
        const char16_t* path;
        const char16_t* title;
    } cases[] = {
        {u"/home/user/Feps/Song Take 2.fep", u"Song Take 2"},
        {u"/home/user/Feps/archive.v1.fep", u"archive.v1"},
        {nullptr, u""},
    };
    for (const auto& c : cases) {
        // Only a refresh can replace this caption, so a missed one shows up.
        SDL_SetWindowTitle(window, "stale");
        SetCurrentDocumentPath(c.path);
        EXPECT_EQ(std::u16string(CurrentDocumentTitle), c.title) << "the document title is not the file title";
        EXPECT_EQ(std::u16string(CurrentDocumentPath), c.path == nullptr ? u"" : c.path)
            << "the document path was not kept as given";
        EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), expected)
            << "the main window's title bar was not refreshed when the document changed";
    }
}

}  // namespace
