// The built-in FepScript "Import VST Instrument" under the embedded interpreter and the real library:
// its window offers the plug-in, name, pitches, step and setting, and its buttons call the application's
// instrument methods and say how they went (a plug-in that does not load, notes out of range, a render
// without a loaded instrument). The interpreter starts once per process (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scripting/host/alert_box.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "scripting/instruments/vst_instrument_host.h"
#include "support/open_script_window.h"
#include "support/python_main_namespace.h"
#include "support/shown_messages.h"

namespace {

// Finds the script's widgets: the entries in order, a button by its text, and the status line.
constexpr const char* kWidgetHelpers = R"python(
from tkinter import ttk
def widgets_(parent):
    for child in parent.winfo_children():
        yield child
        yield from widgets_(child)
def entries_():
    return [w for w in widgets_(content_) if isinstance(w, ttk.Entry) and not isinstance(w, (ttk.Spinbox, ttk.Combobox))]
def spinboxes_():
    return [w for w in widgets_(content_) if isinstance(w, ttk.Spinbox)]
def press_(text):
    [w for w in widgets_(content_) if isinstance(w, ttk.Button) and w.cget('text') == text][0].invoke()
def status_():
    label = [w for w in widgets_(content_) if isinstance(w, ttk.Label) and str(w.cget('textvariable'))][-1]
    return content_.getvar(str(label.cget('textvariable')))
)python";

// Plays the host around one script record: SetUp installs it and offers it the application object,
// InCall runs Python as that script, and TearDown takes everything down while the interpreter
// keeps running for other tests.
class ImportVstInstrumentScript : public testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body but not TearDown, which therefore makes the same
        // check before it touches anything that was not set up.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        // Set before the interpreter starts, so that a message box raised by a failing start is
        // answered and does not wait for a user.
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        script_.id = 11;
        script_.state = kFepScriptRunning;
        // A live window is a reason for a script to run on. Without one, the check at the end of
        // an InCall could stop the script between two steps.
        GiveOpenScriptWindow(&script_);
        std::u16string(u"Import VST Instrument").copy(script_.name, kFepScriptNameUnits - 1);
        RemoveInstalledFepScripts();
        InstalledFepScripts = &script_;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        // The test's Python code finds the application under this name in __main__ and hands it to
        // the script as korvo. The dictionary takes a reference of its own.
        PyDict_SetItemString(MainDict(), "app", ScriptingObject);
        // Comes last, so that the message count in the test starts after anything the setup
        // showed.
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        QDVSTReset();
        DestroyScriptWindows(&script_);
        InstalledFepScripts = nullptr;
        ScriptContextState = kContextNativeCommand;
        // Restored at the end, so boxes raised while the instrument and windows go away are still
        // answered.
        SetAlertAnswerProvider(previous_);
    }

    // Runs the code between the enter and the leave of a script call and returns the error text,
    // empty when it ran through. A Python error comes back as text and not as an exception, so the
    // leave happens either way and the depth returns to where it was.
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

TEST_F(ImportVstInstrumentScript, ItsButtonsCallTheInstrumentMethodsAndSayHowTheyWent) {
    const std::string run = std::string(KORVO_SOURCE_DIR) + "/python/FepScripts/Import VST Instrument/run.py";
    // The windows already open are noted first, so the script's own can be told from them. The
    // script runs in a dictionary of its own, while window_, content_ and the helpers stay in
    // __main__ for the later steps.
    ASSERT_EQ(InCall("import quendal, tkinter\n"
                     "kept_windows_ = set(tkinter._default_root.winfo_children())\n"
                     "script_ = {'korvo': app, '__name__': 'import_vst_instrument'}\n"
                     "exec(open(r'''" + run + "''').read(), script_)\n"
                     "script_['fepscript']()\n"
                     "window_ = [w for w in tkinter._default_root.winfo_children()\n"
                     "           if w not in kept_windows_ and isinstance(w, quendal.Window)][-1]\n"
                     "content_ = window_.content\n" + kWidgetHelpers),
              "")
        << "the script did not open its window";
    EXPECT_EQ(Text("window_.title()"), "Import VST Instrument");

    ASSERT_EQ(InCall("entries_()[0].insert(0, '/nonexistent/Nothing.vst3')\npress_('Load')\n"), "");
    EXPECT_EQ(Text("status_()"), "The instrument could not be loaded.") << "a failed load was not reported";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the host's message for the failed load was not shown";

    // 10 lies below the lowest pitch, 24, so the import has to stop at the range check.
    ASSERT_EQ(InCall("spinboxes_()[0].set('10')\npress_('Import')\n"), "");
    EXPECT_EQ(Text("status_()"), "The pitches lie between 24 and 97 and the step between 1 and 12.")
        << "a pitch out of range was handed on";

    // 36 passes the range check, so the import gets as far as rendering, which fails because the
    // load above did.
    ASSERT_EQ(InCall("spinboxes_()[0].set('36')\npress_('Import')\n"), "");
    EXPECT_EQ(Text("status_()"), "The notes could not be rendered (is the instrument still loaded?).")
        << "a render without an instrument was not reported";
    // Closes the window while the interpreter still runs, so it is not left among the root's
    // children for a later test.
    EXPECT_EQ(RunPython("window_.destroy()"), "");
}
