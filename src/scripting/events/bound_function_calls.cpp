// Event objects of bound functions, their calls and the sorting of their results. Relies on tkinter's
// Event class and the scripting module (scripting/host/python_host.h), the note object an event carries
// (EventNoteObject, which the script types define), the stored pointer and main window frame
// (platform/window_changes.h), the error report (script_error_report.h), the installed scripts and their
// stop (fep_script_store.h, fep_script_runner.h). Main thread, interpreter lock held.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/events/bound_function_calls.h"

#include <cstring>
#include <string>

#include "platform/clocks.h"
#include "platform/system_string.h"
#include "platform/window_changes.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

// MakeScriptEvent takes one value for each tkinter event it creates, even when a later attribute
// fails and that event is dropped, so scripts can see gaps. Being unsigned, it wraps to 0 after
// 4294967295.
uint32_t EventSerialCounter = 1;

namespace {

// The texts a function returns to hand the event on to the application.
constexpr const char* kPassOnTexts[] = {"to_quendal", "to_ambrel", "to_korvo"};

// Owns the new references a description is filled with; released when the call is over.
struct OwnedValues {
    // A key event fills the most slots in this file: type, state, char, keycode, keysym and keysym
    // number, six of the twelve.
    PyObject* values[12] = {};
    int count = 0;
    // Null passes straight through, so a caller can wrap each Python constructor in Keep and test
    // PyErr_Occurred once after the whole group.
    PyObject* Keep(PyObject* value) {
        if (value != nullptr && count < 12) values[count++] = value;
        return value;
    }
    ~OwnedValues() {
        for (int i = 0; i < count; ++i) Py_DECREF(values[i]);
    }
};

// Sets one attribute from a new reference (released here); false with an error pending.
bool SetNew(PyObject* event, const char* name, PyObject* value) {
    // A null value means its constructor failed in the argument list; that error stays pending and
    // becomes the reason for the false result.
    if (value == nullptr) return false;
    // The event takes a reference of its own when the attribute is set, so the one passed in is
    // released on success and on failure alike.
    const bool set = PyObject_SetAttrString(event, name, value) == 0;
    Py_DECREF(value);
    return set;
}

// Sets one attribute from a borrowed reference when given; false with an error pending.
bool SetGiven(PyObject* event, const char* name, PyObject* value) {
    // Null counts as success, so an attribute the event kind does not use cannot break the chain
    // in MakeScriptEvent.
    return value == nullptr || PyObject_SetAttrString(event, name, value) == 0;
}

// Sets one always-present attribute: the given reference, else a new int of fallback.
bool SetOrDefault(PyObject* event, const char* name, PyObject* value, long fallback) {
    if (value != nullptr) return PyObject_SetAttrString(event, name, value) == 0;
    return SetNew(event, name, PyLong_FromLong(fallback));
}

// The result of the scripting module's midi_number for pitch; new reference, null with an error.
PyObject* PointerPitchObject(float pitch) {
    if (ScriptingModule == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "no scripting module");
        return nullptr;
    }
    return PyObject_CallMethod(ScriptingModule, "midi_number", "d", static_cast<double>(pitch));
}

// Makes the event of a key, ControlEnded or Undo call, calls function with it and sorts the result;
// a failed event object names the event kind. Ends in CheckBindingCallError.
int32_t CallWithDescription(PyObject* function, const EventDescription& description, const char* kind) {
    // Starts as failed, so an event that could not be made, or an error already pending, skips the
    // call and still returns the right class.
    int32_t resultClass = kBindResultFailed;
    PyObject* event = MakeScriptEvent(description);
    if (event == nullptr) {
        // The general message is raised only when nothing is pending; otherwise it would replace
        // the exception that tells the real cause.
        if (PyErr_Occurred() == nullptr) PyErr_Format(PyExc_RuntimeError, "Could not call <%s> bind function", kind);
    } else if (PyErr_Occurred() == nullptr) {
        // When function raises, result is null: ReadBindResult turns that into the failed class
        // and leaves the exception pending for CheckBindingCallError below.
        PyObject* result = PyObject_CallOneArg(function, event);
        resultClass = ReadBindResult(result);
        Py_XDECREF(result);
    }
    Py_XDECREF(event);
    CheckBindingCallError(function);
    return resultClass;
}

