// The platform timers on the Tcl run loop while a dialog that a timer opened waits in a nested loop:
// the held tick runs meanwhile (so the main window repaints and drops its input), and once the dialog
// lets go no timer runs inside the one that opened it; the timers go on after it returns.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <tcl.h>

#include "platform/timers.h"
#include "scripting/host/python_host.h"
#include "scripting/host/run_loop_timers.h"
#include "support/wait_until.h"

namespace {

constexpr uint32_t kDialogTimer = 901;
constexpr uint32_t kOtherTimer = 902;

int heldTicks = 0;
int otherRuns = 0;
bool inDialog = false;
bool otherRanInsideTheDialogTimer = false;
bool nestedLoopDone = false;

// One pass of the Tcl event loop. Once an earlier test of the process started the interpreter and its
// Tk root, a pass from outside Tcl goes through tkinter, as the program's run loop does: Tk handlers of
// Python's (a script window's timer left for later) may run only inside tkinter's own calls. A pass
// from inside a handler (this thread gave the interpreter lock to tkinter's call) is already in one.
void PumpTcl() {
    if (TkRoot == nullptr || PyGILState_Check() == 0) {
        Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
        return;
    }
    PyObject* result = PyObject_CallMethod(TkRoot, "dooneevent", "i", TCL_ALL_EVENTS | TCL_DONT_WAIT);
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
}

// A timer that opens a modal dialog: its nested loop waits while the timers are held, then goes on a
// while after the dialog let go (as a second prompt or an update would), until a Tcl timer of its own
// 120 ms on has fired, longer than the run loop's longest wait.
void OpenDialog(LoopTimer*, void*) {
    KillTimer(0, kDialogTimer);
    inDialog = true;
    {
        const HeldRunLoopTimers held;
        WaitUntil(10.0, [] {
            PumpTcl();
            return heldTicks >= 3;
        });
    }
    nestedLoopDone = false;
    Tcl_CreateTimerHandler(120, [](ClientData) { nestedLoopDone = true; }, nullptr);
    WaitUntil(10.0, [] {
        PumpTcl();
        return nestedLoopDone;
    });
    inDialog = false;
}

void CountOther(LoopTimer*, void*) {
    ++otherRuns;
    if (inDialog) otherRanInsideTheDialogTimer = true;
}

}  // namespace

TEST(RunLoopTimers, ADialogATimerOpensGetsTheHeldTickAndNoTimerRunsInsideIt) {
    Tcl_FindExecutable(nullptr);  // the notifier's timers need Tcl's subsystems
    const HeldRunLoopTick previous = SetHeldRunLoopTick([] { ++heldTicks; });
    StartRunLoopTimers();
    SetTimer(0, kDialogTimer, 0, OpenDialog);
    SetTimer(0, kOtherTimer, 5, CountOther);
    const bool after = WaitUntil(20.0, [] {
        PumpTcl();
        return heldTicks >= 3 && !inDialog && otherRuns >= 3;
    });
    KillTimer(0, kOtherTimer);
    KillTimer(0, kDialogTimer);
    StopRunLoopTimers();
    SetHeldRunLoopTick(previous);
    EXPECT_GE(heldTicks, 3) << "the held tick never ran while the dialog a timer opened waited";
    EXPECT_FALSE(otherRanInsideTheDialogTimer) << "a timer ran inside the timer that opened the dialog";
    EXPECT_TRUE(after) << "the timers did not go on after the dialog (" << otherRuns << " runs)";
}
