// The editing view's context menu in its own window under the test display: a secondary click in the
// main view opens menu window 2 beside the pointer and draws the menu there; moving over "Copy" in the
// popup window and clicking runs the Copy key command, and the window hides again. A small Fep with a
// time selection over it, the shipped skin and the three menu windows of a real start-up check.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "document/notes/note_set.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gui_context.h"
#include "gui/gui_gl_startup.h"
#include "app/shell/interface_startup_check.h"
#include "gui/main_opengl_view.h"
#include "gui/menu_window.h"
#include "gui/popup_menu.h"
#include "platform/main_window_slots.h"
#include "scripting/host/command_contexts.h"
#include "storage/note_clipboard.h"
#include "storage/undo_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShippedResourceFolder = fs::path(KORVO_SOURCE_DIR) / "resources" / "Resources";

class PopupMenuWindow : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        setenv("KORVO_RESOURCES", kShippedResourceFolder.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("popup test", 40, 30, 900, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window_);
        view_ = std::make_unique<QDOpenGLView>(window_, 3, nullptr);
        InterfaceStartupCheck();
        ASSERT_EQ(GuiGLReady, 1) << "the interface should start under the test display";
        MakeSong(3);
        ASSERT_NE(NoteSelectionSet, nullptr);
        // A time selection over the whole song and no selected note: the press keeps it.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = 0.0f;
        NoteSelectionSet->end = 100.0f;
        NoteClipboardKind = kClipboardNothing;
        view_->drawRectContents(1);
    }

    void TearDown() override {
        ClosePopupMenu();
        FreeMenuWindows();
        view_.reset();
        MainWindowSlots[kMainWindowSlot] = 0;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("KORVO_RESOURCES");
        RelayoutPending = 0;
        UndoFixture::TearDown();
    }

    static QDOpenGLView* PopupView() { return GuiContextRecord(kPopupWindowKind)->window->openGLView(); }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
};

TEST_F(PopupMenuWindow, ASecondaryClickOpensTheMenuBesideThePointerAndCopyRunsFromIt) {
    ViewEvent press{};
    press.x = 400.0f;
    press.y = 200.0f;
    press.button = 1;
    view_->rightMouseDown(press);
    ASSERT_TRUE(IsPopupMenuOpen()) << "a secondary click in the notes area should open the context menu";
    EXPECT_EQ(PopupState.menuType, static_cast<uint32_t>(PopupEdit));
    SDL_Window* popup = MenuWindowOf(kPopupWindowKind);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(popup) & SDL_WINDOW_SHOWN, 0u) << "menu window 2 should be shown";
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(popup, &x, &y);
    // The view's points are counted from one point in, as the view reports the pointer.
    EXPECT_NEAR(x, 40 + 400 - 16, 3) << "the menu's left edge lies 15 points left of the pointer";
    EXPECT_NEAR(y, 30 + 200, 3) << "the editing view's menu starts at the pointer";

    // The rows as the user sees them: find "Copy" and click it in the popup window.
    int32_t copy = 0;
    while (!IsPopupTerminator(&PopupState.items[copy]) && PopupState.items[copy].command != 702) ++copy;
    ASSERT_FALSE(IsPopupTerminator(&PopupState.items[copy])) << "the time selection's menu offers Copy";
    const Rect32& row = PopupState.items[copy].rect;
    ViewEvent over{};
    over.x = static_cast<float>(row.left + 10 + 1);
    over.y = static_cast<float>((row.top + row.bottom) / 2 + 1);
    PopupView()->mouseMoved(over);
    EXPECT_EQ(PopupState.highlight, copy) << "the pointer over Copy should highlight it";
    PopupView()->drawRectContents(0);
    PopupView()->mouseDown(over);
    PopupView()->mouseUp(over);
    EXPECT_FALSE(IsPopupMenuOpen()) << "running a command closes the menu";
    EXPECT_EQ(SDL_GetWindowFlags(popup) & SDL_WINDOW_SHOWN, 0u) << "menu window 2 should be hidden again";
    EXPECT_EQ(NoteClipboardKind, kClipboardTimeRange) << "Copy should have copied the selected time range";
}

}  // namespace
