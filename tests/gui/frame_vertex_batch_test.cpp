// The frame vertex batch's appends: corner order, colours, the capacity limit and the backing scale,
// read back from the batch array (no GL needed).
#include <gtest/gtest.h>

#include <vector>

#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/backing_scale.h"

namespace {

// A vertex reduced to what the tests compare, with the colour packed back into the ARGB form the
// append functions take.
struct Corner {
    float x;
    float y;
    uint32_t argb;
};

// The batch and the backing scale are globals that the append functions use directly, so every
// test gets a new array and a scale of 1, and both are reset afterwards.
class FrameVertexBatch : public testing::Test {
protected:
    void SetUp() override {
        // Allocated at full capacity because the limit test writes close to the end of the array.
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
    }
    void TearDown() override {
        GuiVertexBatch.reset();
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
    }

    // The four corners written at index, positions in pixels, colour as ARGB.
    static std::vector<Corner> CornersAt(uint32_t index) {
        std::vector<Corner> corners;
        for (uint32_t i = index; i < index + 4; ++i) {
            const GuiVertex& v = GuiVertexBatch[i];
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.w, 1.0f);
            // The bytes are widened before shifting: an alpha of 0xFF promoted to int would not
            // fit after a shift by 24.
            uint32_t argb = (uint32_t{v.alpha} << 24) | (uint32_t{v.red} << 16) | (uint32_t{v.green} << 8) | v.blue;
            corners.push_back({v.x, v.y, argb});
        }
        return corners;
    }

    static void ExpectCorners(const std::vector<Corner>& actual, const std::vector<Corner>& expected,
                              const char* what) {
        // The sizes are compared first because the loop indexes both vectors. ASSERT_EQ returns
        // from this function on failure, which is why the function returns void.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << what << ": corner " << i << " x";
            EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << what << ": corner " << i << " y";
            EXPECT_EQ(actual[i].argb, expected[i].argb) << what << ": corner " << i << " colour";
        }
    }
};

constexpr uint32_t kRed = 0xFFFF0000u;
// Half transparent while kRed is opaque, so swapped ends show in the alpha as well as in the
// colour.
constexpr uint32_t kBlue = 0x800000FFu;

TEST_F(FrameVertexBatch, EachAppendWritesItsCornersInTheFixedOrder) {
    struct Case {
        const char* what;
        void (*append)(uint32_t* count);
        std::vector<Corner> corners;
    };
    // Rectangular shapes run top left, bottom left, bottom right, top right. Lines become quads
    // one point thick, growing downwards, or to the right when vertical. Quads take a width and
    // height, so 1, 2, 10, 20 ends at (11, 22). At scale 1 the alternate ends 7 and 33 are ignored
    // and the result equals the plain line.
    const Case cases[] = {
        {"horizontal line", [](uint32_t* c) { GLAddLine(c, kRed, kBlue, 10, 20, 30, 20); },
         {{10, 20, kRed}, {10, 21, kRed}, {30, 21, kBlue}, {30, 20, kBlue}}},
        {"vertical line", [](uint32_t* c) { GLAddLine(c, kRed, kBlue, 5, 5, 5, 40); },
         {{5, 5, kRed}, {6, 5, kRed}, {6, 40, kBlue}, {5, 40, kBlue}}},
        {"sloped line", [](uint32_t* c) { GLAddLine(c, kRed, kRed, 0, 0, 8, 4); },
         {{0, 0, kRed}, {0, 1, kRed}, {8, 5, kRed}, {8, 4, kRed}}},
        {"flat quad", [](uint32_t* c) { GLAddQuad(c, kBlue, 1, 2, 10, 20); },
         {{1, 2, kBlue}, {1, 22, kBlue}, {11, 22, kBlue}, {11, 2, kBlue}}},
        {"vertical gradient", [](uint32_t* c) { GLAddGradientQuadV(c, kRed, kBlue, 0, 0, 4, 8); },
         {{0, 0, kRed}, {0, 8, kBlue}, {4, 8, kBlue}, {4, 0, kRed}}},
        {"horizontal gradient", [](uint32_t* c) { GLAddGradientQuadH(c, kRed, kBlue, 0, 0, 4, 8); },
         {{0, 0, kRed}, {0, 8, kRed}, {4, 8, kBlue}, {4, 0, kBlue}}},
        {"rectangle",
         [](uint32_t* c) {
             // The order is top, left, bottom, right, so x runs from 20 to 60 and y from 10 to 30.
             Rect32 r{10, 20, 30, 60};
             GLFillRectGradientV(c, &r, kRed, kBlue);
         },
         {{20, 10, kRed}, {20, 30, kBlue}, {60, 30, kBlue}, {60, 10, kRed}}},
        {"alternate ends at scale 1", [](uint32_t* c) { GLAddLineAltEnds(c, kRed, kBlue, 10, 20, 30, 20, 7, 33); },
         {{10, 20, kRed}, {10, 21, kRed}, {30, 21, kBlue}, {30, 20, kBlue}}},
    };
    for (const Case& test : cases) {
        // Starting at 8 shows that the corners go where the count points and not to the start of
        // the array.
        uint32_t count = 8;
        test.append(&count);
        EXPECT_EQ(count, 12u) << test.what << " should append one quad";
        ExpectCorners(CornersAt(8), test.corners, test.what);
    }
}

