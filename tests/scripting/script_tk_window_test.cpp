// quendal.Quendal.add_tk_window under the embedded interpreter and the real library: inside a script's
// call it makes a quendal.Window of the Tk root named for that script, hands it to the application and
// answers its content frame; during a native command the window is Korvo's; a Window class that is
// missing its call, fails or has no content gives the fixed texts. The interpreter starts once per
// process (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/open_script_window.h"
#include "support/python_main_namespace.h"
#include "support/shown_messages.h"

namespace {

class ScriptTkWindow : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        script_.id = 9;
        script_.state = kFepScriptRunning;
        GiveOpenScriptWindow(&script_);
        std::u16string(u"Painter").copy(script_.name, kFepScriptNameUnits - 1);
        RemoveInstalledFepScripts();
        InstalledFepScripts = &script_;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        PyDict_SetItemString(MainDict(), "app", ScriptingObject);
        ASSERT_EQ(RunPython("import quendal, tkinter\nkept_window = quendal.Window\n"), "");
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        RunPython("quendal.Window = kept_window");
        DestroyScriptWindows(&script_);
        InstalledFepScripts = nullptr;
        ScriptContextState = kContextNativeCommand;
        SetAlertAnswerProvider(previous_);
    }

    // Runs code as one call of the script.
    std::string InCall(const std::string& code) {
        const int32_t gil = EnterScriptContext(&script_, nullptr, true);
        const std::string failed = RunPython(code);
        LeaveScriptContext(&script_, gil, true, false, false, true);
        return failed;
    }

    QDFepScript script_{};
    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(ScriptTkWindow, AScriptsWindowIsNamedForItAndHandedToTheApplication) {
    const size_t before = script_.windows.size();
    ASSERT_EQ(InCall("content = app.add_tk_window('Tools', 'ne')\n"
                     "window = content.master\n"
                     "facts = (type(content).__name__, isinstance(window, quendal.Window),\n"
                     "         window.quendal_script_name, window.title(), window.master is tkinter._default_root)\n"),
              "");
    EXPECT_EQ(Text("facts"), "('Frame', True, 'Painter', 'Tools', True)");
    EXPECT_EQ(script_.windows.size(), before + 1) << "the window was not handed to the application";
    EXPECT_EQ(RunPython("window.destroy()"), "");
}

TEST_F(ScriptTkWindow, OutsideAScriptsCallTheWindowIsKorvosOrTheIdleScripts) {
    ScriptContextState = kContextNativeCommand;
    PyGILState_STATE gil = PyGILState_Ensure();
    // No script takes the window during a native command: the hand-over is left out here.
    EXPECT_EQ(RunPython("kept_add_window = quendal._add_window\n"
                        "quendal._add_window = lambda *a: None\n"
                        "try:\n"
                        "    content = app.add_tk_window()\n"
                        "    name = (content.master.quendal_script_name, content.master.title())\n"
                        "    content.master.destroy()\n"
                        "finally:\n"
                        "    quendal._add_window = kept_add_window\n"),
              "");
    EXPECT_EQ(Text("name"), "('Korvo', 'Korvo')");
    // Idle in the Tk loop the running code's script folder names the window.
    ScriptContextState = kContextIdleInTkLoop;
    EXPECT_EQ(RunPython("kept_add_window, kept_folder = quendal._add_window, quendal._fepscript_folder\n"
                        "quendal._add_window = lambda *a: None\n"
                        "quendal._fepscript_folder = lambda: '/home/u/FepScripts/Idle Tune'\n"
                        "try:\n"
                        "    content = app.add_tk_window()\n"
                        "    name = content.master.quendal_script_name\n"
                        "    content.master.destroy()\n"
                        "finally:\n"
                        "    quendal._add_window, quendal._fepscript_folder = kept_add_window, kept_folder\n"),
              "");
    EXPECT_EQ(Text("name"), "Idle Tune");
    ScriptContextState = kContextNativeCommand;
    PyGILState_Release(gil);
}

TEST_F(ScriptTkWindow, AFailingWindowClassGivesItsText) {
    const struct {
        const char* windowClass;
        const char* expected;  // the error's opening, or the type the call answers
    } cases[] = {
        {"42", "Could not add window (3)"},
        {"lambda *a, **k: 1 / 0", "Could not add window (6)"},
        {"lambda *a, **k: object()", "Could not add window (7)"},
        {"lambda *a, **k: type('W', (), {'content': None})()", "W"},
        {"lambda *a, **k: type('W', (), {'content': k['quendal_script_name']})()", "Painter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowClass);
        const std::string failed =
            InCall(std::string("quendal.Window = ") + c.windowClass + "\nanswer = app.add_tk_window()\n");
        if (std::string(c.expected).rfind("Could not", 0) == 0) {
            EXPECT_EQ(failed.rfind(c.expected, 0), 0u) << failed;
        } else {
            EXPECT_EQ(failed, "");
            const PyGILState_STATE gil = PyGILState_Ensure();
            const std::string answer = Text("answer if isinstance(answer, str) else type(answer).__name__");
            PyGILState_Release(gil);
            EXPECT_EQ(answer, c.expected);
        }
    }
}