// A pointer-kind call followed by its kind's RuntimeError and the error check.
int32_t CallPointerKind(PyObject* function, PyObject* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                        const uint32_t* num, const bool* hasControl, int32_t eventType, float pointerTime,
                        float pointerPitch, const char* kind) {
    // CallPointerBinding leaves any exception pending, so the error check at the end of this
    // function has to follow it before other Python code runs.
    const int32_t resultClass = CallPointerBinding(function, view, fepId, trackIndex, noteIndex, num, hasControl,
                                                   eventType, pointerTime, pointerPitch);
    // Failure without an exception is possible, for instance when no note object came back.
    // Without this error CheckBindingCallError would return at once, and the script would be
    // neither reported nor stopped.
    if (resultClass == kBindResultFailed && PyErr_Occurred() == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "Could not call <%s> bind function", kind);
    }
    CheckBindingCallError(function);
    return resultClass;
}

// A key call: type, view, char, keycode, keysym name, keysym number, state and has_control.
int32_t CallKeyKind(PyObject* function, PyObject* view, int32_t eventType, const char* characterText, uint32_t keycode,
                    const char* keysymName, uint32_t keysym, uint32_t modifiers, bool hasControl, const char* kind) {
    OwnedValues owned;
    const char* text = characterText != nullptr ? characterText : "";
    // Only the first byte is tested: any text that starts outside ASCII is replaced whole, so "é"
    // (bytes C3 A9) reaches the script as "~", while "a" stays "a". Null text has already become
    // the empty string, whose first byte is 0.
    if (static_cast<unsigned char>(text[0]) >= 128) text = "~";
    EventDescription description;
    description.type = owned.Keep(PyLong_FromLong(eventType));
    // None and the two bool objects are borrowed here without Keep, since the description owns
    // nothing and the event takes its own references.
    description.view = view != nullptr ? view : Py_None;
    description.state = owned.Keep(PyLong_FromUnsignedLong(ModifierMaskToEventState(modifiers)));
    description.has_control = hasControl ? Py_True : Py_False;
    description.character = owned.Keep(PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)),
                                                            "replace"));
    description.keycode = owned.Keep(PyLong_FromUnsignedLong(keycode));
    description.keysym = owned.Keep(PyUnicode_FromString(keysymName != nullptr ? keysymName : ""));
    description.keysym_num = owned.Keep(PyLong_FromUnsignedLong(keysym));
    // One test covers all the constructors above. This path never reaches CallWithDescription, so
    // it must run the error check itself.
    if (PyErr_Occurred() != nullptr) {
        CheckBindingCallError(function);
        return kBindResultFailed;
    }
    return CallWithDescription(function, description, kind);
}

// The name of the FepScript whose code defines function, as the scripting module's
// _function_scriptname gives it; empty when it names none or cannot be called. Leaves no error of its
// own pending.
std::u16string FunctionScriptName(PyObject* function) {
    // An empty name is the answer for every failure here, and the caller takes it as "no script to
    // stop".
    std::u16string name;
    if (ScriptingModule == nullptr) return name;
    PyObject* result = PyObject_CallMethod(ScriptingModule, "_function_scriptname", "O", function);
    if (result != nullptr && PyUnicode_Check(result)) {
        const char* text = PyUnicode_AsUTF8(result);
        // The UTF-8 text belongs to result, so it is converted before result is released.
        if (text != nullptr) name = Utf8ToWide(text);
    }
    Py_XDECREF(result);
    // This wipes whatever error is pending, not just one raised here, so a caller that still needs
    // an earlier exception must fetch it first, as CheckBindingCallError does.
    PyErr_Clear();
    return name;
}

}  // namespace

