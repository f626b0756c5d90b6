// The Input panel's device icons drawn through GL and read back: a MIDI device's row shows
// "RecordMIDI.png" and an audio input's row "RecordAudio.png" in the row's first cell, a square as tall
// as the row at the row's left inset, and nothing of it spills beside that cell; a hovered row shows its
// expander instead, so its image is gone. Real skin images on Mesa's software GL under the test display.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "gl_window_fixture.h"
#include "gui/frame_steps.h"
#include "gui/gl_context.h"
#include "gui/gui_gl_startup.h"
#include "gui/gui_panels.h"
#include "gui/panel_layout.h"
#include "gui/popup_menu_drawing.h"
#include "gui/side_panel_drawing.h"
#include "gui/toolkit/skin_textures.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"

namespace {

class InputPanelIcons : public GLWindowFixture {
protected:
    void SetUp() override {
        GLWindowFixture::SetUp();
        savedScale = {BackingScaleX, BackingScaleY};
        BackingScaleX = BackingScaleY = 1.0f;
        GLSetDefaultState();
        ASSERT_EQ(InitGuiGL(), 4507u) << "the GUI's GL set-up (the skin images among it) should succeed";
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        InputDevicesReset();
        AddDevice(u"Keys", kInputKindMidi);
        AddDevice(u"Mic", kInputKindAudio);
        // An open Input panel on the left: header 9..34, content from 34 down, 182 points wide.
        FreePanels();
        GuiPanels.resize(1);
        GuiPanel& panel = GuiPanels[0];
        InitPanel(&panel, 14, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        panel.stateTime = 0;
        panel.headerRect = Rect32{9, 8, 34, 190};
        panel.contentRect = Rect32{34, 8, 118, 190};
        panel.flags |= kPanelPointerOverContent;  // no hover fading
        PanelRebuild.inputs = 1;
        ASSERT_TRUE(InputPanelFill(&panel));
        LayoutPanelItems(&panel, GetTickCount());
        ASSERT_EQ(panel.rows.size(), 2u);
    }
    void TearDown() override {
        FreePanels();
        InputDevicesReset();
        FreeGuiResources();
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        GLWindowFixture::TearDown();
    }
    static void AddDevice(const char16_t* name, uint32_t kind) {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        device.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(device.name, 255);
        device.flags = (kind == kInputKindMidi ? kNewMidiDeviceFlags | kInputDeviceMpeOff : 0x101u) |
                       kInputDeviceConnected;
    }
    // The panels' texture pass over a black window.
    static void DrawTextures() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        FrameState frame{};
        DrawSidePanels(frame, 0);
        glFinish();
    }
    // The pixels of a rectangle, row after row.
    static std::vector<std::array<uint8_t, 3>> Pixels(const Rect32& rect) {
        std::vector<std::array<uint8_t, 3>> pixels;
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            for (int32_t x = rect.left; x < rect.right; ++x) pixels.push_back(PixelAt(x, y));
        }
        return pixels;
    }
    static int LitPixels(const Rect32& rect) {
        int lit = 0;
        for (const auto& p : Pixels(rect)) lit += (p[0] > 40 || p[1] > 40 || p[2] > 40) ? 1 : 0;
        return lit;
    }
    // The image as it looks drawn whole into a rectangle of that size at the window's bottom right.
    static std::vector<std::array<uint8_t, 3>> Reference(const char* image, const Rect32& size) {
        const int32_t w = size.right - size.left;
        const int32_t h = size.bottom - size.top;
        const Rect32 place{kHeight - h, kWidth - w, kHeight, kWidth};
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GLDrawTexturedRect(*SkinTextureSlot(image), place, 255);
        glFinish();
        return Pixels(place);
    }

    std::array<float, 2> savedScale{};
};

TEST_F(InputPanelIcons, EachDeviceRowShowsItsKindsImageInItsFirstCell) {
    const GuiPanel& panel = GuiPanels[0];
    struct Case {
        const char* image;
        int32_t top;
    };
    // Rows of 23 points from the content's top; the first cell is the row's height wide, 3 points in.
    const Case cases[] = {{"RecordMIDI.png", 34}, {"RecordAudio.png", 57}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].image);
        const Rect32 cell{cases[k].top, 11, cases[k].top + 23, 34};
        const Rect32& laid = panel.rows[k].entries[0].rect;
        ASSERT_TRUE(laid.top == cell.top && laid.left == cell.left && laid.bottom == cell.bottom &&
                    laid.right == cell.right)
            << "the icon cell lies at " << laid.top << ", " << laid.left << ", " << laid.bottom << ", " << laid.right;
        const auto expected = Reference(cases[k].image, cell);
        ASSERT_GT(LitPixels(Rect32{kHeight - 23, kWidth - 23, kHeight, kWidth}), 20) << "the image should show";
        DrawTextures();
        EXPECT_EQ(Pixels(cell), expected) << "the row's cell should show the image of its device's kind";
        EXPECT_EQ(LitPixels(Rect32{cell.top, 0, cell.bottom, cell.left}), 0) << "nothing left of the cell";
        EXPECT_EQ(LitPixels(Rect32{cell.top, cell.right, cell.bottom, 190}), 0) << "nothing right of it";
    }
    EXPECT_NE(Reference("RecordMIDI.png", Rect32{0, 0, 23, 23}), Reference("RecordAudio.png", Rect32{0, 0, 23, 23}))
        << "the two kinds' images should tell them apart";
}

TEST_F(InputPanelIcons, AHoveredRowShowsItsExpanderInsteadOfTheImage) {
    GuiPanels[0].rows[0].flags |= kRowPointerOver;
    DrawTextures();
    EXPECT_EQ(LitPixels(Rect32{34, 0, 57, 190}), 0) << "the hovered row's image should not be drawn";
    EXPECT_GT(LitPixels(Rect32{57, 11, 80, 34}), 20) << "the other row keeps its image";
}

}  // namespace
