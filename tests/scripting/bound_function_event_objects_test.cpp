// The event objects bound functions receive and the classes of their results, under the embedded
// interpreter: a Python recorder is called through each call function and keeps the attributes its
// event carried. Watched: which attributes each kind sets and their values, serial numbers across kinds,
// the state bits, the result classes, and which script a raising function stops. The interpreter starts
// once per process (under the test display).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"
#include "scripting/events/bound_function_calls.h"
#include "scripting/events/event_bindings.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/open_script_window.h"
#include "support/shown_messages.h"

namespace {

// The str() of an expression in __main__ ("<error>" after an error, which is cleared).
std::string EvalText(const std::string& expression) {
    // __main__ serves as both globals and locals, so expressions see the names that the fixture's
    // Python code defines.
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, MainDict(), MainDict());
    if (value == nullptr) {
        // A pending error would disturb the Python calls that follow, so it is dropped and the
        // text "<error>" makes the comparison fail instead.
        PyErr_Clear();
        return "<error>";
    }
    PyObject* text = PyObject_Str(value);
    // The UTF-8 buffer belongs to `text`, so it is copied into the string before the reference is
    // released.
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(value);
    return answer;
}

// A callable of __main__ (new reference).
PyObject* Callable(const std::string& expression) {
    // The caller must release the result. On failure the error is cleared and null returned, so a
    // caller has to check for null before using it.
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, MainDict(), MainDict());
    if (value == nullptr) PyErr_Clear();
    return value;
}

// A function called through each kind's call function, with the view `view` and fixed pointer and key
// values: button 3, control held, 1.5 s, MIDI 60.5, "a", keycode 38, keysym "a" (97), Shift.
using KindCall = std::function<int32_t(PyObject* function, PyObject* view)>;

// One kind of event with its type number, the attributes it should carry and a call with fixed
// values. The attribute list is text in the order of the Python tuple NAMES, because present()
// joins the names in that order.
struct KindCase {
    const char* kind;
    int32_t type;
    const char* attributes;  // the attributes set, in the order the recorder lists them
    KindCall call;
};

// Handed to the call functions in place of real document values, so that they find no note and the
// event's note is None.
constexpr uint32_t kNoFep = 0x7fffffff;

// The kinds differ in more than their type: `num` comes with the two button kinds, `state` and the
// key fields with the two key kinds, and Timer, ControlEnded and Undo have no has_control.
// SerialsRunOnAcrossKinds spells out one serial for each row, so a new row needs a new number
// there.
const KindCase kKindCases[] = {
    {"ButtonPress", kEventButtonPress,
     "view serial time x y x_root y_root type note pointer_time pointer_pitch num has_control",
     [](PyObject* f, PyObject* v) { return CallButtonPressBinding(f, v, 3, kNoFep, kNoFep, -1, true, 1.5f, 60.5f); }},
    {"ButtonRelease", kEventButtonRelease,
     "view serial time x y x_root y_root type note pointer_time pointer_pitch num has_control",
     [](PyObject* f, PyObject* v) { return CallButtonReleaseBinding(f, v, 3, kNoFep, kNoFep, -1, true, 1.5f, 60.5f); }},
    {"Motion", kEventMotion, "view serial time x y x_root y_root type note pointer_time pointer_pitch has_control",
     [](PyObject* f, PyObject* v) { return CallMotionBinding(f, v, kNoFep, kNoFep, -1, true, 1.5f, 60.5f); }},
    {"Timer", kEventTimer, "view serial time x y x_root y_root type note pointer_time pointer_pitch",
     [](PyObject* f, PyObject* v) { return CallTimerBinding(f, v, kNoFep, kNoFep, -1, 1.5f, 60.5f); }},
    {"KeyPress", kEventKeyPress,
     "view serial state time x y x_root y_root type has_control char keycode keysym keysym_num",
     [](PyObject* f, PyObject* v) { return CallKeyPressBinding(f, v, "a", 38, "a", 97, 4, true); }},
    {"KeyRelease", kEventKeyRelease,
     "view serial state time x y x_root y_root type has_control char keycode keysym keysym_num",
     [](PyObject* f, PyObject* v) { return CallKeyReleaseBinding(f, v, "a", 38, "a", 97, 4, true); }},
    {"ControlEnded", kEventControlEnded, "view serial time x y x_root y_root type",
     [](PyObject* f, PyObject* v) { return CallControlEndedBinding(f, v); }},
    {"Undo", kEventUndo, "view serial time x y x_root y_root type",
     [](PyObject* f, PyObject* v) { return CallUndoBinding(f, v); }},
};

