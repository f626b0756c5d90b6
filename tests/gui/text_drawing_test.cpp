// The interface's fonts and GLDrawText under the test display: the font ids, measuring, the single line cut
// to the prefix that fits, wrapped text, icon glyphs, and the cases that draw nothing, read back as pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "gl_window_fixture.h"
#include "gui/toolkit/gl_draw_text.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/icon_glyph_stand_ins.h"
#include "platform/backing_scale.h"

namespace {

// Draws text into a test window and judges it by counting lit pixels in a range of columns, or by
// the rectangle a measuring call writes back. SetUp loads the fonts and sets a projection where
// one unit is one pixel and y runs down from the top, so rectangle coordinates can be compared
// with pixel columns directly. Rectangles are written top, left, bottom, right. In the flags the
// tests pass, 0x400 measures without drawing, 0x010 wraps, 0x002 aligns right and 0x001 centres.
// Drawings add up in the buffer, so a test clears it before counting a new one.
class TextDrawingTest : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        ASSERT_TRUE(GLLoadViewFonts()) << "the interface fonts should load";
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        // The background must be black, because LitPixels takes any channel above 64 for text.
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override {
        // The fonts go while the window still exists, the reverse of the order in SetUp.
        FreeGuiFonts();
        GLWindowFixture::TearDown();
    }

    // How many pixels of the columns [left, right) are lit (any channel above 64).
    static int LitPixels(int left, int right) {
        // Waits for the drawing to complete before pixels are read.
        glFinish();
        int lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = left; x < right; ++x) {
                auto pixel = PixelAt(x, y);
                if (pixel[0] > 64 || pixel[1] > 64 || pixel[2] > 64) ++lit;
            }
        }
        return lit;
    }
};

// All four bytes are equal, so the colour is opaque white whatever order the channels are read in.
constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST_F(TextDrawingTest, FontIdsReadTheirSlotsAndLargerIdsGiveText13) {
    // The position in this array is the font id. Id 14 is an empty slot inside the table and gives
    // null, unlike ids from 16 up, which fall back to FontText13.
    const FTFont* expected[16] = {FontText10, FontBold10, FontText13, FontItalic13, FontBoldItalic15, FontBold13,
                                  FontBold13Alt, FontText16, FontBold16, FontBold30, FontBold36, FontBold72,
                                  FontIcon16, FontIcon13, nullptr, FontItalic12};
    for (uint32_t id = 0; id < 16; ++id) {
        EXPECT_EQ(GuiFontById(id), expected[id]) << "font id " << id << " reads the wrong slot";
        if (id != 14) {
            EXPECT_NE(GuiFontById(id), nullptr) << "font id " << id << " has no font";
        }
    }
    EXPECT_EQ(GuiFontById(16), FontText13);
    EXPECT_EQ(GuiFontById(0xFFFFFFFF), FontText13);
    EXPECT_NE(FontBold13, FontBold13Alt) << "the second bold 13 is a font of its own";
    // Being bold here is about how a font is drawn, not its name: FontBold30 is not counted, which
    // matches its text being drawn once.
    EXPECT_TRUE(IsBoldFont(FontBold36));
    EXPECT_FALSE(IsBoldFont(FontBold30));
    EXPECT_FALSE(IsBoldFont(FontText13));
}

TEST_F(TextDrawingTest, FontSizesAddTheLatoOffsetExceptBoldItalic15) {
    // The offset is 2: 13 becomes 15 and 72 becomes 74, while the bold italic 15 stays at 15.
    EXPECT_EQ(FontText13->FaceSize(), 15u);
    EXPECT_EQ(FontBold72->FaceSize(), 74u);
    EXPECT_EQ(FontBoldItalic15->FaceSize(), 15u);
}

