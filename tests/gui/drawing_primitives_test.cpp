// The drawing primitives: the quads a rounded rectangle appends (radius limits, corner masks, the float
// form's negative height), the time fade, colour blends and pitch colour sums, the window title, and text
// measuring and fitting with the interface fonts under the test display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gl_window_fixture.h"
#include "gui/toolkit/fades_and_colours.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "gui/toolkit/main_window_title_text.h"
#include "gui/toolkit/round_rects.h"
#include "gui/toolkit/text_measure.h"
#include "platform/backing_scale.h"

namespace {

// Supplies the vertex array that the drawing functions append to, so their quads can be read back
// without a window. A backing scale of 1 keeps vertex coordinates equal to the rectangle's own.
class RoundRects : public testing::Test {
protected:
    void SetUp() override {
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
    }
    void TearDown() override { GuiVertexBatch.reset(); }

    // Copies the vertices from the start of the batch, because the next drawing with a count of 0
    // overwrites them. The count must not exceed GuiVertexBatchCapacity.
    std::vector<GuiVertex> Appended(uint32_t count) const {
        return std::vector<GuiVertex>(GuiVertexBatch.get(), GuiVertexBatch.get() + count);
    }
};

TEST_F(RoundRects, TheRadiusIsLimitedByTheWidthPerRoundedSideAndBy15) {
    struct Row {
        Rect32 rect;
        int32_t radius;
        uint32_t corners;
        int32_t used;
        const char* what;
    };
    // Rect32 lists top, left, bottom, right, so the first rectangle is 10 wide and 20 high. Two
    // rounded sides share the width, 10 / 2 = 5, while one side may use all 10; above that the
    // limit of 15 applies.
    const Row rows[] = {
        {{0, 0, 20, 10}, 12, kCornersAll, 5, "10 wide, both sides rounded, radius 12"},
        {{0, 0, 20, 10}, 40, kCornerLeftTop | kCornerLeftBottom, 10, "10 wide, one side rounded, radius 40"},
        {{0, 0, 100, 200}, 40, kCornersAll, 15, "a radius above 15"},
        {{0, 0, 100, 200}, 4, kCornersAll, 4, "a radius that fits"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FillCornerRadius(&row.rect, row.radius, row.corners), row.used) << row.what;
        uint32_t count = 0;
        GLFillRoundRect(&count, &row.rect, 0xFFFFFFFF, row.radius, row.corners);
        // Bits 5 are the two left corners and bits 10 the two right ones. A side counts as rounded
        // when either of its corners is.
        const uint32_t sides = (row.corners & 5) != 0 && (row.corners & 10) != 0 ? 2 : 1;
        // Each quad has four vertices. Radius 5 on two sides gives 4 + 4 x 2 x 5 = 44, and radius
        // 10 on one side gives 44 as well.
        EXPECT_EQ(count, 4 + 4 * sides * static_cast<uint32_t>(row.used))
            << row.what << ": one body and one strip per column";
    }
}

TEST_F(RoundRects, MaskZeroIsAPlainRectangleAndMaskTenRoundsOnlyTheRight) {
    const Rect32 rect{10, 20, 60, 120};
    uint32_t count = 0;
    GLFillRoundRect(&count, &rect, 0xFF102030, 8, 0);
    ASSERT_EQ(count, 4u) << "corner mask 0 should fill one plain quad";
    const auto plain = Appended(count);
    EXPECT_EQ(plain[0].x, 20.0f);
    EXPECT_EQ(plain[0].y, 10.0f);
    EXPECT_EQ(plain[2].x, 120.0f);
    EXPECT_EQ(plain[2].y, 60.0f);

    // The count is also the write position, so 0 starts again at the front of the batch.
    count = 0;
    GLFillRoundRect(&count, &rect, 0xFF102030, 8, kCornerRightTop | kCornerRightBottom);
    const auto shape = Appended(count);
    ASSERT_EQ(count, 4u + 8 * 4) << "the right side's eight columns";
    EXPECT_EQ(shape[0].x, 20.0f) << "the left edge must stay square";
    EXPECT_EQ(shape[0].y, 10.0f) << "the left top corner must reach the rectangle's top";
    float topAtRightEdge = 0.0f;
    for (const GuiVertex& v : shape) {
        // Of the vertices on the right edge, those above the middle, y = 35, are compared and the
        // rest count as 0. The largest y among them is where the edge starts below the rounded
        // corner.
        if (v.x == 120.0f) topAtRightEdge = std::max(topAtRightEdge, v.y < 35.0f ? v.y : 0.0f);
    }
    // The radius is 8, and accepting 7 leaves one pixel of tolerance.
    EXPECT_GE(topAtRightEdge, 10.0f + 7.0f) << "the right edge's top should be inset by about the radius";
    for (const GuiVertex& v : shape) {
        EXPECT_GE(v.x, 20.0f);
        EXPECT_LE(v.x, 120.0f);
        EXPECT_GE(v.y, 10.0f);
        EXPECT_LE(v.y, 60.0f) << "a rounded fill must stay inside its rectangle";
    }

    count = 0;
    GLFrameRoundRect(&count, &rect, 0xFFFFFFFF, 8, 0);
    EXPECT_EQ(count, 16u) << "an outline with corner mask 0 is four straight edges";
}

TEST_F(RoundRects, ANegativeHeightDrawsTheRectangleMovedUp) {
    // The arguments are x, y, width and height. A height of -20 from y = 50 reaches up to 30,
    // which is the same area as a height of 20 from y = 30.
    const Rect32 flipped = RectFromFloats(10.0f, 50.0f, 30.0f, -20.0f);
    const Rect32 moved = RectFromFloats(10.0f, 30.0f, 30.0f, 20.0f);
    EXPECT_EQ(flipped.top, 30);
    EXPECT_EQ(flipped.bottom, 50);
    EXPECT_EQ(flipped.left, moved.left);
    EXPECT_EQ(flipped.right, moved.right);

    uint32_t a = 0;
    GLFillRoundRectF(&a, 0xFFFFFFFF, 6, kCornersAll, 10.0f, 50.0f, 30.0f, -20.0f);
    // This copy must be taken before the second drawing, which writes to the same place in the
    // batch.
    const auto first = Appended(a);
    uint32_t b = 0;
    GLFillRoundRectF(&b, 0xFFFFFFFF, 6, kCornersAll, 10.0f, 30.0f, 30.0f, 20.0f);
    const auto second = Appended(b);
    // Equal counts are required first, since the loop indexes both copies with the first one's
    // count.
    ASSERT_EQ(a, b);
    for (uint32_t i = 0; i < a; ++i) {
        EXPECT_EQ(first[i].x, second[i].x) << "vertex " << i;
        EXPECT_EQ(first[i].y, second[i].y) << "vertex " << i;
    }
}

TEST(DrawingValues, TheFadeFollowsTheTimeSinceItsStart) {
    struct Row {
        uint32_t elapsed;
        bool hold;
        bool enabled;
        float value;
        const char* what;
    };
    // With a = 10 and b = 20 the cases fit a share that stays at 0.5 up to 500 ms and then falls
    // evenly to 0 at 750 ms. At 600 ms it is 0.5 x 150 / 250 = 0.3, which gives 13.
    const Row rows[] = {
        {100, false, true, 15.0f, "inside 500 ms: half way"},
        {600, false, true, 13.0f, "at 600 ms: a + (b - a) x 0.3"},
        {750, false, true, 10.0f, "at 750 ms: a"},
        {5000, true, true, 15.0f, "held: half way"},
        {100, true, false, 10.0f, "disabled: a"},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(FadeValueAt(100000 + row.elapsed, 100000, row.hold, row.enabled, 10.0f, 20.0f), row.value, 1e-4)
            << row.what;
    }
    // The clock returns to 0 after 0x7FFFFFFF, so a time of 599 lies 600 ms after this start.
    EXPECT_NEAR(FadeValueAt(599, 0x7FFFFFFFu, false, true, 10.0f, 20.0f), 13.0f, 1e-4) << "across the clock's wrap";
}

TEST(DrawingValues, ColoursBlendAndPitchSumsAverage) {
    const RGBColor black = MakeRGBColor(0, 0, 0);
    const RGBColor white = MakeRGBColor(255, 255, 255);
    EXPECT_EQ(RGBColorRed8(ColourLerp(black, white, 0.5f)), 128u) << "127.5 rounds away from zero";
    // Shares outside 0 to 1 are clamped, so 1.5 gives the second colour and -1 the first.
    EXPECT_EQ(RGBColorRed8(ColourLerp(black, white, 1.5f)), 255u);
    EXPECT_EQ(RGBColorRed8(ColourLerp(black, white, -1.0f)), 0u);

    PitchColourEntry entry{};
    AddColourToPitch(&entry, MakeRGBColor(100, 0, 10));
    AddColourToPitch(&entry, MakeRGBColor(201, 50, 10));
    // The entry holds sums and a count, and the average is their quotient: red is (100 + 201) / 2
    // = 150.5. Unlike ColourLerp, this conversion drops the fraction.
    const RGBColor average = ColourFromSums(entry);
    EXPECT_EQ(entry.count, 2.0f);
    EXPECT_EQ(RGBColorRed8(average), 150u) << "150.5 is truncated";
    EXPECT_EQ(RGBColorGreen8(average), 25u);
    EXPECT_EQ(RGBColorBlue8(average), 10u);
    AddNoteColourToPitch(&entry, nullptr);
    EXPECT_EQ(entry.count, 2.0f) << "a note without a body adds nothing";
}

TEST(DrawingValues, TheMainWindowTitleNamesKorvo) {
    // The comparison is exact and includes the trailing space.
    EXPECT_EQ(std::u16string(MainWindowTitle()), u"Korvo ");
}

class TextFitting : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no text is measured without
        // fonts.
        ASSERT_TRUE(GLLoadViewFonts()) << "the interface fonts should load";
    }
    void TearDown() override {
        // A test sets this flag, and it would stay set for later tests. The fonts are freed before
        // the base fixture takes the window down.
        GuiDrawingDisabled = 0;
        FreeGuiFonts();
        GLWindowFixture::TearDown();
    }
};

