// FepScripts run end to end under the embedded interpreter: a script folder with a run.py in the
// user's FepScripts folder is installed by a rescan, started by command id against the quendal
// module, and stopped when it leaves nothing to run for; its error is reported with the exact text;
// a changed run.py runs its new code; a copy made just before its start is found; the quendal name
// gives the application object and the module's names; reports of syntax
// errors built from their fields and of errors without a script name. Boxes are answered by the
// fixture. The interpreter starts once per process (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// The str() of a Python expression evaluated in __main__.
std::string EvaluateText(const std::string& expression) {
    // Both calls return borrowed references, so globals must not be released here.
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (result == nullptr) {
        // A pending exception would disturb the Python calls that follow, so it is dropped and the
        // caller sees "<error>" instead. An assertion on an attribute the script never set then
        // fails with a readable value.
        PyErr_Clear();
        return "<error>";
    }
    PyObject* text = PyObject_Str(result);
    // The UTF-8 buffer belongs to the text object, so it is copied into the string before the
    // object is released.
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(result);
    return answer;
}

// Gives each test an empty FepScripts folder and list with a running interpreter. Since the
// interpreter is shared, attributes set on builtins and imported modules stay from one test to the
// next.
class FepScriptRun : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before anything is changed: the skip returns from SetUp at once, leaving
        // previous_ null.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder());
        // A second start in the same process would be wrong, so later tests reuse the interpreter
        // that the first one started.
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkRoot, nullptr) << "no Tk root";
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        ClearShownMessages();
    }
    void TearDown() override {
        // googletest calls TearDown after a skipped SetUp too. Without this check the null
        // previous_ would be installed as the provider.
        if (std::getenv("DISPLAY") == nullptr) return;
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        SetAlertAnswerProvider(previous_);
    }

    // Replaces a run.py that is already there, which the tests use to change a script between two
    // starts.
    static void WriteScript(const std::string& name, const std::string& run) {
        std::filesystem::create_directories(ScriptsFolder() / name);
        std::ofstream(ScriptsFolder() / name / "run.py", std::ios::binary) << run;
    }

    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(FepScriptRun, AnInstalledScriptRunsAndReportsItsError) {
    WriteScript("Broken Tool",
                "\"\"\"\n"
                "Description: Divides by nothing\n"
                "\"\"\"\n"
                "def helper():\n"
                "    return 1 / 0\n"
                "\n"
                "def fepscript():\n"
                "    import builtins\n"
                "    builtins.ran_with = type(quendal).__name__\n"
                "    helper()\n");
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* script = FindFepScriptByName(u"Broken Tool");
    ASSERT_NE(script, nullptr) << "the script folder was not installed";
    EXPECT_EQ(script->description, u"Divides by nothing");

    // A command id is the base plus the script's id, so this takes the same numbers a menu command
    // would carry.
    EXPECT_FALSE(FepScriptCommand(kFepScriptCommandBase + script->id, 0)) << "a failing script's start succeeded";
    // The attribute is set before helper() fails, so it also shows that the entry was reached and
    // that the error did not come from loading the script.
    EXPECT_EQ(EvaluateText("__import__('builtins').ran_with"), "Quendal") << "the entry did not see the quendal object";
    EXPECT_EQ(script->state, kFepScriptIdle) << "a failed script was not stopped";
    // The report opens the script in the editor, annotated under the failing line.
    EXPECT_EQ(ShownMessageCount(), 0u) << "an installed script's error was shown in a box";
    ASSERT_NE(FepScriptEditorController, nullptr) << "the editor did not open";
    const auto& annotations = FepScriptEditorController->scintillaView->document->annotations;
    ASSERT_EQ(annotations.count(4), 1u) << "the failing line was not annotated";
    EXPECT_EQ(annotations.at(4).text,
              "FepScript 'Broken Tool' has terminated.\n\n"
              "division by zero. (ZeroDivisionError)"
              "[run.py, line 5 : return 1 / 0]\n"
              "[run.py, line 10 : helper()]")
        << "the report's text is not the one shown to users";
    // An exception still pending would surface in some later, unrelated Python call.
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the error was left pending";
}