PyObject* MakeScriptEvent(const EventDescription& description) {
    if (TkinterModule == nullptr) {
        PyErr_SetString(PyExc_RuntimeError, "tkinter is not imported");
        return nullptr;
    }
    PyObject* event = PyObject_CallMethod(TkinterModule, "Event", nullptr);
    if (event == nullptr) return nullptr;
    // Both structures start zeroed, so the positions have defined values even if a call fills
    // nothing in.
    XYPoint mouse{};
    GetMouse(&mouse);
    Rect32 frame{};
    GetWindowRect(0, &frame);
    const uint32_t serial = EventSerialCounter++;
    // The chain stops at the first failure, so no further Python call is made with an error
    // pending and no later value is created. The root defaults come from the stored pointer, not
    // from description.x or y: with the frame's left at 100 and the pointer at 40, x_root is 140.
    const bool set =
        (description.serial != nullptr ? SetGiven(event, "serial", description.serial)
                                       : SetNew(event, "serial", PyLong_FromUnsignedLong(serial))) &&
        SetGiven(event, "state", description.state) &&
        (description.time != nullptr ? SetGiven(event, "time", description.time)
                                     : SetNew(event, "time", PyLong_FromUnsignedLong(GetTickCount()))) &&
        SetOrDefault(event, "x", description.x, mouse.x) && SetOrDefault(event, "y", description.y, mouse.y) &&
        SetOrDefault(event, "x_root", description.x_root, frame.left + mouse.x) &&
        SetOrDefault(event, "y_root", description.y_root, frame.top + mouse.y) &&
        SetGiven(event, "type", description.type) && SetGiven(event, "view", description.view) &&
        SetGiven(event, "note", description.note) && SetGiven(event, "pointer_time", description.pointer_time) &&
        SetGiven(event, "pointer_pitch", description.pointer_pitch) && SetGiven(event, "num", description.num) &&
        SetGiven(event, "has_control", description.has_control) && SetGiven(event, "char", description.character) &&
        SetGiven(event, "keycode", description.keycode) && SetGiven(event, "keysym", description.keysym) &&
        SetGiven(event, "keysym_num", description.keysym_num);
    // A partly filled event is never handed out; the error that stopped the chain stays pending
    // for the caller.
    if (!set) {
        Py_DECREF(event);
        return nullptr;
    }
    return event;
}

uint32_t ModifierMaskToEventState(uint32_t mask) {
    // Each bit is mapped separately and other bits are ignored: mask 6 (Shift and Command) gives 1
    // + 8 = 9, and mask 7 gives 25.
    return ((mask & 4) != 0 ? 1u : 0u) + ((mask & 2) != 0 ? 8u : 0u) + ((mask & 1) != 0 ? 16u : 0u);
}

int32_t ReadBindResult(PyObject* result) {
    // The exception behind a null result is left pending on purpose of the callers, which report
    // it afterwards. The reference to result stays theirs to release.
    if (result == nullptr) return kBindResultFailed;
    if (!PyUnicode_Check(result)) return kBindResultOther;
    const char* text = PyUnicode_AsUTF8(result);
    // A string with a lone surrogate has no UTF-8 form. The error is cleared because the function
    // itself returned normally and its script must not be stopped for it.
    if (text == nullptr) {
        PyErr_Clear();
        return kBindResultOther;
    }
    for (const char* passOn : kPassOnTexts) {
        if (std::strcmp(text, passOn) == 0) return kBindResultPassOn;
    }
    return std::strcmp(text, "break") == 0 ? kBindResultBreak : kBindResultOther;
}

int32_t CallPointerBinding(PyObject* function, PyObject* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                           const uint32_t* num, const bool* hasControl, int32_t eventType, float pointerTime,
                           float pointerPitch) {
    OwnedValues owned;
    PyObject* note = owned.Keep(EventNoteObject(fepId, trackIndex, noteIndex));
    // Leaves before an event is made, so no serial number is used up. An index that names no note
    // gives None, not null, and goes on to the call.
    if (PyErr_Occurred() != nullptr || note == nullptr) return kBindResultFailed;
    EventDescription description;
    description.type = owned.Keep(PyLong_FromLong(eventType));
    description.view = view != nullptr ? view : Py_None;
    description.note = note;
    description.pointer_time = owned.Keep(PyFloat_FromDouble(static_cast<double>(pointerTime)));
    description.pointer_pitch = owned.Keep(PointerPitchObject(pointerPitch));
    // Without a button the event gets no num from here at all, rather than a 0; has_control below
    // follows the same rule.
    if (num != nullptr) description.num = owned.Keep(PyLong_FromUnsignedLong(*num));
    if (hasControl != nullptr) description.has_control = *hasControl ? Py_True : Py_False;
    // Catches a failure in any of the values above, including an exception raised inside
    // midi_number, before more Python code runs.
    if (PyErr_Occurred() != nullptr) return kBindResultFailed;
    PyObject* event = MakeScriptEvent(description);
    if (event == nullptr || PyErr_Occurred() != nullptr) {
        Py_XDECREF(event);
        return kBindResultFailed;
    }
    PyObject* result = PyObject_CallOneArg(function, event);
    // The result is sorted while its reference is still held, because the comparison reads text
    // stored inside the string object.
    const int32_t resultClass = ReadBindResult(result);
    Py_XDECREF(result);
    Py_DECREF(event);
    return resultClass;
}

