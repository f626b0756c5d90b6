// A Tcl call of the shell made from inside Tcl: a Tcl timer handler of ours that asks Tk something
// while a box waits (as the script editor's focus check does) must leave the box's Python callbacks
// able to run. Through tkinter, its call cleared the thread state tkinter keeps for the box's wait,
// and the next Python timer stopped the program with a fatal Python error.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <string>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_dialogs.h"
#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/host/python_host.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/native_command_played.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

std::string FocusAnswerInsideTcl = "<not asked>";

void AskTkFromATclTimer(ClientData) {
    FocusAnswerInsideTcl.clear();
    if (!TkEvaluate({"winfo", "exists", "."}, &FocusAnswerInsideTcl)) FocusAnswerInsideTcl = "<failed>";
}

}  // namespace

TEST(TkCallsInsideTcl, AHandlerAskingTkDuringABoxLeavesItsPythonTimersRunning) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
    const NativeCommandPlayed command;  // the box is shown at once, as from a menu command
    if (!Py_IsInitialized()) {
        const AlertAnswerProvider previous = SetAlertAnswerProvider(AnswerOk);
        ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        SetAlertAnswerProvider(previous);
    }
    ASSERT_NE(TkInterpreter, nullptr);
    const AlertAnswerProvider previous = SetAlertAnswerProvider(nullptr);
    ASSERT_EQ(RunPython("import tkinter\n"
                        "root = tkinter._default_root\n"
                        "late_ticks = []\n"
                        "root.after(150, lambda: late_ticks.append(1))\n"
                        "root.after(400, lambda: root.tk.call('.__tk__messagebox.ok', 'invoke'))\n"),
              "");
    FocusAnswerInsideTcl = "<not asked>";
    Tcl_CreateTimerHandler(30, AskTkFromATclTimer, nullptr);
    ShowMessage(0, u"A box while a Tcl handler asks Tk.", 0);
    SetAlertAnswerProvider(previous);
    EXPECT_EQ(FocusAnswerInsideTcl, "1") << "the handler's Tcl call did not answer";
    EXPECT_EQ(Text("len(late_ticks)"), "1") << "a Python timer after the handler's call did not run";
}
