// Real Tk toplevels of a FepScript under the test display: announced inside the script's call (one
// withdrawn before it was ever shown, one shown), placed when the call is left (anchored to the editing area's top right, docked in the strip), hidden twice
// and restored where they were, and destroyed when the script stops. The main window's frame and the
// view's bounds are the stored ones the window code keeps, with no side panel shown: the editing area
// starts below the in-window menu bar (and the dock strip once it holds a window) and ends 4 points in
// from the right edge. The interpreter starts once per process.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include "scripting/native_command_played.h"
#include "scripting/script_test_helpers.h"
#include "support/wait_until.h"

#include <cstdlib>
#include <string>

#include "app/dialogs/file_panels.h"
#include "gui/toolkit/main_window_state.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/window_calls.h"
#include "scripting/events/script_window_focus.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/tk_window_calls.h"
#include "support/shown_messages.h"

namespace {

// A new Tk toplevel of 200 x 100 (new reference): shown, or withdrawn before it was ever mapped (then
// X has not given it its size yet).
PyObject* NewToplevel(bool shown) {
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyRun_SimpleString(shown ? "import tkinter\n"
                               "made = tkinter.Toplevel()\n"
                               "made.geometry('200x100+5+5')\n"
                               "made.update()\n"
                             : "import tkinter\n"
                               "made = tkinter.Toplevel(width=200, height=100)\n"
                               "made.withdraw()\n"
                               "made.update_idletasks()\n");
    PyObject* made = PyDict_GetItemString(globals, "made");
    Py_XINCREF(made);
    return made;
}

bool Exists(PyObject* window) {
    PyObject* result = PyObject_CallMethod(window, "winfo_exists", nullptr);
    const bool exists = result != nullptr && PyObject_IsTrue(result) == 1;
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    return exists;
}

class ScriptWindowsOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkRoot, nullptr) << "no Tk root";
        script_.id = 7;
        script_.state = kFepScriptRunning;
        std::u16string(u"Panel Tool").copy(script_.name, kFepScriptNameUnits - 1);
        RemoveInstalledFepScripts();
        InstalledFepScripts = &script_;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        StoredWindowFrame = {100, 50, 700, 1050};
        StoredViewBounds = {0, 0, 600, 1000};
        DockNextLeft = 0;
        DockRowTop = 0;
        DockAreaHeight = 0;
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        StopFepScript(&script_, false);
        InstalledFepScripts = nullptr;
        SetAlertAnswerProvider(previous_);
    }

    // Announces a new toplevel with sides during a call of the script; the leave places and shows it.
    PyObject* Announce(const char* sides, bool shown) {
        PyObject* window = NewToplevel(shown);
        const int32_t gil = EnterScriptContext(&script_, nullptr, true);
        AddScriptTkWindow(0x1234, sides, false, window);
        LeaveScriptContext(&script_, gil, true, false, false, true);
        TkUpdateIdleTasks();
        return window;
    }

    Rect32 FrameOf(size_t index) {
        Rect32 frame{};
        EXPECT_TRUE(TkWindowGetFrame(&script_.windows[index], &frame)) << "the window's frame could not be read";
        return frame;
    }

    QDFepScript script_{};
    AlertAnswerProvider previous_ = nullptr;
    // The scripts' calls are made from a native command: idle in the Tk loop, the brackets of the
    // handlers that a Tk update runs would leave the command, and a call would then announce nothing.
    const NativeCommandPlayed command_;
};

}  // namespace

