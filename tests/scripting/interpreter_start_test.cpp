// The embedded interpreter under the test display: it starts with the tree's scripting library, the
// hidden Tk root and sys.argv of one program name; a FepScripts folder is added to the search path
// once; SystemExit ends the run loop without a report while an error in a Tk callback is reported and
// the loop goes on; a script window's frame survives the trip through Tk's geometry, docked or not,
// in and out of full screen; and it stops cleanly after the last test. As in korvo, the interpreter
// starts once and stops once per process (a second start over a running one, or a start after a stop,
// is no road the program takes): the first test that needs it starts it, and the program's environment
// stops it after the last test.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/python_host.h"
#include "scripting/host/tk_interpreter.h"
#include "scripting/host/tk_window_geometry.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// Evaluates a Python expression in __main__ and answers its str().
std::string EvaluatePython(const std::string& expression) {
    PyObject* main = PyImport_AddModule("__main__");
    PyObject* globals = PyModule_GetDict(main);
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        PyErr_Clear();
        return "<error>";
    }
    PyObject* text = PyObject_Str(result);
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(result);
    return answer;
}

// Stops the interpreter after the last test, as korvo's shut-down does, when a test started it.
class InterpreterStop : public testing::Environment {
public:
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr || !Py_IsInitialized() || TkRoot == nullptr) return;
        const AlertAnswerProvider previous = SetAlertAnswerProvider(AnswerOk);
        EXPECT_TRUE(PythonStop()) << "the interpreter did not stop cleanly";
        EXPECT_EQ(TkRoot, nullptr) << "the Tk root outlived the interpreter";
        EXPECT_EQ(TkInterpreter, nullptr) << "the dialogs kept a Tcl interpreter of a stopped Tk";
        SetAlertAnswerProvider(previous);
    }
};

const testing::Environment* const kInterpreterStop = testing::AddGlobalTestEnvironment(new InterpreterStop);

}  // namespace

TEST(InterpreterStart, StartsWithItsRootPathAndRunLoop) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
    ClearShownMessages();
    const AlertAnswerProvider previous = SetAlertAnswerProvider(AnswerOk);
    if (!Py_IsInitialized()) {
        ASSERT_TRUE(PythonStart()) << "the interpreter did not start: " << WideToUtf8(LastShownMessage().c_str());
        EXPECT_EQ(ShownMessageCount(), 0u) << "a clean start showed a message: "
                                           << WideToUtf8(LastShownMessage().c_str());
    }
    ASSERT_NE(TkRoot, nullptr) << "no hidden Tk root was made";
    ASSERT_NE(TkInterpreter, nullptr) << "the root's Tcl interpreter was not handed to the dialogs";
    EXPECT_TRUE(TkCreateRoot()) << "a second root request failed";
    EXPECT_EQ(EvaluatePython("__import__('sys').argv"), "['Korvo']") << "sys.argv is not the list of one name";
    EXPECT_EQ(EvaluatePython("__import__('tkinter')._default_root.state()"), "withdrawn")
        << "the Tk root is visible";

    SCOPED_TRACE("the search path");
    ASSERT_TRUE(PythonSysPathAdd(u"Chords"));
    ASSERT_TRUE(PythonSysPathAdd(u"Chords")) << "adding a folder already on the path failed";
    EXPECT_EQ(EvaluatePython("sum(1 for p in __import__('sys').path if p.endswith('/FepScripts/Chords'))"), "1")
        << "a FepScripts folder is on the search path other than once";

    SCOPED_TRACE("the run loop");
    ASSERT_EQ(RunPython("import tkinter\n"
                          "root = tkinter._default_root\n"
                          "def fail():\n"
                          "    raise ValueError('callback failed')\n"
                          "root.after(10, fail)\n"
                          "root.after(60, root.quit)\n"), "");
    TkMainLoop();
    EXPECT_NE(WideToUtf8(LastShownMessage().c_str()).find("callback failed. (ValueError)"), std::string::npos)
        << "an error in a Tk callback was not reported";
    ClearShownMessages();
    ASSERT_EQ(RunPython("def leave():\n"
                          "    raise SystemExit\n"
                          "root.after(10, leave)\n"), "");
    TkMainLoop();
    EXPECT_EQ(ShownMessageCount(), 0u) << "SystemExit in the loop was reported as an error";

    SCOPED_TRACE("a real box while Python callbacks fire");
    SetAlertAnswerProvider(nullptr);
    ASSERT_EQ(RunPython("ticks = []\n"
                          "root.after(20, lambda: ticks.append(1))\n"
                          "root.after(200, lambda: root.tk.call('.__tk__messagebox.ok', 'invoke'))\n"), "");
    ShowMessage(0, u"A box over the run loop.\n\nIts detail.", 0);
    EXPECT_EQ(EvaluatePython("len(ticks)"), "1") << "a Python timer did not run while the box waited";
    SetAlertAnswerProvider(AnswerOk);

    SCOPED_TRACE("window geometry");
    ASSERT_EQ(RunPython("window = tkinter.Toplevel(root)\n"), "");
    const TkWindowPlacement placements[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (const TkWindowPlacement& placement : placements) {
        const Rect32 frame{100, 200, 420, 600};
        const std::string geometry = FrameToTkGeometry(frame, placement);
        ASSERT_EQ(RunPython("window.geometry('" + geometry + "')\nwindow.update()\n"), "");
        int32_t width = 0;
        int32_t height = 0;
        int32_t left = 0;
        int32_t top = 0;
        const std::string read = EvaluatePython("window.geometry()");
        ASSERT_EQ(std::sscanf(read.c_str(), "%dx%d+%d+%d", &width, &height, &left, &top), 4) << read;
        const Rect32 back = TkGeometryToFrame(width, height, left, top, placement);
        EXPECT_TRUE(back.top == frame.top && back.left == frame.left && back.bottom == frame.bottom &&
                    back.right == frame.right)
            << "the window's frame moved on its way through Tk (docked " << placement.isDocked << ", full screen "
            << placement.isMainFullScreen << "): " << read;
    }
    ASSERT_EQ(RunPython("window.destroy()\n"), "");
    SetAlertAnswerProvider(previous);
}