// Runs the call functions against a real interpreter and holds the GIL from SetUp to TearDown, so
// test bodies can use the Python API directly. One installed script, Alpha, stands ready to be
// stopped. The interpreter outlives each test, so what a test leaves in __main__ or in tkinter
// would be seen by the next.
class BoundFunctionEventObjects : public testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip, so TearDown repeats this check; otherwise
        // it would release a GIL state that was never taken.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        // Set before Python starts, so that a message shown by a failed start is answered too. The
        // provider it replaces is kept for TearDown.
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkinterModule, nullptr) << "no tkinter";
        // Taken after the interpreter is known to run, as PyGILState_Ensure needs an initialized
        // one.
        gil_ = PyGILState_Ensure();
        // The helpers of the tests. present() looks in vars(event), so it lists attributes set on
        // the event itself and not those of its class. Code run by exec in the dictionary of
        // 'Alpha.run' gets that module's name as its __module__, which ties its functions to the
        // script Alpha; the `raising` of __main__ has no such tie.
        ASSERT_EQ(PyRun_SimpleString(
                      "import sys, types\n"
                      "NAMES = ('view', 'serial', 'state', 'time', 'x', 'y', 'x_root', 'y_root', 'type', 'note',\n"
                      "         'pointer_time', 'pointer_pitch', 'num', 'has_control', 'char', 'keycode',\n"
                      "         'keysym', 'keysym_num')\n"
                      "events = []\n"
                      "def record(event):\n"
                      "    events.append(event)\n"
                      "def present(event):\n"
                      "    return ' '.join(n for n in NAMES if n in vars(event))\n"
                      "def returning(value):\n"
                      "    return lambda event: value\n"
                      "def raising(event):\n"
                      "    raise ValueError('from main')\n"
                      "class EvalText(str):\n"
                      "    pass\n"
                      "view = object()\n"
                      "alpha = types.ModuleType('Alpha.run')\n"
                      "sys.modules['Alpha.run'] = alpha\n"
                      "exec('def raising(event):\\n    raise ValueError(\"from Alpha\")\\n'\n"
                      "     'class Handler:\\n    def on(self, event):\\n        raise KeyError(\"method\")\\n',\n"
                      "     alpha.__dict__)\n"),
                  0);
        view_ = Callable("view");
        record_ = Callable("record");
        script_.id = 7;
        script_.state = kFepScriptRunning;
        GiveOpenScriptWindow(&script_);
        // The name has to match the first part of the module name 'Alpha.run' above. The copy
        // writes no closing zero and relies on script_ starting zeroed.
        std::u16string(u"Alpha").copy(script_.name, kFepScriptNameUnits - 1);
        // Clears the list before script_ is linked, so Alpha is the one script an error could
        // stop.
        RemoveInstalledFepScripts();
        InstalledFepScripts = &script_;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        // Comes last, so that the message counts in the tests start from zero whatever the set-up
        // showed.
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        // Bindings go while the script is still linked; the link is cut next because script_ dies
        // with the test object.
        RemoveAllBindings(&script_);
        InstalledFepScripts = nullptr;
        Py_XDECREF(view_);
        Py_XDECREF(record_);
        // Drops the recorded events, and with them their references to the view, while the GIL is
        // still held. No Python call may follow the release below.
        PyRun_SimpleString("events.clear()");
        PyGILState_Release(gil_);
        SetAlertAnswerProvider(previous_);
    }

    PyObject* view_ = nullptr;
    PyObject* record_ = nullptr;
    QDFepScript script_{};
    // The state returned by PyGILState_Ensure; the matching release must be given this same value.
    PyGILState_STATE gil_{};
    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(BoundFunctionEventObjects, EachKindSetsItsOwnAttributes) {
    for (const KindCase& kindCase : kKindCases) {
        SCOPED_TRACE(kindCase.kind);
        // Emptied for each kind, so that events[0] is the event of this row.
        PyRun_SimpleString("events.clear()");
        EXPECT_EQ(kindCase.call(record_, view_), kBindResultOther) << "a function answering None was not class 0";
        ASSERT_EQ(EvalText("len(events)"), "1") << "the function was not called once";
        // Compares the whole list, so an attribute too many fails just as a missing one does.
        EXPECT_EQ(EvalText("present(events[0])"), kindCase.attributes) << "the event carried other attributes";
        EXPECT_EQ(EvalText("events[0].type"), std::to_string(kindCase.type)) << "wrong event type";
        EXPECT_EQ(EvalText("type(events[0]).__module__ + '.' + type(events[0]).__name__"), "tkinter.Event")
            << "the event is not tkinter's own Event";
        EXPECT_EQ(EvalText("events[0].view is view"), "True") << "the event does not carry the binding's view";
    }
}

