// quendal.Quendal.pop_up under the embedded interpreter and the real library: the message shows in a
// borderless toplevel of the Tk root, and a pop-up of no duration is gone once Tk has run its pending
// work. The interpreter starts once per process (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// Evaluates one expression in `__main__` and returns its `str()`, so a call without a result reads
// "None" and a list reads like "['Done']". The caller must hold the GIL.
std::string PopUpText(const std::string& expression) {
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, MainDict(), MainDict());
    if (value == nullptr) {
        // Printing also clears the raised error, which would otherwise still be set at the next
        // Python call.
        PyErr_Print();
        return "<error>";
    }
    PyObject* text = PyObject_Str(value);
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(value);
    return answer;
}

}  // namespace

TEST(ScriptPopUp, TheMessageShowsInItsOwnWindowUntilItsTimeIsUp) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
    const AlertAnswerProvider previous = SetAlertAnswerProvider(AnswerOk);
    InitFolderGlobals();
    if (!Py_IsInitialized()) {
        ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
    }
    ASSERT_NE(TkRoot, nullptr) << "no Tk root";
    // Held from here to the release below, because everything between calls the Python API
    // directly.
    const PyGILState_STATE gil = PyGILState_Ensure();
    PyDict_SetItemString(MainDict(), "app", ScriptingObject);
    // Defines a helper that collects the label texts of the root's borderless toplevels. Ordinary
    // windows, such as an editor's, fail the `overrideredirect()` test and stay out of the list.
    ASSERT_EQ(PyRun_SimpleString("import tkinter\n"
                                 "def pop_up_texts():\n"
                                 "    root = tkinter._default_root\n"
                                 "    return [label.cget('text') for window in root.winfo_children()\n"
                                 "            if isinstance(window, tkinter.Toplevel) and window.overrideredirect()\n"
                                 "            for label in window.winfo_children()]\n"),
              0);
    EXPECT_EQ(PopUpText("app.pop_up('Done')"), "None");
    EXPECT_EQ(PopUpText("pop_up_texts()"), "['Done']") << "the pop-up did not show its message";
    EXPECT_EQ(PopUpText("app.pop_up(message='Gone', duration=0)"), "None");
    // A pop-up is taken down by Tk's event loop, so even a duration of 0 needs this update. The
    // same pass leaves 'Done' standing because its time is not up, so the list must shrink to
    // exactly ['Done'].
    PyRun_SimpleString("tkinter._default_root.update()");
    EXPECT_EQ(PopUpText("pop_up_texts()"), "['Done']") << "a pop-up of no duration stayed, or one of 2 s went at once";
    // 'Done' is still open here; destroying it keeps it from being counted or seen by later tests
    // in this process.
    PyRun_SimpleString("for w in tkinter._default_root.winfo_children():\n"
                       "    if isinstance(w, tkinter.Toplevel) and w.overrideredirect():\n"
                       "        w.destroy()\n");
    PyGILState_Release(gil);
    SetAlertAnswerProvider(previous);
}
