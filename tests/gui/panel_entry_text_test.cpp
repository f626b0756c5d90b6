// The panels' entry texts cut with an ellipsis: a text that fits is drawn whole; the cut is remembered
// for the text and the width, so a narrower width or a changed text of the same width is fitted anew
// rather than cut where an earlier text was.
#include <gtest/gtest.h>

#include <string>

#include "gl_window_fixture.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/side_panel_drawing.h"
#include "gui/toolkit/text_measure.h"

namespace {

class PanelEntryText : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        ASSERT_TRUE(GLLoadViewFonts()) << "the interface fonts should load";
    }
    void TearDown() override {
        FreeGuiFonts();
        GLWindowFixture::TearDown();
    }
    static int32_t WidthOf(const std::u16string& text) {
        int32_t width = 0;
        int32_t height = 0;
        GLMeasureText(FontText13, text.c_str(), &width, &height, 0, true);
        return width;
    }
    // The text as drawn in width points, and where it was cut.
    static std::u16string Fitted(const std::u16string& text, int32_t width, int32_t* cut) {
        std::u16string shown = text;
        *cut = FitEntryText(FontText13, &shown, width);
        return shown;
    }
};

}  // namespace

TEST_F(PanelEntryText, TextsAreFittedForTheirOwnTextAndWidth) {
    const std::u16string name = u"Piano and strings";
    const int32_t whole = WidthOf(name);
    ASSERT_GT(whole, 40);
    int32_t cut = 0;
    EXPECT_EQ(Fitted(name, whole, &cut), name) << "a text that fits is drawn whole";
    EXPECT_EQ(cut, -1);
    EXPECT_EQ(Fitted(name, whole, &cut), name) << "drawn again from the cache, it is still whole";

    const std::u16string narrowed = Fitted(name, whole - 10, &cut);
    ASSERT_GE(cut, 0) << "10 points narrower the text no longer fits";
    EXPECT_EQ(narrowed.back(), u'\u2026');
    EXPECT_LE(WidthOf(narrowed), whole - 10) << "the narrowed text was not fitted anew";

    // A shorter text at the width where the first one was cut fits whole.
    const std::u16string other = u"Pad";
    EXPECT_EQ(Fitted(other, whole - 10, &cut), other) << "a changed text was cut where the earlier one was";
    EXPECT_EQ(cut, -1);
    // A longer text of the same width is cut at its own place.
    const std::u16string longer = u"Piano and strings and brass";
    const std::u16string cutLonger = Fitted(longer, whole - 10, &cut);
    EXPECT_LE(WidthOf(cutLonger), whole - 10) << "a changed text must fit its width";
    EXPECT_EQ(cutLonger.substr(0, 5), u"Piano");
}
