// The notes pass drawn through GL and read back: ribbons show at their pitch rows in their layer's
// colour (a selected ribbon's upper half darker than its lower half), and the pixels of the drawn batch
// do not change when each of its lines is cut into two lines that meet, which is what lets the pass
// draw a ribbon column whose halves share a colour as one line. A real window on Mesa's software GL.
#include <gtest/gtest.h>

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/tracks/track_table.h"
#include "editor/display_peak_levels.h"
#include "editor/note_image_fixture.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/gl_context.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/view_rects.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

using Pixels = std::vector<uint8_t>;

class NotesPassPixels : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "no display for the GL tests: " << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("notes pass", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        ASSERT_EQ(GLCheckExtensions(), 4507u) << "the start-up makes the buffers and the vertex batch";
        savedScale[0] = BackingScaleX;
        savedScale[1] = BackingScaleY;
        BackingScaleX = BackingScaleY = 1.0f;
        savedMainView = MainViewRect;
        MainViewRect = {0, 0, kHeight, kWidth};
        StoredViewBounds = Rect32{0, 0, kHeight, kWidth};
        // One layer in a light blue, so that the ribbons' halves differ when drawn at three quarters.
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
        ASSERT_NE(tables, nullptr);
        tables->layers[0] = DLLayer{};
        tables->layers[0].colour = MakeRGBColor(120, 200, 255);
        tables->layers[0].size = 6;
        DLTracks[0].layerCount = 1;
    }
    void TearDown() override {
        MainViewRect = savedMainView;
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        FreeGuiResources();
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        NoteImageTrack::TearDown();
    }

    // Both calls of the pass over the whole window; returns the vertices appended.
    uint32_t Pass() {
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, kHeight, kWidth};
        args.panelLeft = kWidth;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewStart = ViewScrollX / args.pixelsPerSecond;
        args.viewEnd = args.viewStart + kWidth / args.pixelsPerSecond;
        args.playbackTime = -1.0f;
        args.t100 = GetTime100ths();
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        UpdateDisplayPeakLevels(args.viewStart, args.viewEnd);
        args.firstPass = false;
        DrawNotes(args, first, last);
        axis = args.axis;
        return count;
    }

    // Draws the vertices on a cleared frame and reads the frame back (rows from the bottom, RGBA).
    static Pixels Draw(const GuiVertex* vertices, uint32_t count) {
        GLSetDefaultState();
        GLSetupViewport(&MainViewRect, 3);
        GLClearFrame();
        EXPECT_TRUE(GLUploadVertices(vertices, count));
        GLDrawVertices(count);
        glFinish();
        Pixels pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Red, green and blue at (x, y), y counted from the top.
    static std::array<int, 3> At(const Pixels& pixels, int x, int y) {
        const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // A note of 20 frames at freq from start, whose row must lie inside the window.
    DLNote& Note(float start, float freq) {
        DLNote& note = AddImageNote(start, 20, freq);
        const PitchAxis layout = PitchAxisLayout();
        const int32_t row = FreqToY(layout, freq);
        EXPECT_TRUE(row > 10 && row < kHeight - 10) << freq << " Hz lies at row " << row << ", outside the window";
        return note;
    }

    PitchAxis axis{};

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    float savedScale[2] = {1.0f, 1.0f};
    Rect32 savedMainView{};
};

TEST_F(NotesPassPixels, RibbonsShowAtTheirRowsAndASelectedOnesUpperHalfIsDarker) {
    ViewZoomX = 8.0f;  // 256 pixels a second: a 0.2 s note is 51 columns
    Note(0.1f, 3000.0f);
    DLNote& selected = Note(0.6f, 5000.0f);
    selected.flags |= kNoteSelectedMark;
    const uint32_t count = Pass();
    ASSERT_GT(count, 0u);
    const Pixels pixels = Draw(GuiVertexBatch.get(), count);
    selected.flags &= ~kNoteSelectedMark;

    const int plainRow = FreqToY(axis, 3000.0f);
    const int plainColumn = static_cast<int>(0.2 * 256.0);
    const std::array<int, 3> centre = At(pixels, plainColumn, plainRow);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "the ribbon is lit at its row";
    EXPECT_EQ(At(pixels, plainColumn, plainRow + 40), (std::array<int, 3>{0, 0, 0}))
        << "nothing is drawn far below the ribbon";
    EXPECT_EQ(At(pixels, plainColumn, plainRow - 3), centre) << "one colour over the whole unselected ribbon";

    const int selectedRow = FreqToY(axis, 5000.0f);
    const int selectedColumn = static_cast<int>(0.7 * 256.0);
    const std::array<int, 3> upper = At(pixels, selectedColumn, selectedRow - 3);
    const std::array<int, 3> lower = At(pixels, selectedColumn, selectedRow + 3);
    EXPECT_GT(lower[0] + lower[1] + lower[2], upper[0] + upper[1] + upper[2])
        << "the selected ribbon's upper half is drawn at three quarters";
    EXPECT_GT(upper[0] + upper[1] + upper[2], 0) << "the upper half is drawn";
}

TEST_F(NotesPassPixels, CuttingEachLineInTwoLeavesThePixelsAsTheyAre) {
    ViewZoomX = 8.0f;
    for (int i = 0; i < 6; ++i) {
        DLNote& note = Note(0.05f + 0.15f * static_cast<float>(i), 2500.0f + 400.0f * static_cast<float>(i));
        if (i % 2 == 1) note.flags |= kNoteSelectedMark;
    }
    const uint32_t count = Pass();
    for (uint32_t i = 0; i < DLTracks[0].noteLists[0].count; ++i) {
        DLTracks[0].noteLists[0].notes[i].flags &= ~kNoteSelectedMark;
    }
    ASSERT_GT(count, 0u);
    std::vector<GuiVertex> drawn(GuiVertexBatch.get(), GuiVertexBatch.get() + count);
    // Every vertical one-column line (corners at x, x + 1, x + 1, x from the top row to the bottom row)
    // cut at a row between its ends into an upper and a lower line of the same colour.
    std::vector<GuiVertex> cut;
    uint32_t lines = 0;
    for (uint32_t q = 0; q + 3 < count; q += 4) {
        const GuiVertex* v = &drawn[q];
        const bool line = v[1].x == v[0].x + 1.0f && v[2].x == v[1].x && v[3].x == v[0].x && v[1].y == v[0].y &&
                          v[2].y == v[3].y && v[3].y - v[0].y > 2.0f;
        if (!line) {
            cut.insert(cut.end(), v, v + 4);
            continue;
        }
        ++lines;
        const float middle = v[0].y + (v[3].y - v[0].y) * 0.37f;
        GuiVertex top[4] = {v[0], v[1], v[2], v[3]};
        GuiVertex bottom[4] = {v[0], v[1], v[2], v[3]};
        top[2].y = top[3].y = middle;
        bottom[0].y = bottom[1].y = middle;
        cut.insert(cut.end(), top, top + 4);
        cut.insert(cut.end(), bottom, bottom + 4);
    }
    ASSERT_GT(lines, 100u) << "the ribbons are drawn as lines one column wide";
    const Pixels whole = Draw(drawn.data(), count);
    const Pixels halves = Draw(cut.data(), static_cast<uint32_t>(cut.size()));
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != halves[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "two lines that meet cover the pixels of one line once";
    size_t lit = 0;
    for (size_t i = 0; i < whole.size(); i += 4) lit += whole[i] + whole[i + 1] + whole[i + 2] > 0 ? 1 : 0;
    EXPECT_GT(lit, 500u) << "the ribbons are on the frame";
}

}  // namespace
