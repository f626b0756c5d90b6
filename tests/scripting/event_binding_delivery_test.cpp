// Bindings of FepScripts delivered under the embedded interpreter: plain Python functions answering
// None, "to_korvo", "break" or raising are bound through ViewBindEvent inside their script's call, and
// the view's button (also a press through the editing view's press handler), key, timer, undo and control
// events reach them. Watched: which functions ran, in
// what order, whether the event was consumed, which script was stopped and what was reported. The
// interpreter starts once per process (under the test display); scripts are records made here.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "scripting/host/alert_box.h"
#include "document/notes/note_set.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "gui/main_view_press.h"
#include "editor/pointer_hover.h"
#include "editor/view/view_settings.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/window_calls.h"
#include "scripting/events/event_bindings.h"
#include "scripting/events/event_delivery.h"
#include "scripting/events/key_delivery.h"
#include "scripting/events/script_control.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/native_command_played.h"
#include "scripting/script_test_helpers.h"
#include "support/bare_current_track.h"
#include "support/shown_messages.h"
#include "support/open_script_window.h"

namespace {

// A Python value evaluated in __main__ (new reference; null after an error, which is cleared).
PyObject* Evaluate(const std::string& expression) {
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, MainDict(), MainDict());
    if (result == nullptr) PyErr_Clear();
    return result;
}

// The str() of an expression in __main__.
std::string DeliveredText(const std::string& expression) {
    PyObject* value = Evaluate(expression);
    if (value == nullptr) return "<error>";
    PyObject* text = PyObject_Str(value);
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
    Py_XDECREF(text);
    Py_DECREF(value);
    return answer;
}

// The binding the next unbinding function removes, and the view it removes it from.
uint32_t bindingToRemove = 0;
PyObject* viewToUnbind = nullptr;

// A bound function made in C: it unbinds bindingToRemove of '<ButtonPress-1>' and answers None.
PyObject* UnbindNext(PyObject*, PyObject*) {
    uint32_t id = bindingToRemove;
    ViewBindEvent(viewToUnbind, "<ButtonPress-1>", nullptr, false, &id);
    PyRun_SimpleString("calls.append('unbinder')");
    Py_RETURN_NONE;
}

PyMethodDef unbindNextMethod = {"unbind_next", UnbindNext, METH_O, nullptr};

class EventBindingDelivery : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkinterModule, nullptr) << "no tkinter";
        // answer() is defined in __main__ and, as alpha.answer(), in Alpha's run module: a raising
        // function stops the script whose code defines it.
        ASSERT_EQ(PyRun_SimpleString("import sys, types\n"
                                     "calls = []\n"
                                     "ANSWER = ('def answer(tag, result):\\n'\n"
                                     "          '    def bound(event):\\n'\n"
                                     "          '        calls.append(\"%s %d\" % (tag, event.type))\\n'\n"
                                     "          '        if result == \"raise\":\\n'\n"
                                     "          '            raise ValueError(\"no \" + tag)\\n'\n"
                                     "          '        return result\\n'\n"
                                     "          '    return bound\\n')\n"
                                     "exec(ANSWER)\n"
                                     "alpha = types.ModuleType('Alpha.run')\n"
                                     "alpha.calls = calls\n"
                                     "exec(ANSWER, alpha.__dict__)\n"
                                     "sys.modules['Alpha.run'] = alpha\n"
                                     "view_a = object()\n"
                                     "view_b = object()\n"),
                  0);
        MakeScript(&a_, 1, u"Alpha");
        MakeScript(&b_, 2, u"Beta");
        a_.next = &b_;
        RemoveInstalledFepScripts();
        InstalledFepScripts = &a_;
        ScriptControlId = -1;
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        RemoveAllBindings(&a_);
        RemoveAllBindings(&b_);
        InstalledFepScripts = nullptr;
        ScriptControlId = -1;
        SetAlertAnswerProvider(previous_);
    }

    static void MakeScript(QDFepScript* script, int32_t id, const char16_t* name) {
        script->id = id;
        script->state = kFepScriptRunning;
        GiveOpenScriptWindow(script);  // an open window keeps it running between calls
        std::u16string(name).copy(script->name, kFepScriptNameUnits - 1);
    }

    // Runs during as one call of script, as a script's code would.
    template <typename During>
    static void InCallOf(QDFepScript* script, During during) {
        const int32_t gil = EnterScriptContext(script, nullptr, true);
        during();
        LeaveScriptContext(script, gil, true, false, false, true);
    }

    // Binds the Python callable `function` (an expression) to sequence for view (an expression) during
    // a call of script. Returns the ViewBindEvent result; the new id in *id.
    static uint32_t Bind(QDFepScript* script, const char* view, const char* sequence, const std::string& function,
                         bool add = false, uint32_t* id = nullptr) {
        uint32_t result = 99;
        uint32_t newId = 0;
        InCallOf(script, [&] {
            PyObject* viewObject = Evaluate(view);
            PyObject* callable = function.empty() ? nullptr : Evaluate(function);
            result = ViewBindEvent(viewObject, sequence, callable, add, &newId);
            Py_XDECREF(callable);
            Py_XDECREF(viewObject);
        });
        if (id != nullptr) *id = newId;
        return result;
    }

    static uint32_t Unbind(QDFepScript* script, const char* view, const char* sequence, uint32_t id = 0) {
        uint32_t result = 99;
        InCallOf(script, [&] {
            PyObject* viewObject = Evaluate(view);
            result = ViewBindEvent(viewObject, sequence, nullptr, false, &id);
            Py_XDECREF(viewObject);
        });
        return result;
    }

    static std::string Calls() {
        const std::string calls = DeliveredText("calls");
        PyRun_SimpleString("calls.clear()");
        return calls;
    }

    QDFepScript a_{};
    QDFepScript b_{};
    AlertAnswerProvider previous_ = nullptr;
    // Events are delivered from a native command, as the run loop's handlers deliver them.
    const NativeCommandPlayed command_;
};

}  // namespace

