// The keyboard strip: the keys' geometry (52 white keys a unit apart from A0 at the bottom, black keys
// off-centre on their white neighbours' boundary), the gap by the editing height, the quads of a drawing,
// the label fonts by lit neighbours, the pointed key's delayed fade on a fake clock, the layout of the
// strip and the main area's left edge, and one real frame under the test display.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <set>
#include <vector>

#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gl_window_fixture.h"
#include "gui/frame_drawing.h"
#include "gui/frame_steps.h"
#include "gui/gl_context.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/keyboard_strip.h"
#include "gui/toolkit/view_rects.h"
#include "platform/backing_scale.h"
#include "platform/window_calls.h"
#include "document/script_context_state.h"

namespace {

class KeyboardStrip : public testing::Test {
protected:
    void SetUp() override {
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        StoredViewBounds = Rect32{0, 0, 800, 1200};
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        ShowKeyboard = 1;
        EditMode = kEditModeMoveResize;
        HoverNote = -1;
        PointerPitch = 0.0f;
        ResetPointerKeyFade();
        LayoutKeyboardStrip();
    }
    void TearDown() override {
        GuiVertexBatch.reset();
        StoredViewBounds = Rect32{};
        PointerPitch = 0.0f;
        ResetPointerKeyFade();
    }

    KeyboardDrawInputs Inputs(uint32_t clock = 0) {
        KeyboardDrawInputs in{};
        in.axis = PitchAxisLayout();
        in.viewHeight = 800;
        in.editRect = Rect32{34, 0, 800, 1200};
        in.highlights = highlights;
        in.alpha = 255;
        in.clock100ths = clock;
        return in;
    }