TEST_F(TextDrawingTest, OneLineMeasureWritesRightAndBottomOnly) {
    // One unit wide and high, far too small for the text, to show that a one-line measure takes
    // only the top left corner from the rectangle.
    Rect32 rect{10, 20, 11, 21};
    GLDrawText(FontText13, u"Hello world", &rect, 0x420, kWhite);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.bottom, 10 + 15) << "a measured line is one face size high";
    EXPECT_GT(rect.right, 20 + 40) << "a measured line should be as wide as its text";
    EXPECT_LT(rect.right, 20 + 120);
    EXPECT_EQ(LitPixels(0, kWidth), 0) << "measuring drew something";

    Rect32 wider{0, 0, 0, 0};
    GLDrawText(FontText13, u"Hello world, again", &wider, 0x400, kWhite);
    // The first rectangle starts at left 20 and this one at 0, so 20 is taken off to compare
    // widths and not right edges.
    EXPECT_GT(wider.right, rect.right - 20) << "a longer text should measure wider";

    Rect32 empty{5, 5, 5, 5};
    GLDrawText(FontText13, u"", &empty, 0x400, kWhite);
    EXPECT_EQ(empty.right, 5) << "an empty text measures no width";
    // The height is still one line: top 5 plus the face size of 15 gives 20.
    EXPECT_EQ(empty.bottom, 20) << "measuring comes before the empty-text test";
}

TEST_F(TextDrawingTest, DoubledScaleMeasuresInPoints) {
    Rect32 single{0, 0, 0, 0};
    GLDrawText(FontText13, u"Measure", &single, 0x400, kWhite);
    // The scale has to change before the fonts are loaded again, since the face size is fixed at
    // loading: 15 points become 30 pixels.
    BackingScaleX = BackingScaleY = 2.0f;
    FreeGuiFonts();
    ASSERT_TRUE(GLLoadViewFonts());
    Rect32 doubled{0, 0, 0, 0};
    GLDrawText(FontText13, u"Measure", &doubled, 0x400, kWhite);
    BackingScaleX = BackingScaleY = 1.0f;
    EXPECT_EQ(FontText13->FaceSize(), 30u);
    // Two points of slack allow for rounding that differs between the two face sizes; the height
    // must come back exactly, 30 pixels as 15 points.
    EXPECT_NEAR(doubled.right, single.right, 2) << "a text measured at scale 2 should keep its width in points";
    EXPECT_EQ(doubled.bottom, 15);
}

TEST_F(TextDrawingTest, OneLineDrawsInsideItsRectangle) {
    Rect32 rect{10, 10, 40, 190};
    GLDrawText(FontText13, u"Hello", &rect, 0, kWhite);
    EXPECT_GT(LitPixels(10, 60), 20) << "the text was not drawn";
    // Column 9 is left out, which gives the glyph's soft left edge one pixel of slack.
    EXPECT_EQ(LitPixels(0, 9), 0) << "the text was drawn left of its rectangle";
    EXPECT_EQ(LitPixels(80, kWidth), 0) << "the text was drawn beyond its own width";
}

TEST_F(TextDrawingTest, RightAlignAndCentreMoveTheLine) {
    Rect32 right{10, 10, 40, 190};
    GLDrawText(FontText13, u"Hi", &right, 0x002, kWhite);
    // The rectangle ends at 190; the range runs one column further for a soft edge.
    EXPECT_GT(LitPixels(170, 191), 10) << "right-aligned text should end at the right edge";
    EXPECT_EQ(LitPixels(0, 150), 0);

    glClear(GL_COLOR_BUFFER_BIT);
    Rect32 centred{10, 10, 40, 190};
    // Both alignment bits are set. The middle of 10 to 190 is 100, so the text is looked for in
    // columns 90 to 109.
    GLDrawText(FontText13, u"Hi", &centred, 0x003, kWhite);
    EXPECT_GT(LitPixels(90, 110), 10) << "centring should win over right alignment";
    EXPECT_EQ(LitPixels(150, kWidth), 0);
}

TEST_F(TextDrawingTest, TooWideLineIsCutToThePrefixThatFitsWithoutEllipsis) {
    Rect32 full{0, 0, 0, 0};
    GLDrawText(FontText13, u"WWWWWWWWWW", &full, 0x420, kWhite);
    // Makes sure the case is a real one: the full line must be wider than the 40 points the next
    // rectangle offers.
    ASSERT_GT(full.right, 60);

    Rect32 rect{10, 10, 40, 50};
    GLDrawText(FontText13, u"WWWWWWWWWW", &rect, 0, kWhite);
    EXPECT_GT(LitPixels(10, 50), 20) << "the prefix that fits was not drawn";
    EXPECT_EQ(LitPixels(51, kWidth), 0) << "the cut line spills over its rectangle";

    glClear(GL_COLOR_BUFFER_BIT);
    // Only 3 points wide, so not even one W fits, and no part of a glyph may appear.
    Rect32 narrow{10, 10, 40, 13};
    GLDrawText(FontText13, u"WWW", &narrow, 0, kWhite);
    EXPECT_EQ(LitPixels(0, kWidth), 0) << "a first character wider than the rectangle should draw nothing";
}