TEST_F(EventBindingDelivery, BindAndUnbindAnswerWithTheirResults) {
    uint32_t id = 0;
    EXPECT_EQ(ViewBindEvent(Py_None, "<Motion>", Py_None, false, &id), kBindNoScript)
        << "a binding outside any script's call was accepted";
    EXPECT_EQ(Bind(&a_, "view_a", "!", "answer('a', None)"), kBindNotRecognised) << "'!' was taken as a key";
    EXPECT_EQ(Bind(&a_, "view_a", "<All>", "answer('a', None)"), kBindAllWithFunction);
    EXPECT_TRUE(a_.bindings.empty()) << "a refused binding was kept";
    EXPECT_EQ(Unbind(&a_, "view_a", "<Motion>"), kBindNothingRemoved) << "unbinding nothing claimed success";

    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(Bind(&a_, "view_a", "<Motion>", "answer('a', None)", false, &first), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('a', None)", false, &second), kBindDone);
    EXPECT_GT(second, first) << "binding ids do not advance";
    EXPECT_EQ(Unbind(&a_, "view_b", "<Motion>"), kBindNothingRemoved) << "another view's unbind removed a binding";
    EXPECT_EQ(Unbind(&a_, "view_a", "<Motion>", second), kBindNothingRemoved) << "an unbind by the wrong id removed";
    EXPECT_EQ(Unbind(&a_, "view_a", "<Motion>", first), kBindDone);

    ScriptControlId = a_.id;
    EXPECT_EQ(Unbind(&a_, "view_a", "<All>"), kBindDone);
    EXPECT_TRUE(a_.bindings.empty()) << "unbinding <All> left bindings";
    EXPECT_EQ(ScriptControlId, -1) << "unbinding <All> kept the script in control of the view";
    EXPECT_EQ(Unbind(&a_, "view_a", "<All>"), kBindDone) << "unbinding <All> again failed";
}

TEST_F(EventBindingDelivery, OnlyTheControllingScriptConsumesClicks) {
    const struct {
        const char* name;
        const char* answer;
        bool controls;
        bool consumed;
    } kRows[] = {
        {"controller answers None", "None", true, true},
        {"controller hands it on", "'to_korvo'", true, false},
        {"controller answers break", "'break'", true, true},
        {"controller answers another text", "'Break'", true, true},
        {"a script without control", "None", false, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", std::string("answer('a', ") + row.answer + ")"), kBindDone);
        ScriptControlId = row.controls ? a_.id : -1;
        EXPECT_EQ(DeliverMouseButtonEvent(true, 1, 0, 0), row.consumed) << "the editor got the click wrongly";
        EXPECT_EQ(Calls(), "['a 4']") << "the bound function was not called once";
        EXPECT_FALSE(DeliverMouseButtonEvent(true, 1, 1, 0)) << "a double press reached a single-press binding";
        EXPECT_FALSE(DeliverMouseButtonEvent(true, 1, 0, 4)) << "Shift+click reached a binding without Shift";
        EXPECT_EQ(Calls(), "[]") << "a function ran for a press it was not bound to";
    }
}

// A press in the editing view is offered to the bindings before the editor's rules: one the controlling
// script takes goes no further, and neither does the double click after it; one it hands on reaches the
// editor's rules (a plain press places the caret, a double click is kept for a triple click).
TEST_F(EventBindingDelivery, APressTheControllerTakesGoesNoFurtherIntoTheEditor) {
    // A current track without notes in a view of 700 by 1000 points.
    StoredViewBounds = Rect32{0, 0, 700, 1000};
    ShowKeyboard = 1;
    ViewScrollX = 0.0f;
    MakeBareCurrentTrack(0.01);
    NoteSetsInit();
    ASSERT_NE(NoteSelectionSet, nullptr);
    // Whether the press reached the editor's rules.
    const auto press = [](uint32_t kind) {
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
        const PressRecord record{300, -400, kind, -1};
        EditorOnMouseDown(&record, kMainViewKind);
        return NoteSelectionSet->start >= 0.0f || LastDoubleClick.time != 0;
    };
    ScriptControlId = a_.id;
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('a', None)"), kBindDone);
    AuditionOnRelease = 1;
    EXPECT_FALSE(press(PressButtonDown)) << "a press the controller took placed the caret";
    EXPECT_EQ(Calls(), "['a 4']") << "the press did not reach the binding";
    EXPECT_EQ(ScriptTookPress, 1);
    EXPECT_EQ(AuditionOnRelease, 0) << "a press the controller took still plays at its release";
    EXPECT_FALSE(press(PressDoubleClick)) << "the double click after a taken press should be taken as well";
    EXPECT_EQ(Calls(), "[]") << "a double click reached a single-press binding";

    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('a', 'to_korvo')"), kBindDone);
    EXPECT_TRUE(press(PressButtonDown)) << "a press handed on did not reach the editor";
    EXPECT_EQ(Calls(), "['a 4']");
    EXPECT_EQ(ScriptTookPress, 0);
    EXPECT_TRUE(press(PressDoubleClick)) << "a double click after a press handed on did not reach the editor";

    ScriptTookPress = 0;
    LastDoubleClick = DoubleClickPlace{0, 0, 0};
    StoredViewBounds = Rect32{};
    FreeBareCurrentTrack();
}

TEST_F(EventBindingDelivery, APressReportsThePitchUnderThePointer) {
    ASSERT_EQ(PyRun_SimpleString("pitches = []\n"
                                 "def note_pitch(event):\n"
                                 "    pitches.append(event.pointer_pitch.midi_number)\n"),
              0);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "note_pitch"), kBindDone);
    ScriptControlId = a_.id;
    const float saved = PointerPitch;
    PointerPitch = 61.5f;
    DeliverMouseButtonEvent(true, 1, 0, 0);
    PointerPitch = saved;
    EXPECT_EQ(DeliveredText("pitches"), "[61.5]") << "the press did not carry the pitch under the pointer";
}

