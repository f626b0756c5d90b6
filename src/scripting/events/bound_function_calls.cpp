// Calls of bound functions and the sorting of their results. Relies on tkinter's Event class
// (scripting/host/python_host.h), the error report (script_error_report.h), the installed scripts and
// their stop (fep_script_store.h, fep_script_runner.h). Main thread, interpreter lock held.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/events/bound_function_calls.h"

#include <cstring>

#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

namespace {

// The texts a function returns to hand the event on to the application.
constexpr const char* kPassOnTexts[] = {"to_quendal", "to_ambrel", "to_korvo"};

// A new tkinter Event with view and type set; null (an error may be pending) when it cannot be made.
PyObject* MakeBareEvent(PyObject* view, int32_t eventType) {
    if (TkinterModule == nullptr) return nullptr;
    PyObject* event = PyObject_CallMethod(TkinterModule, "Event", nullptr);
    if (event == nullptr) return nullptr;
    PyObject* type = PyLong_FromLong(eventType);
    const bool set = type != nullptr && PyObject_SetAttrString(event, "view", view != nullptr ? view : Py_None) == 0 &&
                     PyObject_SetAttrString(event, "type", type) == 0;
    Py_XDECREF(type);
    if (!set) {
        Py_DECREF(event);
        return nullptr;
    }
    return event;
}

// Makes the event, calls function with it and sorts the result; failures name the event kind.
int32_t CallWithBareEvent(PyObject* function, PyObject* view, int32_t eventType, const char* kind) {
    int32_t resultClass = kBindResultFailed;
    PyObject* event = MakeBareEvent(view, eventType);
    if (event != nullptr && PyErr_Occurred() == nullptr) {
        PyObject* result = PyObject_CallOneArg(function, event);
        resultClass = ReadBindResult(result);
        Py_XDECREF(result);
    }
    Py_XDECREF(event);
    if (resultClass == kBindResultFailed && PyErr_Occurred() == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "Could not call <%s> bind function", kind);
    }
    CheckBindingCallError(function);
    return resultClass;
}

// The running script whose bindings hold function; null when none does.
QDFepScript* ScriptOfFunction(PyObject* function) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        for (const QDFepScript_BindEvent& binding : script->bindings) {
            if (binding.function == function) return script;
        }
    }
    return nullptr;
}

}  // namespace

int32_t ReadBindResult(PyObject* result) {
    if (result == nullptr) return kBindResultFailed;
    if (!PyUnicode_Check(result)) return kBindResultOther;
    const char* text = PyUnicode_AsUTF8(result);
    if (text == nullptr) {
        PyErr_Clear();
        return kBindResultOther;
    }
    for (const char* passOn : kPassOnTexts) {
        if (std::strcmp(text, passOn) == 0) return kBindResultPassOn;
    }
    return std::strcmp(text, "break") == 0 ? kBindResultBreak : kBindResultOther;
}

int32_t CallButtonPressBinding(PyObject* function, PyObject* view, uint32_t, uint32_t, int32_t, int32_t, bool, float,
                               float) {
    return CallWithBareEvent(function, view, kEventButtonPress, "ButtonPress");
}

int32_t CallButtonReleaseBinding(PyObject* function, PyObject* view, uint32_t, uint32_t, int32_t, int32_t, bool, float,
                                 float) {
    return CallWithBareEvent(function, view, kEventButtonRelease, "ButtonRelease");
}

int32_t CallMotionBinding(PyObject* function, PyObject* view, uint32_t, int32_t, int32_t, bool, float, float) {
    return CallWithBareEvent(function, view, kEventMotion, "Motion");
}

int32_t CallTimerBinding(PyObject* function, PyObject* view, uint32_t, int32_t, int32_t, float, float) {
    return CallWithBareEvent(function, view, kEventTimer, "Timer");
}

int32_t CallKeyPressBinding(PyObject* function, PyObject* view, const char*, uint32_t, const char*, uint32_t, uint32_t,
                            bool) {
    return CallWithBareEvent(function, view, kEventKeyPress, "KeyPress");
}

int32_t CallKeyReleaseBinding(PyObject* function, PyObject* view, const char*, uint32_t, const char*, uint32_t,
                              uint32_t, bool) {
    return CallWithBareEvent(function, view, kEventKeyRelease, "KeyRelease");
}

int32_t CallControlEndedBinding(PyObject* function, PyObject* view) {
    return CallWithBareEvent(function, view, kEventControlEnded, "ControlEnded");
}

int32_t CallUndoBinding(PyObject* function, PyObject* view) {
    return CallWithBareEvent(function, view, kEventUndo, "Undo");
}

void CheckBindingCallError(PyObject* function) {
    if (PyErr_Occurred() == nullptr) return;
    QDFepScript* script = ScriptOfFunction(function);
    ReportScriptError(script != nullptr ? script->name : u"", nullptr);
    if (script == nullptr) return;
    const uint8_t callFailed = ScriptCallFailed;
    script->state = kFepScriptFailed;
    StopFepScript(script, true);
    ScriptCallFailed = callFailed;
}