TEST_F(FepScriptRun, RunsNewCodeAndNewCopiesAndStopsWhenDone) {
    const std::string first = "def fepscript():\n    import builtins\n    builtins.version_ran = 'one'\n";
    WriteScript("Tool", first);
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* tool = FindFepScriptByName(u"Tool");
    ASSERT_NE(tool, nullptr);
    StartFepScript(tool);
    EXPECT_EQ(EvaluateText("__import__('builtins').version_ran"), "one");
    EXPECT_EQ(tool->state, kFepScriptIdle) << "a script that binds nothing kept running";
    EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());

    // No rescan follows, so the start itself has to notice the change. 'one' and 'two' make files
    // of equal size, possibly written within the same second, and Python's default check of cached
    // bytecode compares just the size and the modification time in whole seconds. A start that
    // relied on it could run the old code.
    WriteScript("Tool", "def fepscript():\n    import builtins\n    builtins.version_ran = 'two'\n");
    StartFepScript(tool);
    EXPECT_EQ(EvaluateText("__import__('builtins').version_ran"), "two") << "a changed run.py ran its old code";

    // Python's import system caches folder listings and checks them by modification time, so a
    // folder made right after the last look can be overlooked. Starting the copy at once covers
    // that.
    std::filesystem::copy(ScriptsFolder() / "Tool", ScriptsFolder() / "Tool - Copy");
    WriteScript("Tool - Copy", "def fepscript():\n    import builtins\n    builtins.version_ran = 'copy'\n");
    RescanFepScripts(true, nullptr, nullptr);
    // False asks for a start now rather than a deferred one, and -1 means that no other script
    // required it.
    ASSERT_TRUE(RunFepScriptByName(u"Tool - Copy", false, -1, false));
    EXPECT_EQ(EvaluateText("__import__('builtins').version_ran"), "copy") << "a copy made at once was not found";
}

// The runner binds "quendal" in the script's module to the application object, while the scripting
// reference has scripts write the module's names through it (quendal.MIDI, quendal.midi_number).
TEST_F(FepScriptRun, TheQuendalNameGivesTheApplicationObjectAndTheModulesNames) {
    // The script's own import binds the name first, and the runner then binds it to the
    // application object. The real module is taken from sys.modules, and the "is" comparisons show
    // that the names lead to the same objects, not to copies.
    WriteScript("Names",
                "import sys\n"
                "import quendal\n"
                "\n"
                "def fepscript():\n"
                "    import builtins\n"
                "    module = sys.modules['quendal']\n"
                "    builtins.names_seen = (type(quendal).__name__, quendal.MIDI, quendal.WAV16,\n"
                "                           quendal.midi_number(60).midi_number, quendal.Note is module.Note,\n"
                "                           quendal.Pitch is module.Pitch, quendal.pixel_scale is module.pixel_scale)\n"
                "    try:\n"
                "        quendal.no_such_name\n"
                "    except AttributeError as error:\n"
                "        builtins.names_missing = str(error)\n");
    RescanFepScripts(true, nullptr, nullptr);
    QDFepScript* script = FindFepScriptByName(u"Names");
    ASSERT_NE(script, nullptr);
    StartFepScript(script);
    // Checked first, because an error inside the script would otherwise show up below as an
    // unexplained "<error>".
    EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
    EXPECT_EQ(EvaluateText("__import__('builtins').names_seen"), "('Quendal', 500, 100, 60.0, True, True, True)")
        << "the module's names are not reached through the quendal the script sees";
    EXPECT_EQ(EvaluateText("__import__('builtins').names_missing"), "'quendal' object has no attribute 'no_such_name'")
        << "a name neither the object nor the module holds does not raise the object's error";
}

TEST_F(FepScriptRun, ReportTextsFollowTheirPlace) {
    WriteScript("tool", "class Bad(Exception):\n    pass\n\n\n\n\n\ndef inner():\n    raise Bad('Is it broken?')\n\n"
                        "def outer():\n    inner()\n");
    const std::string runPath = (ScriptsFolder() / "tool" / "run.py").string();
    struct Case {
        std::string statement;  // raises the error, in __main__
        bool named;
        std::string expected;
    };
    // A message that ends in a question mark gets no full stop, while "invalid syntax" does, and
    // an empty message leaves just a space before the class name. An exception class from a script
    // is shown with its module, a built-in one without. In the syntax error, offset 8 less the 4
    // stripped spaces leaves 4, so the <<< mark follows "x = ".
    const Case cases[] = {
        {"import tool.run\ntool.run.outer()", false,
         "Is it broken? (tool.run.Bad)\n\nCheck line 9 of 'tool/run.py'::\n\nraise Bad('Is it broken?')\n\n"
         "[tool/run.py, line 9 : raise Bad('Is it broken?')]\n[tool/run.py, line 12 : inner()]"},
        {"raise SyntaxError('invalid syntax', ('" + runPath + "', 3, 8, '    x = = 1'))", false,
         "invalid syntax. (SyntaxError)\n\nCheck line 3 of 'tool/run.py'::\n\nx = <<<= 1\n\n"},
        {"raise KeyError", true, "FepScript 'tool' has terminated.\n\n (KeyError)"},
    };
    for (const Case& entry : cases) {
        PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
        PyObject* result = PyRun_String(entry.statement.c_str(), Py_file_input, globals, globals);
        ASSERT_EQ(result, nullptr) << entry.statement;
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        // Hands over the three references and clears the pending error, so the next case starts
        // without one. They are released at the end of the loop.
        PyErr_Fetch(&type, &value, &traceback);
        // A fetched value need not be an exception instance yet. Normalizing makes it one, so the
        // report can read its fields.
        PyErr_NormalizeException(&type, &value, &traceback);
        const std::u16string text = ScriptErrorReportText(entry.named ? u"tool" : nullptr, type, value, traceback);
        EXPECT_EQ(WideToUtf8(text.c_str()), entry.expected) << entry.statement;
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
}