TEST_F(EventBindingDelivery, AFunctionThatRaisesStopsItsScript) {
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "alpha.answer('a1', 'raise')", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('a2', None)", true), kBindDone);
    ASSERT_EQ(Bind(&b_, "view_b", "<ButtonPress-1>", "answer('b', None)"), kBindDone);
    ScriptControlId = a_.id;
    EXPECT_TRUE(DeliverMouseButtonEvent(true, 1, 0, 0)) << "a failed call of the controller did not consume";
    EXPECT_EQ(Calls(), "['a1 4', 'b 4']") << "the failed script's next binding ran, or the other script was skipped";
    EXPECT_EQ(a_.state, kFepScriptIdle) << "the script whose function raised kept running";
    EXPECT_TRUE(a_.bindings.empty()) << "the stopped script kept its bindings";
    EXPECT_EQ(b_.state, kFepScriptRunning) << "another script was stopped";
    ASSERT_EQ(ShownMessageCount(), 1u) << "the error was not reported once";
    EXPECT_NE(WideToUtf8(LastShownMessage().c_str()).find("Alpha"), std::string::npos)
        << "the report does not name the failed script";
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the error was left pending";
}

// From the Tk loop's idle context (a Tk event or timer, or an error report whose editor bracket ends
// the command mid-walk), the failure of one script's call must not stop the next script called.
TEST_F(EventBindingDelivery, AFunctionThatRaisesWhileIdleStopsOnlyItsScript) {
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "alpha.answer('a1', 'raise')"), kBindDone);
    ASSERT_EQ(Bind(&b_, "view_b", "<ButtonPress-1>", "answer('b', None)"), kBindDone);
    EndAppCommand();  // the program idles in the Tk loop
    ASSERT_EQ(ScriptContextState, kContextIdleInTkLoop);
    DeliverMouseButtonEvent(true, 1, 0, 0);
    EXPECT_EQ(Calls(), "['a1 4', 'b 4']") << "a script was skipped";
    EXPECT_EQ(a_.state, kFepScriptIdle) << "the script whose function raised kept running";
    EXPECT_EQ(b_.state, kFepScriptRunning) << "the failure of one script's call stopped the next script called";
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the error was left pending";
}

