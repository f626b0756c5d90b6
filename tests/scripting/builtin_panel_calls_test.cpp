// The application's calls into the built-in panels under the embedded interpreter: the Harmonic Editor
// refreshed at most every 100 ms (further requests within that time wait for one timer), the Sound
// Palette asked to check its selection with its errors cleared, nothing called while a panel's script
// does not run, and the Harmonic Editor refreshed when notes are announced reshaped. The scripting object is replaced by a plain Python object that counts the calls.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "document/document_changes.h"
#include "platform/clocks.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/timers.h"
#include "scripting/events/builtin_script_calls.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/open_script_window.h"
#include "support/shown_messages.h"
#include "support/wait_until.h"

namespace {

long Count(const char* name) {
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyObject* value = PyDict_GetItemString(PyDict_GetItemString(globals, "counts"), name);
    return value != nullptr ? PyLong_AsLong(value) : -1;
}

class BuiltInPanelCalls : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_EQ(PyRun_SimpleString("import types\n"
                                     "counts = {'refresh': 0, 'validate': 0}\n"
                                     "def refresh():\n"
                                     "    counts['refresh'] += 1\n"
                                     "def validate():\n"
                                     "    counts['validate'] += 1\n"
                                     "    raise ValueError('palette')\n"
                                     "panels = types.SimpleNamespace(\n"
                                     "    harmonic_editor=types.SimpleNamespace(refresh=refresh),\n"
                                     "    sound_palette=types.SimpleNamespace(validate_selection=validate))\n"),
                  0);
        savedObject_ = ScriptingObject;
        ScriptingObject = PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), "panels");
        MakeScript(&harmonic_, 1, u"Harmonic Editor");
        MakeScript(&palette_, 2, u"Sound Palette");
        harmonic_.next = &palette_;
        RemoveInstalledFepScripts();
        InstalledFepScripts = &harmonic_;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        HarmonicEditorLastRefresh = 0;
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        KillTimer(0, kHarmonicEditorTimerId);
        HarmonicEditorTimerId = 0;
        ScriptingObject = savedObject_;
        InstalledFepScripts = nullptr;
        SetAlertAnswerProvider(previous_);
    }
    static void MakeScript(QDFepScript* script, int32_t id, const char16_t* name) {
        script->id = id;
        script->state = kFepScriptRunning;
        GiveOpenScriptWindow(script);
        std::u16string(name).copy(script->name, kFepScriptNameUnits - 1);
    }

    QDFepScript harmonic_{};
    QDFepScript palette_{};
    PyObject* savedObject_ = nullptr;
    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(BuiltInPanelCalls, TheHarmonicEditorRefreshesAtMostEvery100Ms) {
    const uint32_t start = GetTickCount() - 50;  // the first refresh 50 ms ago on the fake clock
    EXPECT_TRUE(HarmonicEditorRefreshAt(start));
    EXPECT_TRUE(HarmonicEditorRefreshAt(start + 10));
    EXPECT_TRUE(HarmonicEditorRefreshAt(start + 30));
    EXPECT_EQ(Count("refresh"), 1) << "requests within 100 ms of a refresh refreshed again";
    EXPECT_EQ(HarmonicEditorTimerId, kHarmonicEditorTimerId) << "the deferred refresh has no timer";
    const int64_t due = MsUntilNextTimer();
    EXPECT_GE(due, 0) << "no timer will catch up the deferred refresh";
    EXPECT_LE(due, 100) << "the catch-up timer waits longer than the 100 ms";

    // The catch-up timer refreshes once more when it fires, and forgets itself.
    WaitUntil(30.0, [] {
        RunDueTimers();
        return HarmonicEditorTimerId == 0;
    });
    EXPECT_EQ(HarmonicEditorTimerId, 0u) << "the catch-up timer did not fire";
    EXPECT_EQ(Count("refresh"), 2) << "the deferred refresh did not happen once";
    EXPECT_EQ(PyErr_Occurred(), nullptr);
}

TEST_F(BuiltInPanelCalls, PanelsAreCalledOnlyWhileTheirScriptsRun) {
    EXPECT_TRUE(SoundPaletteValidateSelection()) << "the running palette was not asked";
    EXPECT_EQ(Count("validate"), 1);
    EXPECT_EQ(ShownMessageCount(), 0u) << "the palette's own error was reported";
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the palette's error was left pending";
    EXPECT_EQ(palette_.state, kFepScriptRunning) << "the palette's error stopped it";

    harmonic_.state = kFepScriptIdle;
    palette_.state = kFepScriptIdle;
    EXPECT_FALSE(HarmonicEditorRefreshAt(GetTickCount()));
    EXPECT_FALSE(SoundPaletteValidateSelection());
    EXPECT_EQ(Count("refresh"), 0) << "a Harmonic Editor that does not run was refreshed";
    EXPECT_EQ(Count("validate"), 1) << "a Sound Palette that does not run was asked";
}

// An edit that moves, splits, joins or redraws notes announces it; the running Harmonic Editor hears it.
TEST_F(BuiltInPanelCalls, ReshapedNotesRefreshTheHarmonicEditor) {
    AnnounceDocumentChange({DocumentChange::NotesReshaped});
    EXPECT_EQ(Count("refresh"), 1) << "the announcement did not reach the Harmonic Editor";
    EXPECT_EQ(HarmonicEditorTimerId, 0u) << "a first refresh waited for a timer";
}
