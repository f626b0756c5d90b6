// The colour panel with a stand-in picker and the real main window on the test display: showing it
// names the layer and arms the undo step, the picker runs later from the main queue with the layer's
// colour, a chosen colour reaches the layer once through the main window, and a cancel changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "app/dialogs/colour_panel.h"
#include "app/shell/main_window_controller.h"
#include "platform/main_queue.h"
#include "platform/rgb_color.h"
#include "support/scoped_hook.h"
#include "tk_interpreter_fixture.h"

namespace {

// The test runs against two replacements: a main-window call table whose setLayerColour records
// into colours, and a picker that records the colour it is shown and returns a fixed one or a
// cancel. Control goes from ShowColourPanel through the main queue to the picker, then through the
// call table back to the test. The vectors and the cancel flag are file-level so that the
// plain-function picker can reach them, and SetUp therefore resets them.
struct LayerColour {
    uint16_t layer;
    RGBColor colour;
    bool storeUndo;
};
std::vector<LayerColour> colours;
std::vector<std::vector<double>> shownColours;
bool cancelPicker = false;

bool StandInPicker(const double shown[3], double chosen[3]) {
    shownColours.push_back({shown[0], shown[1], shown[2]});
    if (cancelPicker) return false;
    chosen[0] = 1.0;
    chosen[1] = 0.5;
    chosen[2] = 0.0;
    return true;
}

class ColourPanel : public TkInterpreterFixture {
protected:
    void SetUp() override {
        TkInterpreterFixture::SetUp();
        // Returning from the base SetUp does not end this one, so a skip or failure is checked
        // here; previous and made then keep their defaults and TearDown leaves the main window
        // alone.
        if (IsSkipped() || HasFatalFailure()) return;
        colours.clear();
        shownColours.clear();
        cancelPicker = false;
        fake = DefaultMainWindowCalls();
        fake.setLayerColour = [](uint16_t layer, RGBColor colour, bool storeUndo) {
            colours.push_back({layer, colour, storeUndo});
        };
        previous = SetMainWindowCalls(&fake);
        made = CreateMainWindowController();
        ASSERT_TRUE(made) << "the main window could not be made";
    }
    void TearDown() override {
        // The controller goes while the recording table is still installed; the old table must be
        // back before the fixture, which owns fake, is destroyed.
        if (made) FreeMainWindowController();
        if (previous != nullptr) SetMainWindowCalls(previous);
        TkInterpreterFixture::TearDown();
    }
    MainWindowCalls fake{};
    const MainWindowCalls* previous = nullptr;
    bool made = false;
    ScopedHook<ColourPickerHook> picker_{SetColourPickerHook, StandInPicker};
};

TEST_F(ColourPanel, AChosenColourReachesTheLayerOnceAndACancelChangesNothing) {
    DrainMainQueue();
    // Blue 32768 of 65535 is about 0.500008, hence the tolerance of 1e-4 when the picker's value
    // is compared below.
    const uint64_t grey = RGBColorToPacked(RGBColor{65535, 0, 32768});
    ShowColourPanel(12, grey);
    EXPECT_EQ(ColourPanelTarget, 12) << "the panel does not colour the layer it was shown for";
    EXPECT_EQ(ColourPanelActive, 1) << "the panel's first change will not store an undo step";
    EXPECT_TRUE(shownColours.empty()) << "the picker ran before the caller returned";
    DrainMainQueue();
    ASSERT_EQ(shownColours.size(), 1u) << "the picker did not run from the main queue";
    EXPECT_DOUBLE_EQ(shownColours[0][0], 1.0) << "the picker shows the wrong red";
    EXPECT_DOUBLE_EQ(shownColours[0][1], 0.0) << "the picker shows the wrong green";
    EXPECT_NEAR(shownColours[0][2], 0.5, 1e-4) << "the picker shows the wrong blue";
    ASSERT_EQ(colours.size(), 1u) << "the chosen colour did not reach the layer once";
    EXPECT_EQ(colours[0].layer, 12) << "the colour went to the wrong layer";
    EXPECT_EQ(colours[0].colour.red, 65535) << "the chosen red was lost";
    // The picker's 0.5 gives 0.5 * 65535 = 32767.5, and the fraction is dropped.
    EXPECT_EQ(colours[0].colour.green, 32767) << "the chosen green was lost";
    EXPECT_TRUE(colours[0].storeUndo) << "the first change did not store an undo step";

    cancelPicker = true;
    ShowColourPanel(7, grey);
    DrainMainQueue();
    // The list is not cleared between the two showings, so the one entry is still the first
    // choice.
    EXPECT_EQ(colours.size(), 1u) << "a cancelled picker changed a colour";
}

}  // namespace