TEST_F(EventBindingDelivery, AFunctionThatUnbindsTheNextEndsTheWalk) {
    uint32_t nextId = 0;
    PyObject* unbinder = PyCFunction_New(&unbindNextMethod, nullptr);
    PyDict_SetItemString(MainDict(), "unbind_next", unbinder);
    Py_DECREF(unbinder);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "unbind_next", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('removed', None)", true, &nextId), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<ButtonPress-1>", "answer('after', None)", true), kBindDone);
    bindingToRemove = nextId;
    viewToUnbind = Evaluate("view_a");
    DeliverMouseButtonEvent(true, 1, 0, 0);
    Py_DECREF(viewToUnbind);
    EXPECT_EQ(Calls(), "['unbinder']") << "the walk went on past a binding removed by the function before it";
    EXPECT_EQ(a_.bindings.size(), 2u) << "the unbind removed the wrong bindings";
}

TEST_F(EventBindingDelivery, KeysNeedAFocusedWindowExceptPlainEscape) {
    ASSERT_EQ(Bind(&a_, "view_a", "<KeyPress-Escape>", "answer('plain escape', None)", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<Shift-KeyPress-Escape>", "answer('shift escape', None)", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<KeyPress-a>", "answer('a', None)", true), kBindDone);
    ASSERT_EQ(Bind(&b_, "view_b", "<KeyPress>", "answer('any key', 'to_korvo')", true), kBindDone);
    EXPECT_TRUE(DeliverKeyEvent(true, 27, 0, 27)) << "a plain Escape answered None was not consumed";
    EXPECT_EQ(Calls(), "['plain escape 2', 'any key 2']") << "a plain Escape did not reach every running script";
    EXPECT_FALSE(DeliverKeyEvent(true, 27, 4, 27)) << "Shift+Escape reached a script without a focused window";
    EXPECT_FALSE(DeliverKeyEvent(true, 'A', 0, 'a')) << "a key reached a script without a focused window";
    EXPECT_EQ(Calls(), "[]");
}

TEST_F(EventBindingDelivery, EscapeAnsweredBreakCancelsTheDrag) {
    const struct {
        const char* answer;
        bool cancelled;
    } kRows[] = {{"'break'", true}, {"None", false}, {"'to_korvo'", false}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.answer);
        ASSERT_EQ(Bind(&a_, "view_a", "<KeyPress-Escape>", std::string("answer('escape', ") + row.answer + ")"),
                  kBindDone);
        DragCancelled = false;
        DeliverKeyEvent(true, 27, 0, 27);
        EXPECT_EQ(DragCancelled, row.cancelled) << "the drag in progress was cancelled wrongly";
        EXPECT_EQ(Calls(), "['escape 2']");
    }
    DragCancelled = false;
}