TEST_F(TextDrawingTest, NothingIsDrawnWithoutFontTextOrWidth) {
    Rect32 rect{10, 10, 40, 190};
    // Uses the measuring flag, so a missing font must be caught before the rectangle is written,
    // while an empty text is caught only after measuring.
    GLDrawText(nullptr, u"Hello", &rect, 0x400, kWhite);
    EXPECT_EQ(rect.right, 190) << "measuring without a font should leave the rectangle";
    GLDrawText(FontText13, u"", &rect, 0, kWhite);
    // Left and right are both 100, so the rectangle has height but no width. The single pixel
    // check below covers this call and the ones before it.
    Rect32 inverted{10, 100, 40, 100};
    GLDrawText(FontText13, u"Hello", &inverted, 0, kWhite);
    EXPECT_EQ(LitPixels(0, kWidth), 0);
}

TEST_F(TextDrawingTest, WrappedTextFitsOrEndsAtASpaceOrDrawsNothing) {
    Rect32 tall{0, 10, 110, 90};
    GLDrawText(FontText13, u"one two three four", &tall, 0x010, kWhite);
    EXPECT_GT(LitPixels(10, 90), 40) << "wrapped text that fits was not drawn";
    EXPECT_EQ(LitPixels(91, kWidth), 0) << "wrapped text spills over its width";

    // When wrapping, the width is an input: 80 points between left and right decide the line
    // breaks, and only the height is left to be found.
    Rect32 measured{0, 10, 0, 90};
    GLDrawText(FontText13, u"one two three four", &measured, 0x410, kWhite);
    EXPECT_GT(measured.bottom, 2 * 15) << "the wrapped text should measure more than one line";

    glClear(GL_COLOR_BUFFER_BIT);
    // 10 points high against a line of 15, and the word has no space to cut at, so there is no
    // shorter text to fall back on.
    Rect32 low{0, 10, 10, 90};
    GLDrawText(FontText13, u"Unbreakable", &low, 0x010, kWhite);
    EXPECT_EQ(LitPixels(0, kWidth), 0) << "a rectangle lower than one line with no space should draw nothing";

    glClear(GL_COLOR_BUFFER_BIT);
    // 36 points leave room for about two lines of 15, far less than this text needs, so it has to
    // be cut at a space.
    Rect32 short_{0, 10, 36, 190};
    GLDrawText(FontText13, u"one two three four five six seven eight nine ten eleven twelve thirteen", &short_,
               0x010, kWhite);
    EXPECT_GT(LitPixels(10, 190), 20) << "text cut at a space should still draw its first words";
}

TEST_F(TextDrawingTest, WrappedFitTestComparesPointsAtDoubleScale) {
    BackingScaleX = BackingScaleY = 2.0f;
    FreeGuiFonts();
    ASSERT_TRUE(GLLoadViewFonts());
    const char16_t* text = u"ab cd";
    Rect32 measured{0, 0, 0, 90};
    GLDrawText(FontText13, text, &measured, 0x410, kWhite);
    const int32_t h = measured.bottom;
    // Plenty of height, so this drawing is whole and its pixel count is the reference for the
    // tight rectangle.
    Rect32 tall{0, 0, 59, 90};
    GLDrawText(FontText13, text, &tall, 0x010, kWhite);
    const int whole = LitPixels(0, kWidth);
    glClear(GL_COLOR_BUFFER_BIT);
    // Room for the text's height and one line of 15 points: it fits when both are counted in points.
    Rect32 justEnough{0, 0, h + 16, 90};
    // The height allowed is the measured one plus 16, a line of 15 and one point to spare.
    // Comparing pixels with points would double one side and cut the text.
    GLDrawText(FontText13, text, &justEnough, 0x010, kWhite);
    const int drawn = LitPixels(0, kWidth);
    // Restored before the assertion below, which may leave the test early and would otherwise hand
    // the doubled scale to later tests.
    BackingScaleX = BackingScaleY = 1.0f;
    ASSERT_GT(whole, 20);
    EXPECT_EQ(drawn, whole) << "a wrapped text with room enough in points was cut at double scale";
}