    PitchColourEntry highlights[128] = {};
};

TEST_F(KeyboardStrip, WhiteKeysStandAUnitApartAndBlackKeysStraddleTheirBoundaries) {
    const PitchAxis axis = PitchAxisLayout();
    const KeyboardGeometry g = KeyboardGeometryFor(axis, 800, 766);
    EXPECT_GT(g.unit, 5.0f);
    EXPECT_NEAR(g.blackHeight, 12.0f * g.unit / 19.0f, 1e-4f);
    // C8 (white key 51) is centred on C8's row; A0 (key 0) lies a whole keyboard lower.
    const float c8Row = static_cast<float>(800 - 40) - ValueToPixel(std::log(4186.009f), axis.logScale, axis.logLow);
    EXPECT_NEAR(WhiteKeyTop(g, 51) + g.unit / 2.0f, c8Row, 1e-3f) << "C8 should sit on its own row";
    EXPECT_NEAR(WhiteKeyTop(g, 0) - WhiteKeyTop(g, 51), 51.0f * g.unit, 1e-3f) << "A0 lies 51 units below C8";
    // Each black key straddles the boundary between its white neighbours, reaching into both, its centre
    // moved by a sixth of its height toward the lower key (C#, F#), the upper key (D#, A#) or neither (G#),
    // and one point down.
    struct Row {
        int32_t black;
        int32_t lowerWhite;  // index of the white key below it
        float sixths;
    };
    const Row rows[] = {{22, 0, -1.0f},  {61, 23, 1.0f},  {63, 24, -1.0f}, {66, 26, 1.0f},
                        {68, 27, 0.0f},  {70, 28, -1.0f}, {106, 49, -1.0f}};
    for (const Row& r : rows) {
        const float boundary = WhiteKeyTop(g, r.lowerWhite);  // the lower key's top is the upper key's bottom
        const float top = BlackKeyTop(g, r.black);
        EXPECT_LT(top, boundary) << "black key " << r.black << " should reach into the key above";
        EXPECT_GT(top + g.blackHeight, boundary) << "black key " << r.black << " should reach into the key below";
        EXPECT_NEAR(top + g.blackHeight / 2.0f - boundary, r.sixths * g.blackHeight / 6.0f + 1.0f, 1e-3f)
            << "black key " << r.black << " sits off its boundary by the wrong amount";
    }
}

TEST_F(KeyboardStrip, TheGapFollowsTheEditingHeight) {
    const PitchAxis axis = PitchAxisLayout();
    const struct {
        int32_t height;
        int32_t gap;
    } rows[] = {{1600, 2}, {1152, 2}, {1151, 1}, {700, 1}, {2400, 3}};
    for (const auto& r : rows) {
        EXPECT_EQ(KeyboardGeometryFor(axis, 800, r.height).gap, r.gap) << "editing height " << r.height;
    }
}

TEST_F(KeyboardStrip, ADrawingLaysOut52WhiteFacesAndTheStripsWidth) {
    // No docked panel: the strip begins 4 points inside the view.
    EXPECT_EQ(KeyboardStripRect.left, MainViewRect.left + 4) << "the strip should begin inside the panels' edge";
    EXPECT_EQ(MainAreaLeftX - KeyboardStripRect.left, 42) << "the strip is 42 points wide with the keyboard shown";
    uint32_t count = 0;
    DrawKeyboardStrip(Inputs(), &count, 1);
    ASSERT_GT(count, 0u);
    std::set<int32_t> faceTops;
    for (uint32_t q = 0; q + 4 <= count; q += 4) {
        const GuiVertex* v = &GuiVertexBatch[q];
        if (v->red == 176 && v->green == 160 && v->blue == 160) {
            const float top = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
            faceTops.insert(static_cast<int32_t>(std::lround(top)));
            EXPECT_LE(std::max({v[0].x, v[1].x, v[2].x, v[3].x}), 42.0f) << "a white face reaches past the strip";
        }
    }
    EXPECT_GE(faceTops.size(), 52u) << "every white key should have its face";
    ShowKeyboard = 0;
    LayoutMainAreaLeft();
    EXPECT_EQ(MainAreaLeftX - KeyboardStripRect.left, 12) << "without the keyboard the main area starts 12 points in";
    ShowKeyboard = 1;
    EditMode = kEditModeUnpitched;
    LayoutMainAreaLeft();
    EXPECT_EQ(MainAreaLeftX - KeyboardStripRect.left, 64) << "the unpitched mode widens the strip";
    EditMode = kEditModeMoveResize;
}

TEST_F(KeyboardStrip, ALoneLitKeyIsNamedLargeAndNeighboursTakeTheSizedFont) {
    highlights[60].count = 1.0f;
    EXPECT_EQ(KeyLabelFontSize(highlights, 60, 20.0f), 2) << "one lit key uses the large font";
    highlights[61].count = 1.0f;
    EXPECT_EQ(KeyLabelFontSize(highlights, 60, 20.0f), 0) << "a lit neighbour brings the small font at u 20";
    EXPECT_EQ(KeyLabelFontSize(highlights, 61, 40.0f), 1) << "the medium font above 36 points";
    EXPECT_EQ(KeyLabelFontSize(highlights, 61, 60.0f), 2) << "the large font above 52 points";
    highlights[21].count = 1.0f;
    EXPECT_EQ(KeyLabelFontSize(highlights, 21, 20.0f), 2) << "A0 has no lower neighbour to count";
}

TEST_F(KeyboardStrip, APointedKeyFadesInAfterAQuickMoveAndLightsAtOnceAfterARest) {
    struct Step {
        uint32_t clock;
        float pitch;
        int32_t key;
        float factor;
        const char* what;
    };
    const Step steps[] = {
        {1000, 60.0f, 60, 0.0f, "the first pointed key waits"},
        {1014, 60.0f, 60, 0.0f, "still within 0.15 s"},
        {1020, 60.0f, 60, 0.5f, "half way through the 0.1 s fade"},
        {1025, 60.0f, 60, 1.0f, "fully lit after 0.25 s"},
        {1100, 61.0f, 61, 1.0f, "after resting 0.15 s the next key lights at once"},
        {1104, 62.0f, 62, 0.0f, "a quick move waits again"},
        {1104, 62.0f, 61, 0.0f, "the key just left shares the fade"},
        {1128, 62.0f, 62, 0.9f, "and fades in"},
    };
    for (const Step& s : steps) {
        PointerPitch = s.pitch;
        uint32_t count = 0;
        DrawKeyboardStrip(Inputs(s.clock), &count, 1);
        EXPECT_NEAR(PointerKeyFactor(s.key), s.factor, 1e-4f) << s.what;
    }
    EXPECT_FLOAT_EQ(PointerKeyFactor(70), 1.0f) << "other keys are never faded";
}

class KeyboardFrame : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        GLSetDefaultState();
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        ASSERT_EQ(InitGuiGL(), 4507u);
        MainViewRect = Rect32{0, 0, kHeight, kWidth};
        StoredViewBounds = MainViewRect;
        ViewFreqRange[0] = 200.0f;
        ViewFreqRange[1] = 800.0f;
        ShowKeyboard = 1;
        savedContextState_ = ScriptContextState;
        ScriptContextState = kContextNativeCommand;
    }
    void TearDown() override {
        ScriptContextState = savedContextState_;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        StoredViewBounds = Rect32{};
        FreeGuiResources();
        GLWindowFixture::TearDown();
    }
    int32_t savedContextState_ = 0;
};

TEST_F(KeyboardFrame, ARealFrameDrawsTheKeysAlongThePitchAxis) {
    // The band under the menu bar would cover most of this small window's strip.
    SetFrameStep(kFrameTopStrips, [](FrameState&) {});
    // Text drawn in the previous frame's overlay may leave texturing on with a glyph texture bound; the
    // shapes must not depend on it.
    GLuint glyphs = 0;
    glGenTextures(1, &glyphs);
    glBindTexture(GL_TEXTURE_2D, glyphs);
    const uint8_t clear[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    DrawViewContents(1, 0, 3, 0);
    glDeleteTextures(1, &glyphs);
    SetFrameStep(kFrameTopStrips, nullptr);
    glFinish();
    ASSERT_EQ(FirstFrameDrawn, 1) << "the frame should complete";
    const KeyboardGeometry g = KeyboardGeometryFor(PitchAxisLayout(), kHeight, kHeight - 34);
    // C#4 and its white neighbour C4 (white key 23): at x 10 the black key covers the row, at x 35 the
    // white key shows past it.
    const int32_t row = static_cast<int32_t>(BlackKeyTop(g, 61) + g.blackHeight / 2.0f);
    ASSERT_GT(row, 34);
    ASSERT_LT(row, kHeight - 40);
    const auto black = PixelAt(10, row);
    const auto white = PixelAt(35, row);
    EXPECT_LT(black[0], 20) << "the black key should be drawn at the strip's left";
    EXPECT_GT(white[0], 40) << "the white key should show beside the black key";
    EXPECT_GT(white[0], white[1]) << "white keys have their slightly red face";
}

}  // namespace