TEST_F(BoundFunctionEventObjects, SerialsRunOnAcrossKinds) {
    // Results are ignored here; what counts is that one call of each kind follows the other with
    // no other event between them.
    for (const KindCase& kindCase : kKindCases) kindCase.call(record_, view_);
    const size_t count = std::size(kKindCases);
    ASSERT_EQ(EvalText("len(events)"), std::to_string(count));
    // Serials are compared with the first one because the counter is not reset between tests of
    // one process, so the starting number depends on what ran before.
    EXPECT_EQ(EvalText("[e.serial - events[0].serial for e in events]"), "[0, 1, 2, 3, 4, 5, 6, 7]")
        << "serial numbers did not advance by one over events of different kinds";
    EXPECT_EQ(EvalText("events[-1].serial + 1"), std::to_string(EventSerialCounter))
        << "the next event would not take the following serial";
}

TEST_F(BoundFunctionEventObjects, PointerValuesAndPositions) {
    // The vertical value comes first in both: the window's top is 40 and its left 100, the pointer
    // is 25 down and 70 across. So x, y is 70, 25, and the screen pair is 70 + 100 = 170 and 25 +
    // 40 = 65.
    StoredWindowFrame = Rect32{40, 100, 700, 1000};
    SetMousePosition(Point{25, 70});
    CallButtonPressBinding(record_, view_, 3, kNoFep, kNoFep, -1, true, 1.5f, 60.5f);
    // Passes note number 2 where the button call has -1; the note must be None for both, since the
    // number alone does not give a note.
    CallTimerBinding(record_, view_, kNoFep, kNoFep, 2, 0.25f, 48.0f);
    EXPECT_EQ(EvalText("(events[0].x, events[0].y, events[0].x_root, events[0].y_root)"), "(70, 25, 170, 65)")
        << "positions are not view points with the screen pair offset by the main window";
    EXPECT_EQ(EvalText("(events[0].num, events[0].has_control, events[0].pointer_time)"), "(3, True, 1.5)");
    EXPECT_EQ(EvalText("events[0].pointer_pitch.midi_number"), "60.5") << "pointer_pitch is not midi_number's value";
    EXPECT_EQ(EvalText("(events[0].note, events[1].note)"), "(None, None)")
        << "a note object was made where no document holds the note";
    EXPECT_EQ(EvalText("(events[1].pointer_time, events[1].pointer_pitch.midi_number)"), "(0.25, 48.0)");
}

TEST_F(BoundFunctionEventObjects, KeyValuesAndState) {
    struct KeyCase {
        // Null and empty text both become an empty char, and a null keysym name an empty keysym.
        // The accented letter, two bytes in UTF-8, arrives as '~', while its keysym name passes
        // unchanged.
        const char* text;
        const char* keysymName;
        // The modifier bits are translated for `state`: 1 becomes 16, 2 becomes 8 and 4 becomes 1.
        // So 4 | 2 gives 1 + 8 = 9, and with 1 added it is 25.
        uint32_t modifiers;
        const char* expected;  // (char, keysym, state, keycode, keysym_num, has_control)
    } cases[] = {
        {"a", "a", 0, "('a', 'a', 0, 38, 97, False)"},
        {"A", "A", 4 | 2, "('A', 'A', 9, 38, 97, False)"},
        {"\xc3\xa9", "eacute", 1, "('~', 'eacute', 16, 38, 97, False)"},
        {"", nullptr, 4 | 2 | 1, "('', '', 25, 38, 97, False)"},
        {nullptr, "Escape", 2, "('', 'Escape', 8, 38, 97, False)"},
    };
    for (const KeyCase& key : cases) {
        SCOPED_TRACE(key.expected);
        PyRun_SimpleString("events.clear()");
        CallKeyReleaseBinding(record_, view_, key.text, 38, key.keysymName, 97, key.modifiers, false);
        EXPECT_EQ(EvalText("(events[0].char, events[0].keysym, events[0].state, events[0].keycode, events[0].keysym_num, "
                       "events[0].has_control)"),
                  key.expected);
    }
}