TEST_F(ScriptWindowsOnScreen, AnchoredAndDockedWindowsArePlacedHiddenAndRestored) {
    PyObject* anchored = Announce("ne", false);
    ASSERT_EQ(script_.windows.size(), 1u) << "the announced window was not recorded";
    EXPECT_EQ(script_.state, kFepScriptRunning) << "a script with an open window was stopped";
    EXPECT_NE(script_.windows[0].flags & kScriptWindowPlaced, 0) << "the window was not placed at the leave";
    Rect32 frame = FrameOf(0);
    // The editing area's top: the frame's 100, the menu bar's 26 less 2, and the header margin of 14.
    EXPECT_EQ(frame.top, 138) << "the top-right window is not at the editing area's top";
    EXPECT_EQ(frame.right, 1046) << "the top-right window is not at the editing area's right edge";
    EXPECT_TRUE(TkWindowIsVisible(&script_.windows[0])) << "the placed window was not shown";

    PyObject* docked = Announce("Tse", true);
    ASSERT_EQ(script_.windows.size(), 2u);
    EXPECT_EQ(script_.windows[1].flags & (kScriptWindowDocked | kScriptWindowSides),
              kScriptWindowDocked | kScriptWindowNorth | kScriptWindowWest)
        << "a docked window kept sides other than top and left";
    frame = FrameOf(1);
    EXPECT_EQ(frame.left, 52) << "the docked window is not 2 points into the strip";
    // The strip starts below the in-window menu bar (100 + 33) and its title margin of 22.
    EXPECT_EQ(frame.top, 163) << "the docked window is not 8 points below the strip's top";
    EXPECT_EQ(DockAreaHeight, 104u) << "the strip did not make room for the docked window";

    const Rect32 before = FrameOf(0);
    EXPECT_TRUE(SetScriptWindowsVisible(false, true)) << "hiding affected no window";
    EXPECT_FALSE(SetScriptWindowsVisible(false, true)) << "hiding again affected a hidden window";
    TkUpdateIdleTasks();
    EXPECT_FALSE(TkWindowIsVisible(&script_.windows[0])) << "a hidden window is still shown";
    TkWindowMove(&script_.windows[0], 300, 300);
    // Nothing comes back over a modal file panel.
    ModalPanelOpen = true;
    EXPECT_FALSE(SetScriptWindowsVisible(true, true)) << "windows were restored over a modal file panel";
    ModalPanelOpen = false;
    TkUpdateIdleTasks();
    EXPECT_FALSE(TkWindowIsVisible(&script_.windows[0])) << "a window came back over a modal file panel";
    EXPECT_TRUE(SetScriptWindowsVisible(true, true)) << "restoring affected no window";
    TkUpdateIdleTasks();
    const Rect32 after = FrameOf(0);
    EXPECT_EQ(after.left, before.left) << "the restored window is not where it was hidden";
    EXPECT_EQ(after.top, before.top) << "the restored window is not where it was hidden";
    EXPECT_TRUE(TkWindowIsVisible(&script_.windows[0])) << "the restored window is not shown";

    // Asking for the running script again puts its anchored window back in its place.
    TkWindowMove(&script_.windows[0], 300, 300);
    EXPECT_TRUE(RunFepScriptByName(u"Panel Tool", false, -1, false));
    TkUpdateIdleTasks();
    frame = FrameOf(0);
    // The editing area now starts below the 104 points of the dock strip as well.
    EXPECT_EQ(frame.top, 242) << "a moved window was not put back when its script was asked for again";
    EXPECT_EQ(frame.right, 1046) << "a moved window was not put back when its script was asked for again";
    EXPECT_EQ(script_.state, kFepScriptRunning) << "asking for a running script stopped it";

    StopFepScript(&script_, false);
    EXPECT_TRUE(script_.windows.empty()) << "a stopped script kept its window records";
    EXPECT_FALSE(Exists(anchored)) << "a stopped script's window was not destroyed";
    EXPECT_FALSE(Exists(docked)) << "a stopped script's docked window was not destroyed";
    Py_DECREF(anchored);
    Py_DECREF(docked);
}

TEST_F(ScriptWindowsOnScreen, AWindowAnnouncedOutsideAScriptCallIsIgnored) {
    PyObject* window = NewToplevel(true);
    AddScriptTkWindow(0x1234, "n", false, window);
    EXPECT_TRUE(script_.windows.empty()) << "a window was recorded without a running script call";
    PyObject_CallMethod(window, "destroy", nullptr);
    Py_DECREF(window);
}

// The main window losing the focus to a script's own window is not the application going away; to any
// other window it is. Tk is asked to move the X focus, and the X server is what the question reads.
TEST_F(ScriptWindowsOnScreen, TheInputFocusInAScriptWindowIsTold) {
    PyObject* scriptWindow = NewToplevel(true);
    PyObject* idObject = PyObject_CallMethod(scriptWindow, "winfo_id", nullptr);
    ASSERT_NE(idObject, nullptr);
    const uint64_t nativeId = PyLong_AsUnsignedLongLong(idObject);
    Py_DECREF(idObject);
    const int32_t gil = EnterScriptContext(&script_, nullptr, true);
    AddScriptTkWindow(nativeId, "n", false, scriptWindow);
    LeaveScriptContext(&script_, gil, true, false, false, true);
    TkUpdateIdleTasks();
    ASSERT_EQ(script_.windows.size(), 1u);
    PyObject* otherWindow = NewToplevel(true);

    const auto focusOn = [](PyObject* window) {
        PyObject* result = PyObject_CallMethod(window, "focus_force", nullptr);
        Py_XDECREF(result);
        result = PyObject_CallMethod(window, "update", nullptr);
        Py_XDECREF(result);
    };
    // The X server moves the focus when it gets to the request: under load, after the update returns.
    focusOn(scriptWindow);
    EXPECT_TRUE(WaitUntil(10.0, [&] {
        focusOn(scriptWindow);
        return ScriptWindowHoldsInputFocus();
    })) << "the focus in a script's window was not seen";
    focusOn(otherWindow);
    EXPECT_FALSE(ScriptWindowHoldsInputFocus()) << "a window of no script was taken for a script's";
    focusOn(scriptWindow);
    script_.state = kFepScriptIdle;
    EXPECT_FALSE(ScriptWindowHoldsInputFocus()) << "the window of a script that no longer runs counted";
    script_.state = kFepScriptRunning;

    PyObject_CallMethod(otherWindow, "destroy", nullptr);
    Py_DECREF(otherWindow);
    Py_DECREF(scriptWindow);
}
