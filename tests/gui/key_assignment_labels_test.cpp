// The names of what each key places while MIDI learn is on, drawn beside the pitch axis under the test
// display and read back as pixels: the label of a key that places a palette sound lights the rows around
// that key's pitch and nothing above; with learning off nothing is drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "audio_io/input_layers/input_devices.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/view/key_assignment_overlay.h"
#include "audio_io/input_layers/midi_learn.h"
#include "editor/view/pitch_axis_layout.h"
#include "gl_window_fixture.h"
#include "gui/toolkit/gui_fonts.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/effects/palette_table.h"

namespace {

class KeyAssignmentLabelsTest : public GLWindowFixture {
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
        glClear(GL_COLOR_BUFFER_BIT);

        DLFreeSoundPalette();
        PaletteEntry* sound = DLAddPaletteEntry(u"Marimba", 1, 0, 1, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
        ASSERT_NE(sound, nullptr);
        InputDevicesReset();
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kInputKindMidi;
        device.source.deviceId = DLNewInputDeviceId();
        device.flags = kInputDeviceConnected | kInputDeviceSelected;
        const float values[1] = {1.0f};
        ASSERT_TRUE(DLSetKeyEffect(&device, 0, 60, sound->key, values, 1));

        // An axis of 40 rows over the two octaves from C3 to C5: C4 lies 20 rows above its bottom.
        savedTopMargin = ViewTopMargin;
        ViewTopMargin = 40;
        axis.height = 40;
        axis.logLow = std::log(MidiNoteToFreq(48, 440.0f));
        axis.logScale = 40.0f / (std::log(MidiNoteToFreq(72, 440.0f)) - axis.logLow);
    }

    void TearDown() override {
        MidiLearnMode = 0;
        MidiLearnPitch = -1;
        ViewTopMargin = savedTopMargin;
        InputDevicesReset();
        DLFreeSoundPalette();
        FreeGuiFonts();
        GLWindowFixture::TearDown();
    }

    // How many pixels of the rows [top, bottom) are lit (any channel above 64).
    static int LitPixels(int top, int bottom) {
        glFinish();
        int lit = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto pixel = PixelAt(x, y);
                if (pixel[0] > 64 || pixel[1] > 64 || pixel[2] > 64) ++lit;
            }
        }
        return lit;
    }

    PitchAxis axis{};
    int32_t savedTopMargin = 0;
};

TEST_F(KeyAssignmentLabelsTest, TheLearnKeysLabelIsDrawnAtItsPitchOnlyWhileLearning) {
    const Rect32 area{0, 4, kHeight, kWidth};
    const int32_t row = MidiNoteToY(60, axis);
    ASSERT_EQ(row, 60) << "the fixture's axis puts C4 elsewhere";

    DrawKeyAssignmentLabels(axis, area);
    EXPECT_EQ(LitPixels(0, kHeight), 0) << "labels were drawn with learning off";

    MidiLearnMode = 2;
    MidiLearnPitch = 60;
    DrawKeyAssignmentLabels(axis, area);
    EXPECT_GT(LitPixels(row - 6, row + 9), 40) << "the key's label was not drawn at its pitch";
    EXPECT_EQ(LitPixels(0, row - 8), 0) << "the label reaches above its key";
    EXPECT_EQ(LitPixels(row + 11, kHeight), 0) << "the label reaches below its key";
}

}  // namespace
