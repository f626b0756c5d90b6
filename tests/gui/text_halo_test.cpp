// Text with a halo under the test display: the text in its colour with a darker rim around it in the halo
// colour, where plain text leaves the background as it was.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>

#include "audio_io/text_with_halo.h"
#include "gl_window_fixture.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_fonts.h"
#include "platform/backing_scale.h"

namespace {

class TextHalo : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        GLSetDefaultState();
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        ASSERT_TRUE(GLLoadViewFonts()) << "the interface fonts should load";
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        FreeGuiFonts();
        GLWindowFixture::TearDown();
    }

    // How many pixels are lighter than 200 and darker than 110 in red.
    static void Count(int* light, int* dark) {
        glFinish();
        *light = 0;
        *dark = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto pixel = PixelAt(x, y);
                if (pixel[0] > 200) ++*light;
                if (pixel[0] < 110) ++*dark;
            }
        }
    }
};

TEST_F(TextHalo, TheTextGetsADarkRimThatPlainTextLacks) {
    const Rect32 rect{20, 10, 80, 190};
    Rect32 plain = rect;
    GLDrawText(FontBold36, u"HM", &plain, 0, 0xFFFFFFFF);
    int light = 0;
    int dark = 0;
    Count(&light, &dark);
    ASSERT_GT(light, 50) << "the plain text should be drawn";
    EXPECT_EQ(dark, 0) << "plain text must not darken the background";

    glClear(GL_COLOR_BUFFER_BIT);
    DrawTextWithHalo(FontBold36, u"HM", &rect, 0, 0xFFFFFFFF, 0xC0000000);
    Count(&light, &dark);
    EXPECT_GT(light, 50) << "the text itself should stay in its colour";
    EXPECT_GT(dark, 20) << "the halo should darken a rim around the text";

    glClear(GL_COLOR_BUFFER_BIT);
    DrawTextWithHalo(FontBold36, u"HM", &rect, 0, 0xFFFFFFFF, 0);
    Count(&light, &dark);
    EXPECT_GT(dark, 0) << "without a halo colour the faint black default should still show";
}

}  // namespace