TEST_F(FrameVertexBatch, ColoursAreStoredAsRedGreenBlueAlphaBytes) {
    uint32_t count = 0;
    // Four different bytes, so any two channels swapped would be noticed.
    GLAddQuad(&count, 0x11223344u, 0, 0, 1, 1);
    const GuiVertex& v = GuiVertexBatch[0];
    EXPECT_EQ(v.red, 0x22);
    EXPECT_EQ(v.green, 0x33);
    EXPECT_EQ(v.blue, 0x44);
    EXPECT_EQ(v.alpha, 0x11);
}

TEST_F(FrameVertexBatch, TheLastFourSlotsAreNeverFilled) {
    // Writes slots capacity - 5 to capacity - 2, after which the count is capacity - 1.
    uint32_t count = GuiVertexBatchCapacity - 5;
    EXPECT_TRUE(GLAddQuad(&count, kRed, 0, 0, 1, 1)) << "a quad still fits five vertices before the end";
    EXPECT_EQ(count, GuiVertexBatchCapacity - 1);

    // Four slots are left, exactly one quad, and it is still refused: the count after an append
    // has to stay below the capacity.
    count = GuiVertexBatchCapacity - 4;
    EXPECT_FALSE(GLAddQuad(&count, kRed, 0, 0, 1, 1)) << "a full batch must refuse the quad";
    // The line goes through the same limit; here the unchanged count is the evidence.
    GLAddLine(&count, kRed, kRed, 0, 0, 5, 0);
    EXPECT_EQ(count, GuiVertexBatchCapacity - 4) << "a full batch must not grow";
}

TEST_F(FrameVertexBatch, WithoutTheBatchNothingIsAppended) {
    // With the array gone, an append has to return false before writing and leave the count alone.
    GuiVertexBatch.reset();
    uint32_t count = 0;
    EXPECT_FALSE(GLAddQuad(&count, kRed, 0, 0, 1, 1));
    Rect32 r{0, 0, 4, 4};
    EXPECT_FALSE(GLFillRectGradientH(&count, &r, kRed, kBlue));
    EXPECT_EQ(count, 0u);
}

TEST_F(FrameVertexBatch, PositionsAreScaledToBackingPixelsAndDenseDisplaysUseTheAlternateEnds) {
    BackingScaleX = 2.0f;
    BackingScaleY = 2.0f;
    uint32_t count = 0;
    // Left 2 and right 5 become 4 and 10; top 1 and bottom 3 become 2 and 6.
    Rect32 r{1, 2, 3, 5};
    GLFillRect(&count, &r, kRed);
    ExpectCorners(CornersAt(0), {{4, 2, kRed}, {4, 6, kRed}, {10, 6, kRed}, {10, 2, kRed}}, "rectangle at scale 2");

    // The alternate ends replace x on the first and last corners only: 9.5 * 2 = 19 and 30.5 * 2 =
    // 61. The other two keep 20 and 60, which slants the ends. One point of thickness is now two
    // pixels, from 40 to 42.
    GLAddLineAltEnds(&count, kRed, kBlue, 10, 20, 30, 20, 9.5f, 30.5f);
    ExpectCorners(CornersAt(4), {{19, 40, kRed}, {20, 42, kRed}, {60, 42, kBlue}, {61, 40, kBlue}},
                  "horizontal outline end at scale 2");
    // For a vertical line the alternate ends replace y instead: 4.5 * 2 = 9 and 40.5 * 2 = 81. The
    // count has moved on to 8 by now.
    GLAddLineAltEnds(&count, kRed, kBlue, 5, 5, 5, 40, 4.5f, 40.5f);
    ExpectCorners(CornersAt(8), {{10, 9, kRed}, {12, 10, kRed}, {12, 80, kBlue}, {10, 81, kBlue}},
                  "vertical outline end at scale 2");
}

}  // namespace
