// A Tk interpreter for the shell's dialog tests: made on the display Xvfb provides and handed to the
// shell as the Tk root's interpreter, with no alert answer provider, so real boxes and prompts run; a
// test presses their buttons through Tcl "after" scripts queued before the dialog opens. Skips the
// test without a display.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>
#include <tk.h>

#include <cstdlib>
#include <string>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_interpreter.h"
#include "support/scoped_hook.h"

class TkInterpreterFixture : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        interp = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
        ASSERT_EQ(Tk_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Eval(interp, "wm withdraw .");
        TkInterpreter = interp;
    }
    void TearDown() override {
        TkInterpreter = nullptr;
        if (interp != nullptr) {
            Tcl_Eval(interp, "destroy .");
            Tcl_DeleteInterp(interp);
        }
    }
    // Queues a Tcl script to run delayMs after the next wait for events begins.
    void After(int delayMs, const std::string& script) {
        const std::string command = "after " + std::to_string(delayMs) + " {" + script + "}";
        ASSERT_EQ(Tcl_Eval(interp, command.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
    }
    Tcl_Interp* interp = nullptr;
    // The boxes are real here: no provider answers in their place.
    ScopedHook<AlertAnswerProvider> realBoxes{SetAlertAnswerProvider, nullptr};
};