TEST_F(TextDrawingTest, IconFaceDrawsAGlyph) {
    Rect32 rect{10, 10, 40, 60};
    // The code lies in Unicode's private use area, so only an icon face can be expected to have a
    // glyph for it.
    GLDrawText(FontIcon16, u"\uF001", &rect, 0, kWhite);
    EXPECT_GT(LitPixels(10, 60), 20) << "the icon face has no glyph for the music icon";
}

TEST_F(TextDrawingTest, MenuWindowFontsTakeTheirSizesFromTheMenuBaseSize) {
    GuiContext* menu = GuiContextRecord(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GuiContextRecord(4), nullptr);
    ASSERT_TRUE(GLLoadMenuFonts(menu));
    // The order must match the sizes array below, which is compared index by index.
    const FTFont* fonts[8] = {menu->fonts.regular, menu->fonts.small, menu->fonts.bold, menu->fonts.iconLarge,
                              menu->fonts.iconSmall, menu->fonts.iconMedium, menu->fonts.fallback,
                              menu->fonts.fallbackSmall};
    const unsigned sizes[8] = {15, 13, 15, 19, 12, 14, 15, 13};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(fonts[i], nullptr) << "menu font " << i << " was not made";
        EXPECT_EQ(fonts[i]->FaceSize(), sizes[i]) << "menu font " << i << " has the wrong size";
    }
    EXPECT_EQ(MenuFontPixelSize, 14.0f);
    EXPECT_FALSE(IsBoldFont(menu->fonts.bold)) << "a menu window's bold font is not doubled";

    // The scale is needed only during the reload. The record keeps the value it was loaded at, so
    // it still says 2 after the globals are back at 1, and the regular font goes from 15 to 30.
    BackingScaleX = BackingScaleY = 2.0f;
    ReloadMenuFonts(menu);
    BackingScaleX = BackingScaleY = 1.0f;
    ASSERT_NE(menu->fonts.regular, nullptr);
    EXPECT_EQ(menu->fonts.regular->FaceSize(), 30u);
    EXPECT_EQ(menu->backingScale, 2.0f);
    // The test loaded these fonts into the menu's record, so it releases them itself and checks
    // that the pointer is cleared.
    FreeContextFonts(menu);
    EXPECT_EQ(menu->fonts.regular, nullptr);

    const GuiContext* mainView = GuiContextRecord(3);
    // The record holds the same font objects as the globals, not copies, so the pointers are
    // compared.
    EXPECT_EQ(mainView->fonts.regular, FontText13) << "the main view's record should hold its fonts";
    EXPECT_EQ(mainView->fonts.iconMedium, FontIcon13);
    EXPECT_EQ(mainView->fonts.fallback, nullptr);
}

TEST_F(TextDrawingTest, EveryIconTheInstalledFaceLacksDrawsItsStandIn) {
    for (const IconGlyphStandIn& entry : kIconGlyphStandIns) {
        glClear(GL_COLOR_BUFFER_BIT);
        // Two units, the icon and its terminator. The cast keeps only 16 bits, so table codes must
        // fit in one UTF-16 unit.
        const char16_t text[2] = {static_cast<char16_t>(entry.code), 0};
        Rect32 rect{10, 10, 40, 60};
        GLDrawText(FontIcon13, text, &rect, 0, kWhite);
        EXPECT_GT(LitPixels(10, 60), 10) << "icon " << std::hex << entry.code << " draws no glyph";
        EXPECT_EQ(IconGlyphFor(entry.standIn), entry.standIn) << "a stand-in is itself replaced";
    }
}

}  // namespace