int32_t CallButtonPressBinding(PyObject* function, PyObject* view, uint32_t button, uint32_t fepId,
                               int32_t trackIndex, int32_t noteIndex, bool hasControl, float pointerTime,
                               float pointerPitch) {
    // The addresses of the by-value parameters are enough, as they are read only during this call.
    return CallPointerKind(function, view, fepId, trackIndex, noteIndex, &button, &hasControl, kEventButtonPress,
                           pointerTime, pointerPitch, "ButtonPress");
}

int32_t CallButtonReleaseBinding(PyObject* function, PyObject* view, uint32_t button, uint32_t fepId,
                                 int32_t trackIndex, int32_t noteIndex, bool hasControl, float pointerTime,
                                 float pointerPitch) {
    return CallPointerKind(function, view, fepId, trackIndex, noteIndex, &button, &hasControl, kEventButtonRelease,
                           pointerTime, pointerPitch, "ButtonRelease");
}

int32_t CallMotionBinding(PyObject* function, PyObject* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                          bool hasControl, float pointerTime, float pointerPitch) {
    // Motion passes null for the button but does report has_control.
    return CallPointerKind(function, view, fepId, trackIndex, noteIndex, nullptr, &hasControl, kEventMotion,
                           pointerTime, pointerPitch, "Motion");
}

int32_t CallTimerBinding(PyObject* function, PyObject* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                         float pointerTime, float pointerPitch) {
    // A timer event comes from neither a button nor a modifier, so both are passed as null and
    // stay unset.
    return CallPointerKind(function, view, fepId, trackIndex, noteIndex, nullptr, nullptr, kEventTimer, pointerTime,
                           pointerPitch, "Timer");
}

int32_t CallKeyPressBinding(PyObject* function, PyObject* view, const char* characterText, uint32_t keycode,
                            const char* keysymName, uint32_t keysym, uint32_t modifiers, bool hasControl) {
    return CallKeyKind(function, view, kEventKeyPress, characterText, keycode, keysymName, keysym, modifiers,
                       hasControl, "KeyPress");
}

int32_t CallKeyReleaseBinding(PyObject* function, PyObject* view, const char* characterText, uint32_t keycode,
                              const char* keysymName, uint32_t keysym, uint32_t modifiers, bool hasControl) {
    return CallKeyKind(function, view, kEventKeyRelease, characterText, keycode, keysymName, keysym, modifiers,
                       hasControl, "KeyRelease");
}

int32_t CallControlEndedBinding(PyObject* function, PyObject* view) {
    OwnedValues owned;
    EventDescription description;
    // Only type and view are given; serial, time and the four positions are still filled in by
    // MakeScriptEvent.
    description.type = owned.Keep(PyLong_FromLong(kEventControlEnded));
    description.view = view != nullptr ? view : Py_None;
    return CallWithDescription(function, description, "ControlEnded");
}

int32_t CallUndoBinding(PyObject* function, PyObject* view) {
    OwnedValues owned;
    EventDescription description;
    description.type = owned.Keep(PyLong_FromLong(kEventUndo));
    description.view = view != nullptr ? view : Py_None;
    return CallWithDescription(function, description, "Undo");
}

void CheckBindingCallError(PyObject* function) {
    if (PyErr_Occurred() == nullptr) return;
    PyObject* errorType = nullptr;
    PyObject* errorValue = nullptr;
    PyObject* errorTrace = nullptr;
    // The exception is taken out of the interpreter first, since FunctionScriptName calls Python
    // and ends by clearing the pending error.
    PyErr_Fetch(&errorType, &errorValue, &errorTrace);
    const std::u16string name = FunctionScriptName(function);
    // Restoring gives the three references back to the interpreter, so they must not be released
    // here; the report then finds the original exception.
    PyErr_Restore(errorType, errorValue, errorTrace);
    ReportScriptError(name.c_str(), nullptr);
    QDFepScript* script = name.empty() ? nullptr : FindFepScriptByName(name.c_str());
    // The report has already been made, so a function that belongs to no installed script ends
    // here with nothing stopped.
    if (script == nullptr) return;
    // Saved around the stop so that code further out sees the flag as it was before this failure.
    const uint8_t callFailed = ScriptCallFailed;
    // Set before the stop, so StopFepScript starts with the script already marked as failed.
    script->state = kFepScriptFailed;
    StopFepScript(script, true);
    ScriptCallFailed = callFailed;
}
