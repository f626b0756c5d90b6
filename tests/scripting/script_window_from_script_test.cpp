// A FepScript that hands its own Tk toplevel to the application through quendal._add_window, run end to
// end from its run.py: the script keeps running for its window, the window is placed when the start
// call is left, wrong arguments raise the fixed texts, and destroying the window from the script's
// side lets the application forget it and stop the script. The interpreter starts once per process
// (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// Works like an `eval` in `__main__`, where `PyRun_SimpleString` also leaves its names. The module
// and its dictionary are borrowed references, so only the result and its text are released.
std::string EvaluateInMain(const std::string& expression) {
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        // A failing expression is reported through the "<error>" answer alone; the exception is
        // cleared so that it cannot surface in a later Python call.
        PyErr_Clear();
        return "<error>";
    }
    PyObject* text = PyObject_Str(result);
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(result);
    return answer;
}

// Gives each test an empty FepScripts folder and an empty list of installed scripts, while the
// interpreter and its Tk root are shared by the whole process.
class ScriptWindowFromScript : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        // Scripts left on disk by an earlier test would be installed again by the next rescan.
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder());
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkRoot, nullptr) << "no Tk root";
        // Merging an empty list drops the records still installed from earlier tests, which
        // emptying the folder does not do by itself.
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        // Comes last, so that a count of 0 in a test speaks only of messages shown after the
        // set-up.
        ClearShownMessages();
    }
    void TearDown() override {
        // GoogleTest runs the tear-down after a skipped set-up too. Without a display `previous_`
        // was never filled, and restoring it would install a null provider.
        if (std::getenv("DISPLAY") == nullptr) return;
        // Runs before the old alert provider returns, so an alert raised while scripts are removed
        // is still answered with OK.
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        SetAlertAnswerProvider(previous_);
    }
    // The folder's name is the name the script is later found by. The stream is a temporary that
    // closes at the end of its statement, so run.py is complete on disk before a rescan reads it.
    static void WriteScript(const std::string& name, const std::string& run) {
        std::filesystem::create_directories(ScriptsFolder() / name);
        std::ofstream(ScriptsFolder() / name / "run.py", std::ios::binary) << run;
    }
    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(ScriptWindowFromScript, AScriptsWindowKeepsItRunningUntilItIsDestroyed) {
    // The script stores its window in `builtins` because the test's code runs in `__main__` and
    // needs a name both can reach.
    WriteScript("Window Tool",
                "import builtins, sys, tkinter\n"
                "def fepscript():\n"
                "    module = sys.modules['quendal']  # the script's own name quendal is the scripting object\n"
                "    window = module.Window('Tool', 'sw', quendal_tk=tkinter._default_root,\n"
                "                           quendal_script_name='Window Tool', width=120, height=80)\n"
                "    builtins.tool_window = window\n");
    // Reads the folder again, so the script just written gets a record; before this the lookup by
    // name would find nothing.
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* script = FindFepScriptByName(u"Window Tool");
    ASSERT_NE(script, nullptr);
    StartFepScript(script);
    EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
    EXPECT_EQ(script->state, kFepScriptRunning) << "a script with an open window was stopped after its start";
    ASSERT_EQ(script->windows.size(), 1u) << "the script's window was not recorded";
    EXPECT_NE(script->windows[0].flags & kScriptWindowPlaced, 0) << "the window was not placed at the leave";
    EXPECT_EQ(EvaluateInMain("__import__('builtins').tool_window.winfo_ismapped()"), "1") << "the window was not shown";

    // Destroys the window from Python rather than through the application. The record must then go
    // from running to idle without any further call from the test.
    PyRun_SimpleString("__import__('builtins').tool_window.destroy()");
    EXPECT_EQ(script->state, kFepScriptIdle) << "the script ran on after its only window was destroyed";
    EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
}

TEST_F(ScriptWindowFromScript, WrongArgumentsRaiseTheirTexts) {
    // Each row spoils one argument and keeps the other valid: the number 5 with a real toplevel,
    // then the string '1f' with a plain object.
    const struct {
        const char* call;
        const char* error;
    } kRows[] = {
        {"quendal._add_window(5, 'n', False, tkinter.Toplevel())", "_add_window parameter 1 must be a string"},
        {"quendal._add_window('1f', 'n', False, object())", "_add_window parameter 2 must be a Window"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.call);
        // Only a `TypeError` is caught. Another exception makes the run return -1 and fails the
        // assertion, while a call that is accepted leaves `failure` empty and fails the
        // comparison.
        const std::string statement = std::string("import quendal, tkinter\ntry:\n    ") + row.call +
                                      "\n    failure = ''\nexcept TypeError as error:\n    failure = str(error)\n";
        ASSERT_EQ(PyRun_SimpleString(statement.c_str()), 0);
        EXPECT_EQ(EvaluateInMain("failure"), row.error) << "a wrong argument was not refused with its text";
    }
}
