// The message sheet on its controller record with a stand-in presenter: the text and ticked box it
// opens with, OK storing the box into the opener's flag (or nowhere), and one sheet of the main window
// at a time with the time-signature sheet; the real Tk sheet answered through its own controls; and the
// splash window as the borderless, centred Toplevel it is (being in front needs a window manager, which
// Xvfb lacks).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/dialogs/message_sheet.h"
#include "app/dialogs/splash_window.h"
#include "app/dialogs/time_signature_sheet.h"
#include "support/scoped_hook.h"
#include "tk_interpreter_fixture.h"

namespace {

// Drives the message sheet first through a presenter that only counts calls, then as real Tk
// widgets worked by Tcl commands, and checks the splash the same way. Input travels through
// globals: a test sets MessageSheetText and MessageSheetShowNextTime, then ShowMessageSheet fills
// the MessageDialog record from them. MessageSheetOk carries the record's box back through the
// pointer, while ending the sheet any other way leaves the flag alone.
int presented = 0;
int dismissed = 0;

// The lambdas capture nothing, so the counts they raise have to live outside the fixture.
MessageSheetPresenter RecordingPresenter() {
    MessageSheetPresenter presenter = {};
    presenter.present = [](MessageDialogWindowController*) { ++presented; };
    presenter.dismiss = [] { ++dismissed; };
    return presenter;
}

TimeSigSheetPresenter SilentTimeSigPresenter() {
    TimeSigSheetPresenter presenter = {};
    presenter.present = [](TimeSigDialogWindowController*) {};
    presenter.refresh = [](const TimeSigDialogWindowController*) {};
    presenter.dismiss = [] {};
    return presenter;
}

class MessageSheet : public testing::Test {
protected:
    void SetUp() override {
        presented = 0;
        dismissed = 0;
        MessageSheetText = u"Scripts are stopped while you record.";
    }
    void TearDown() override {
        if (MessageSheetOpen()) MessageSheetOk(MessageDialog.get());
        MessageSheetShowNextTime = nullptr;
        MessageSheetText.clear();
    }
    // As a member, the hook is set before SetUp and lasts until after TearDown, so a sheet closed
    // there still reaches the recording presenter.
    ScopedHook<MessageSheetPresenter> presenter_{SetMessageSheetPresenter, RecordingPresenter()};
};

TEST_F(MessageSheet, OkStoresTheBoxWhereTheOpenerAsked) {
    struct Row {
        const char* name;
        bool pointsAtFlag;
        bool ticked;
        // Starting from 7, which is neither 0 nor 1, tells a stored box from an untouched flag. In
        // the last row the box is unticked, so a stray write would leave 0 instead of 7.
        uint8_t expected;  // the flag after OK, which starts at 7
    };
    const Row rows[] = {
        {"the box left ticked", true, true, 1},
        {"the box unticked", true, false, 0},
        {"no flag to store into", false, false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint8_t flag = 7;
        MessageSheetShowNextTime = row.pointsAtFlag ? &flag : nullptr;
        ShowMessageSheet();
        ASSERT_TRUE(MessageSheetOpen()) << "the sheet did not open";
        ASSERT_NE(MessageDialog, nullptr);
        EXPECT_TRUE(MessageDialog->showNextTime) << "the sheet opened with its box not ticked";
        EXPECT_EQ(MessageDialog->message, MessageSheetText) << "the sheet shows another text";
        // Stands in for the user's click by changing the record directly. Each pass opens a new
        // sheet, whose box must be ticked again even after a row that unticked it.
        MessageDialog->showNextTime = row.ticked;
        MessageSheetOk(MessageDialog.get());
        EXPECT_FALSE(MessageSheetOpen()) << "OK left the sheet up";
        EXPECT_EQ(flag, row.expected) << "the opener's flag does not hold the box's state";
    }
}

TEST_F(MessageSheet, OneSheetOfTheMainWindowAtATime) {
    ScopedHook<TimeSigSheetPresenter> timeSig(SetTimeSigSheetPresenter, SilentTimeSigPresenter());
    uint8_t flag = 7;
    MessageSheetShowNextTime = &flag;
    ShowMessageSheet();
    // Showing the sheet while it is up replaces it: two presentations and one dismissal, not a
    // request that is ignored.
    ShowMessageSheet();
    EXPECT_EQ(presented, 2) << "the second showing did not present a sheet";
    EXPECT_EQ(dismissed, 1) << "the second showing did not end the first sheet";
    ShowTimeSignatureSheet();
    EXPECT_FALSE(MessageSheetOpen()) << "the time-signature sheet did not end the message sheet";
    // The box is still ticked at this point, so a store would have turned the 7 into 1.
    EXPECT_EQ(flag, 7) << "ending the sheet from outside stored its box as if OK was pressed";
    ShowMessageSheet();
    EXPECT_FALSE(TimeSigSheetOpen()) << "the message sheet did not end the time-signature sheet";
    TimeSigSheetForTrack = 0;
}

// The sheet and the splash as the Tk Toplevels they are in the program.
class SmallWindowsInTk : public TkInterpreterFixture {};

// Returns the interpreter's result as a copy, because the next script overwrites it. A script that
// fails is reported with Tcl's own error text and the test goes on, since a fatal assertion cannot
// be used in a function that returns a value.
std::string Tcl(Tcl_Interp* interp, const std::string& script) {
    EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
    return Tcl_GetStringResult(interp);
}

TEST_F(SmallWindowsInTk, TheMessageSheetStoresTheUntickedBox) {
    uint8_t flag = 7;
    MessageSheetShowNextTime = &flag;
    MessageSheetText = u"Hello";
    ShowMessageSheet();
    ASSERT_EQ(Tcl(interp, "winfo exists .korvo_message"), "1") << "the sheet did not show";
    EXPECT_EQ(Tcl(interp, ".korvo_message.message cget -text"), "Hello") << "the sheet shows another text";
    // Invoking a checkbutton toggles it. The sheet opens ticked, so one invoke unticks it and OK
    // then stores 0 over the 7.
    Tcl(interp, ".korvo_message.show invoke");
    Tcl(interp, ".korvo_message.ok invoke");
    EXPECT_EQ(Tcl(interp, "winfo exists .korvo_message"), "0") << "OK left the sheet up";
    EXPECT_EQ(flag, 0) << "the unticked box was not stored";
    // The pointer is global and flag is local, so it is cleared before flag goes out of scope.
    MessageSheetShowNextTime = nullptr;
    MessageSheetText.clear();
}

TEST_F(SmallWindowsInTk, TheSplashIsBorderlessInFrontAndCentred) {
    ShowSplashWindow();
    ASSERT_EQ(Tcl(interp, "winfo exists .korvo_splash"), "1") << "the splash did not show";
    EXPECT_EQ(Tcl(interp, "wm overrideredirect .korvo_splash"), "1") << "the splash has a frame";
    // Tk works out sizes and positions when idle, so the pending layout is forced before any of
    // them is read.
    Tcl(interp, "update idletasks");
    const int width = std::atoi(Tcl(interp, "winfo reqwidth .korvo_splash").c_str());
    const int screen = std::atoi(Tcl(interp, "winfo screenwidth .korvo_splash").c_str());
    const std::string geometry = Tcl(interp, "wm geometry .korvo_splash");
    // The geometry reads as width x height + x + y. From 400x300+760+390 the text after the first
    // plus is 760+390, and atoi stops at the second plus, giving 760. On a screen 1920 wide that
    // matches (1920 - 400) / 2; the tolerance of 1 allows for rounding of an odd difference.
    const int x = std::atoi(geometry.substr(geometry.find('+') + 1).c_str());
    EXPECT_NEAR(x, (screen - width) / 2, 1) << "the splash is not centred across the screen";
    CloseSplashWindow();
    EXPECT_EQ(Tcl(interp, "winfo exists .korvo_splash"), "0") << "the splash stayed up";
}

}  // namespace