TEST_F(TextFitting, ATextIsShortenedToTheWidthWithAnEllipsis) {
    int32_t width = 0;
    int32_t height = 0;
    GLMeasureText(FontText13, u"Piano and strings", &width, &height, 0, true);
    // The width is halved below, so it must be large enough to leave room for some letters and the
    // ellipsis.
    ASSERT_GT(width, 40) << "the measured text should have a width";
    EXPECT_GT(height, 0);

    // The text is shortened in place, so each call gets its own writable buffer.
    char16_t fits[32] = u"Piano and strings";
    // The limit is exactly the measured width, so a text as wide as the limit still counts as
    // fitting.
    EXPECT_EQ(FitTextWithEllipsis(FontText13, fits, width), -1) << "a text that fits answers -1";
    EXPECT_EQ(std::u16string(fits), u"Piano and strings") << "a text that fits must stay as it was";

    char16_t cut[32] = u"Piano and strings";
    const int32_t half = width / 2;
    const int32_t index = FitTextWithEllipsis(FontText13, cut, half);
    ASSERT_GT(index, 0) << "a text twice too wide is cut with its start kept";
    EXPECT_EQ(cut[index], u'\u2026');
    EXPECT_EQ(cut[index + 1], 0);
    // This overwrites width with the shortened text's width, which is why half was saved earlier.
    GLMeasureText(FontText13, cut, &width, &height, 0, true);
    EXPECT_LE(width, half) << "the shortened text must fit the width";

    char16_t nothing[32] = u"Piano and strings";
    EXPECT_EQ(FitTextWithEllipsis(FontText13, nothing, 1), 0) << "only the ellipsis left answers its index 0";
    EXPECT_EQ(std::u16string(nothing), u"\u2026");

    // Both variables still hold the last measurement, so reading 0 shows that the call writes them
    // even when drawing is disabled.
    GuiDrawingDisabled = 1;
    GLMeasureText(FontText13, u"Piano", &width, &height, 0, true);
    EXPECT_EQ(width, 0) << "text cannot be measured while drawing is disabled";
    EXPECT_EQ(height, 0);
}

}  // namespace