namespace {

// The width in pixels of the lit columns of the back buffer's row band [top, bottom).
int LitColumnCount(int width, int top, int bottom, int height) {
    glFinish();
    int count = 0;
    for (int x = 0; x < width; ++x) {
        for (int y = top; y < bottom; ++y) {
            uint8_t rgba[4] = {};
            // OpenGL counts rows from the bottom, so a row counted from the top is flipped: with a
            // height of 120, row 0 is read at 119.
            glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            if (rgba[0] > 64) {
                ++count;
                // One lit pixel is enough, so each column counts once however tall the stroke is.
                break;
            }
        }
    }
    return count;
}

// In a process of its own with Japanese as the interface language: the system faces fall back to the
// general face, and a bold font's text is drawn twice one point apart while FontBold30's is drawn once.
void DrawJapaneseBoldTwice() {
    // Set before the fonts are loaded, so that the choice of faces sees Japanese.
    setenv("LANGUAGE", "ja_JP", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* window = SDL_CreateWindow("ja", 0, 0, 200, 120, SDL_WINDOW_OPENGL);
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) std::exit(2);
    try {
        GLLoadViewFonts();
    } catch (const QDTextException& exception) {
        // Adding 10 keeps a font loading failure apart from the codes 2, 3 and 4 used elsewhere
        // here, and still tells the step that failed.
        std::exit(10 + static_cast<int>(exception.step));
    }
    // The comparison below needs the same face size for both fonts; otherwise a difference in
    // width would not come from drawing twice.
    if (UseSystemFonts == 0 || FontText13->FaceSize() != FontBold13->FaceSize()) std::exit(3);
    glViewport(0, 0, 200, 120);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 200, 120, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Rect32 regularRect{0, 10, 30, 90};
    // A lowercase l is little more than one upright stroke, so drawing it again one point to the
    // side widens it by exactly one column at scale 1.
    GLDrawText(FontText13, u"l", &regularRect, 0, 0xFFFFFFFF);
    Rect32 boldRect{40, 10, 70, 90};
    GLDrawText(FontBold13, u"l", &boldRect, 0, 0xFFFFFFFF);
    // The two bands are the top and bottom of the two rectangles, 0 to 30 and 40 to 70, so neither
    // text is counted with the other.
    const int regular = LitColumnCount(200, 0, 30, 120);
    const int bold = LitColumnCount(200, 40, 70, 120);
    std::exit(bold == regular + 1 ? 0 : 4);
}

TEST(SystemFontText, JapaneseBoldTextIsDrawnTwiceOnePointApart) {
    // In this style GoogleTest runs the test binary again for the child, so it does not inherit
    // fonts or a language choice from tests that ran earlier in this process.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(DrawJapaneseBoldTwice(), testing::ExitedWithCode(0), "")
        << "exit 4: the bold text was not one column wider; 3: the system faces were not chosen";
}

}  // namespace

namespace {

TEST(FontFaces, NamedFacesResolveToInstalledFiles) {
    struct Case {
        const char16_t* face;
        const char* expectedEnd;
    };
    // Each row pairs the requested face with the end of the path it should give. Only the end is
    // compared, so the font directory may differ, and faces named by a macOS path must resolve to
    // a substitute.
    const Case cases[] = {
        {u"Lato-Regular.ttf", "Lato-Regular.ttf"},
        {u"Lato-Black.ttf", "Lato-Black.ttf"},
        {u"Font Awesome 6 Pro-Solid-900.otf", "FontAwesome.otf"},
        {u"/System/Library/Fonts/HelveticaNeue.ttc", "DejaVuSans.ttf"},
        {u"/System/Library/Fonts/LucidaGrande.ttc", "DejaVuSans.ttf"},
        {u"/System/Library/Fonts/PingFang.ttc", "NotoSansCJK-Regular.ttc"},
        {u"/System/Library/Fonts/Hiragino Sans GB W3.ttc", "NotoSansCJK-Regular.ttc"},
    };
    for (const Case& item : cases) {
        const std::string path = FontFacePath(item.face);
        EXPECT_TRUE(path.ends_with(item.expectedEnd)) << path << " does not stand for the face it was asked for";
        // A matching name does not prove that the file exists, so it must also be readable.
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << "the face file " << path << " is not installed";
    }
}

}  // namespace
