// The main context's start-up check, the frame clear and a batch drawn through the frame buffer, in a
// real window on Mesa's software GL.
#include <gtest/gtest.h>

#include "gui/gl_context.h"
#include "gui/toolkit/green_screen_option.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/view_rects.h"
#include "gl_window_fixture.h"
#include "support/shown_messages.h"

namespace {

// Set by the two size callbacks below. They are passed as plain function pointers and can carry no
// state of their own, so the flag lives at file scope.
bool textureSizeAsked = false;

int32_t LargeTextures() {
    textureSizeAsked = true;
    return 4096;
}
int32_t SmallTextures() {
    textureSizeAsked = true;
    return 512;
}

TEST(GLStartupCheck, VersionAndTextureSizeGiveTheirCodes) {
    struct Case {
        const char* version;
        int32_t (*size)();
        uint32_t code;
        bool sizeAsked;
    };
    // A version below 2 or an empty one gives 4508 without asking for the size. Once the version
    // passes, 4096 gives 0 and 512 gives 4509.
    const Case cases[] = {
        {"1.5 Mesa 22.3.6", LargeTextures, 4508, false},
        {"", LargeTextures, 4508, false},
        {"2.1 Mesa 22.3.6", LargeTextures, 0, true},
        {"2.1 Mesa 22.3.6", SmallTextures, 4509, true},
        {"4.5 (Compatibility Profile) Mesa", LargeTextures, 0, true},
    };
    for (const Case& test : cases) {
        // Cleared for each case, or a call made in an earlier one would count for this one too.
        textureSizeAsked = false;
        EXPECT_EQ(GLCheckVersionAndTextureSize(test.version, test.size), test.code) << "version \"" << test.version
                                                                                     << "\"";
        EXPECT_EQ(textureSizeAsked, test.sizeAsked)
            << "version \"" << test.version << "\": the texture size is asked only once the version passes";
    }
}

class GLContextDrawing : public GLWindowFixture {
protected:
    // The GUI resources are freed while the fixture's own set-up still stands. The override hides
    // the base TearDown, so that has to be called explicitly, and last.
    void TearDown() override {
        FreeGuiResources();
        // A global option; left on, it would turn the next test's clear green.
        GreenScreen = 0;
        GLWindowFixture::TearDown();
    }
};

TEST_F(GLContextDrawing, MesaPassesTheStartupCheckWithoutAMessage) {
    // Forgets messages from earlier tests so that the count covers this check alone.
    ClearShownMessages();
    // Success is 4507 here, unlike the 0 of the version and size check.
    EXPECT_EQ(GLCheckExtensions(), 4507u) << "the software GL of the tests should pass the start-up check";
    EXPECT_EQ(ShownMessageCount(), 0u) << "Mesa offers GL_EXT_framebuffer_object; no message is due";
    EXPECT_NE(FrameVertexBuffer, 0u);
    EXPECT_NE(QuadVertexBuffer, 0u);
    EXPECT_TRUE(GuiVertexBatch) << "the start-up makes the vertex batch";
}

TEST_F(GLContextDrawing, TheGreenScreenOptionClearsToGreen) {
    GLClearFrame();
    EXPECT_EQ(PixelAt(10, 10), (std::array<uint8_t, 3>{0, 0, 0})) << "frames clear to black";
    GreenScreen = 1;
    GLClearFrame();
    EXPECT_EQ(PixelAt(10, 10), (std::array<uint8_t, 3>{0, 177, 64})) << "the green-screen option clears to green";
}

TEST_F(GLContextDrawing, AnUploadedBatchDrawsItsQuadsAtTheirPoints) {
    ASSERT_EQ(GLCheckExtensions(), 4507u);
    // Height comes before width because the rectangle lists top, left, bottom, right.
    MainViewRect = {0, 0, kHeight, kWidth};
    GLSetupViewport(&MainViewRect, 3);
    GLClearFrame();
    uint32_t count = 0;
    // Covers x 20 to 50 and y 10 to 30, so the probe at (30, 20) is inside and the one at (55, 20)
    // just right of it.
    GLAddQuad(&count, 0xFFFF0000u, 20, 10, 30, 20);
    // Covers x 100 to 140 and y 60 to 80; the probe at (120, 70) is its centre.
    Rect32 blue{60, 100, 80, 140};
    GLFillRect(&count, &blue, 0xFF0000FFu);
    // The draw takes its vertices from the uploaded buffer, so the test stops here if the upload
    // fails.
    ASSERT_TRUE(GLUploadVertices(GuiVertexBatch.get(), count));
    GLDrawVertices(count);
    // Waits until the drawing is complete before pixels are read.
    glFinish();
    EXPECT_EQ(PixelAt(30, 20), (std::array<uint8_t, 3>{255, 0, 0})) << "inside the red quad";
    EXPECT_EQ(PixelAt(120, 70), (std::array<uint8_t, 3>{0, 0, 255})) << "inside the blue rectangle";
    EXPECT_EQ(PixelAt(10, 5), (std::array<uint8_t, 3>{0, 0, 0})) << "outside both shapes the frame stays clear";
    EXPECT_EQ(PixelAt(55, 20), (std::array<uint8_t, 3>{0, 0, 0})) << "right of the red quad";
}

TEST_F(GLContextDrawing, WithoutBuffersUploadsAreRefused) {
    // TearDown calls this again, so it has to cope with having nothing left to free.
    FreeGuiResources();
    GuiVertex vertex{};
    EXPECT_FALSE(GLUploadVertices(&vertex, 1));
    GLDrawVertices(4);  // does nothing
}

}  // namespace