// Escape typed into a script window waits (as the editor's Escape, 27) until the script call that
// queued it ends, then goes to the scripts' Escape bindings. The call runs on a thread of its own, as a
// script's does, so its leave has given up the interpreter lock before the keys are handed on.
TEST_F(EventBindingDelivery, EscapeQueuedInAScriptWindowReachesTheBindingsAfterTheCall) {
    ASSERT_EQ(Bind(&a_, "view_a", "<KeyPress-Escape>", "answer('queued escape', None)"), kBindDone);
    PendingScriptKeys.count = 0;
    PendingScriptKeyReleases.count = 0;
    Py_BEGIN_ALLOW_THREADS
    std::thread call([this] {
        const int32_t gil = EnterScriptContext(&a_, nullptr, true);
        AppendPendingScriptKey(&PendingScriptKeys, 27);
        AppendPendingScriptKey(&PendingScriptKeyReleases, kScriptKeyControl);
        LeaveScriptContext(&a_, gil, false, false, false, true);
    });
    call.join();
    Py_END_ALLOW_THREADS
    EXPECT_EQ(Calls(), "['queued escape 2']") << "an Escape typed in a script window never reached its binding";
    EXPECT_EQ(PendingScriptKeys.count, 0u) << "the queued keys were kept after the call";
    EXPECT_EQ(PendingScriptKeyReleases.count, 0u) << "the queued Control release was kept after the call";
}

TEST_F(EventBindingDelivery, ControlEndedComesAfterTheCallThatTookControl) {
    ASSERT_EQ(Bind(&a_, "view_a", "<ControlEnded>", "answer('a ended', None)"), kBindDone);
    InCallOf(&a_, [] { EXPECT_TRUE(TakeScriptControl()) << "the first script could not take control"; });
    EXPECT_EQ(ScriptControlId, a_.id);
    InCallOf(&a_, [] { EXPECT_FALSE(TakeScriptControl()) << "taking control twice changed hands"; });
    InCallOf(&b_, [&] {
        EXPECT_TRUE(TakeScriptControl());
        EXPECT_EQ(Calls(), "[]") << "ControlEnded ran inside the call that took control";
        EXPECT_EQ(a_.state, kFepScriptControlEnded) << "the previous controller was not marked";
    });
    EXPECT_EQ(Calls(), "['a ended 254']") << "the previous controller's ControlEnded did not run after the call";
    EXPECT_EQ(ScriptControlId, b_.id);
    EXPECT_EQ(a_.state, kFepScriptRunning) << "the previous controller was not running again after its ControlEnded";
}

TEST_F(EventBindingDelivery, TimersFireByTheirIntervalOnTheTickClock) {
    ASSERT_EQ(Bind(&a_, "view_a", "<Timer-500>", "answer('first', None)", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<Timer-500>", "answer('second', None)", true), kBindDone);
    ASSERT_EQ(Bind(&b_, "view_b", "<Timer>", "answer('every tick', 'break')"), kBindDone);
    const uint32_t base = a_.bindings[0].modifiers;
    a_.bindings[1].modifiers = base;
    DeliverTimerEventsAt(base + 499);
    EXPECT_EQ(Calls(), "['every tick 255']") << "a timer fired before its interval";
    DeliverTimerEventsAt(base + 500);
    EXPECT_EQ(Calls(), "['first 255', 'second 255', 'every tick 255']") << "two added timers did not both fire";
    DeliverTimerEventsAt(base + 900);
    EXPECT_EQ(Calls(), "['every tick 255']") << "a timer fired again before its interval since its last firing";

    ASSERT_EQ(Bind(&a_, "view_a", "<Timer-500>", "answer('replacement', None)"), kBindDone);
    a_.bindings[0].modifiers = 0xFFFFFF00u;  // its last firing just before the tick clock wrapped
    DeliverTimerEventsAt(0xFFFFFF00u + 600);
    EXPECT_EQ(Calls(), "['replacement 255', 'every tick 255']") << "a bind without add did not replace both timers";
}

TEST_F(EventBindingDelivery, UndoReachesEveryUndoBinding) {
    ASSERT_EQ(Bind(&a_, "view_a", "<Undo>", "answer('a1', 'break')", true), kBindDone);
    ASSERT_EQ(Bind(&a_, "view_a", "<Undo>", "answer('a2', None)", true), kBindDone);
    ASSERT_EQ(Bind(&b_, "view_b", "<Undo>", "answer('b', None)"), kBindDone);
    DeliverUndoEvent();
    EXPECT_EQ(Calls(), "['a1 253', 'b 253']") << "break did not end its script's walk, or another script missed it";
}