TEST_F(BoundFunctionEventObjects, ResultClasses) {
    // Result strings are compared exactly: a capital or a trailing space makes them class Other,
    // the same as None. An instance of a str subclass counts as a string, bytes do not. The class
    // named EvalText in these expressions is the Python one from SetUp.
    const struct {
        const char* function;
        int32_t resultClass;
    } cases[] = {
        {"returning('to_korvo')", kBindResultPassOn}, {"returning('to_quendal')", kBindResultPassOn},
        {"returning('to_ambrel')", kBindResultPassOn}, {"returning(EvalText('to_korvo'))", kBindResultPassOn},
        {"returning('break')", kBindResultBreak},      {"returning(EvalText('break'))", kBindResultBreak},
        {"returning('Break')", kBindResultOther},      {"returning(b'break')", kBindResultOther},
        {"returning(0)", kBindResultOther},            {"returning(None)", kBindResultOther},
        {"returning('to_korvo ')", kBindResultOther},  {"raising", kBindResultFailed},
    };
    for (const auto& resultCase : cases) {
        SCOPED_TRACE(resultCase.function);
        PyObject* function = Callable(resultCase.function);
        ASSERT_NE(function, nullptr);
        // The same function goes through two kinds, one with few attributes and one with pointer
        // values, to show that the result class does not depend on the kind of event.
        EXPECT_EQ(CallUndoBinding(function, view_), resultCase.resultClass);
        EXPECT_EQ(CallMotionBinding(function, view_, kNoFep, kNoFep, -1, false, 0.0f, 60.0f), resultCase.resultClass);
        EXPECT_EQ(PyErr_Occurred(), nullptr) << "an error was left pending";
        Py_DECREF(function);
    }
}

TEST_F(BoundFunctionEventObjects, ARaisingFunctionStopsTheScriptThatDefinesIt) {
    const struct {
        const char* function;
        bool stopsAlpha;
    } cases[] = {
        {"raising", false},                 // defined outside every script: reported, nothing stopped
        {"alpha.raising", true},            // defined in Alpha's run module
        {"alpha.Handler().on", true},       // a method of a class of Alpha's run module
    };
    for (const auto& raiseCase : cases) {
        SCOPED_TRACE(raiseCase.function);
        // The rows for Alpha stop the script, so its state and window are set again for each row;
        // otherwise the next row would begin with a stopped script and prove nothing.
        script_.state = kFepScriptRunning;
        GiveOpenScriptWindow(&script_);
        ClearShownMessages();
        // Cleared so that the 1 checked below comes from this call and not from an earlier row.
        ScriptCallFailed = 0;
        // For the last row the bound method keeps its Handler instance alive until the reference
        // is released after the call.
        PyObject* function = Callable(raiseCase.function);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(CallKeyPressBinding(function, view_, "a", 38, "a", 97, 0, false), kBindResultFailed);
        Py_DECREF(function);
        EXPECT_EQ(ShownMessageCount(), 1u) << "the error was not reported once";
        EXPECT_EQ(PyErr_Occurred(), nullptr) << "the error was left pending";
        // Checks both directions: Alpha must stop for its own functions, and it must keep running
        // for the function of __main__ although the call failed there too.
        EXPECT_EQ(script_.state != kFepScriptRunning, raiseCase.stopsAlpha)
            << (raiseCase.stopsAlpha ? "the script that defines the function kept running"
                                     : "a script was stopped for a function it does not define");
        EXPECT_EQ(ScriptCallFailed, 1) << "the call's failure mark was lost when the script stopped";
        if (raiseCase.stopsAlpha) {
            EXPECT_NE(WideToUtf8(LastShownMessage().c_str()).find("Alpha"), std::string::npos)
                << "the report does not name the script";
        }
    }
}

TEST_F(BoundFunctionEventObjects, AFunctionIsNotCalledWithoutItsEvent) {
    // tkinter's Event replaced by a class that cannot be made without arguments.
    PyObject* saved = PyObject_GetAttrString(TkinterModule, "Event");
    ASSERT_EQ(PyRun_SimpleString("import tkinter\n"
                                 "class Unmakeable:\n"
                                 "    def __init__(self, needed):\n"
                                 "        pass\n"
                                 "tkinter.Event = Unmakeable\n"),
              0);
    // Making the event raises a TypeError because Unmakeable wants an argument. The call has to
    // report Failed even though the recorder itself never raises.
    EXPECT_EQ(CallControlEndedBinding(record_, view_), kBindResultFailed);
    // Put back before the checks, so that a failing one can't leave the broken class in the module
    // for later tests in the same process.
    PyObject_SetAttrString(TkinterModule, "Event", saved);
    Py_DECREF(saved);
    EXPECT_EQ(EvalText("len(events)"), "0") << "the function was called without an event";
    ASSERT_EQ(ShownMessageCount(), 1u) << "the failure was not reported";
}
