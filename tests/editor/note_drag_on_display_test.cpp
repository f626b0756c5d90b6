// A note drag through the main view on the test display: SDL's press, pointer moves with the button held
// and release reach the editor through the view's tick and the shell's mouse-tracking hooks, and the
// pressed note moves by its snapped amount as one undo step, also when the display merged the drag's
// moves into the one that starts it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "editor_song_fixture.h"
#include "gui/main_opengl_view.h"
#include "platform/main_window_slots.h"
#include "platform/mouse_tracking.h"

namespace {

class NoteDragOnDisplay : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("drag test", 0, 0, 1000, 700, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window_);
        view_ = std::make_unique<QDOpenGLView>(window_, 3, nullptr);
        StoredViewBounds = Rect32{0, 0, 700, 1000};
    }
    void TearDown() override {
        view_.reset();
        MainWindowSlots[kMainWindowSlot] = 0;
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ResetMouseTracking();
        EditorSong::TearDown();
    }
    // Pushes a button or motion event (held: with the left button down) at view point (x, y); SDL counts
    // from 1 more.
    void Push(uint32_t type, int32_t x, int32_t y, bool held = true) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(window_);
            event.motion.state = held ? SDL_BUTTON_LMASK : 0;
            event.motion.x = x + 1;
            event.motion.y = y + 1;
        } else {
            event.button.windowID = SDL_GetWindowID(window_);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.clicks = 1;
            event.button.x = x + 1;
            event.button.y = y + 1;
        }
        // The view also reads the system's pointer, so it is put where the event says.
        SDL_WarpMouseInWindow(window_, x + 1, y + 1);
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_MOUSEMOTION);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        view_->tick();
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
};

TEST_F(NoteDragOnDisplay, APressDragAndReleaseMoveTheNoteByTheSnappedAmount) {
    MakeNotes({{0.92f, 0.25f, false}, {3.0f, 0.25f, false}});
    const int32_t x = XAt(1.0f);
    const int32_t y = YAt(220.0f);
    Push(SDL_MOUSEMOTION, x, y, false);  // the pointer comes over the note first
    Push(SDL_MOUSEBUTTONDOWN, x, y);
    for (int32_t dx : {30, 60, 70}) Push(SDL_MOUSEMOTION, x + dx, y);
    Push(SDL_MOUSEBUTTONUP, x + 70, y);
    EXPECT_STARTS((std::vector<float>{1.5f, 3.0f}), "70 points from 0.92 s snap the pressed note to the beat at 1.5 s");
    EXPECT_EQ(DragAction, 0u) << "the release must end the drag";
    ASSERT_TRUE(CanUndo()) << "the drag stored no undo step";
    UndoCommand(0);
    EXPECT_STARTS((std::vector<float>{0.92f, 3.0f}), "undo takes the drag back");
}

// A busy display server merges the pointer moves it has not handed out yet, so a quick drag can reach
// the program as the press, one move (which only starts the drag) and the release.
TEST_F(NoteDragOnDisplay, ADragWhoseMovesWereMergedIntoOneEndsWhereTheButtonWentUp) {
    MakeNotes({{0.92f, 0.25f, false}, {3.0f, 0.25f, false}});
    const int32_t x = XAt(1.0f);
    const int32_t y = YAt(220.0f);
    Push(SDL_MOUSEMOTION, x, y, false);
    Push(SDL_MOUSEBUTTONDOWN, x, y);
    Push(SDL_MOUSEMOTION, x + 70, y);
    Push(SDL_MOUSEBUTTONUP, x + 70, y);
    EXPECT_STARTS((std::vector<float>{1.5f, 3.0f}), "the note goes where the button went up, as with every move seen");
    EXPECT_EQ(DragAction, 0u) << "the release must end the drag";
}

}  // namespace
