// The calls of bound functions: each delivery of an event binding ends in one call of the bound Python
// function with one event object (an instance of tkinter's Event, so scripts handle their own Tk
// widgets' events and the view's with one kind of code), whose result is sorted into one of four
// classes; a function that raises is reported for its script and the script is stopped. Main thread,
// inside a script-context bracket that holds the interpreter lock.
#pragma once

#include <cstdint>

struct _object;

// Result classes of a bound function's call.
constexpr int32_t kBindResultOther = 0;   // anything else, None included
constexpr int32_t kBindResultPassOn = 1;  // "to_quendal", "to_ambrel" or "to_korvo": the application handles it too
constexpr int32_t kBindResultBreak = 2;   // "break"
constexpr int32_t kBindResultFailed = 3;  // raised, or the event object could not be made

// Event types an event object reports.
constexpr int32_t kEventKeyPress = 2;
constexpr int32_t kEventKeyRelease = 3;
constexpr int32_t kEventButtonPress = 4;
constexpr int32_t kEventButtonRelease = 5;
constexpr int32_t kEventMotion = 6;
constexpr int32_t kEventUndo = 253;
constexpr int32_t kEventControlEnded = 254;
constexpr int32_t kEventTimer = 255;

// The class of a bound function's result (null: it raised). Strings compare exactly: "Break" and
// b"break" are class 0.
int32_t ReadBindResult(_object* result);

// The serial number the next event object takes; starts at 1 and advances for every object made, of
// any kind.
extern uint32_t EventSerialCounter;

// What one event object is made from: one optional reference per attribute, in the order the
// attributes are set. Null leaves the attribute unset, except serial (always the next value of
// EventSerialCounter), time (the tick count now) and the four positions (the pointer last stored by the
// main view), which are always set. References are borrowed.
struct EventDescription {
    _object* serial = nullptr;
    _object* state = nullptr;          // int, Tk state bits (ModifierMaskToEventState)
    _object* time = nullptr;           // int, ms
    _object* x = nullptr;              // int, view points from the main view's left
    _object* y = nullptr;              // int, view points from the main view's top
    _object* x_root = nullptr;         // int, screen points: the main window's left plus x
    _object* y_root = nullptr;         // int, screen points: the main window's top plus y
    _object* type = nullptr;           // int, kEvent*
    _object* view = nullptr;           // the View that made the binding
    _object* note = nullptr;           // Note or None
    _object* pointer_time = nullptr;   // float, seconds
    _object* pointer_pitch = nullptr;  // whatever midi_number returned
    _object* num = nullptr;            // int, button 1 or 3
    _object* has_control = nullptr;    // bool
    _object* character = nullptr;      // str, set as the attribute "char"
    _object* keycode = nullptr;        // int, X keycode
    _object* keysym = nullptr;         // str, keysym name
    _object* keysym_num = nullptr;     // int, keysym number
};

// A new tkinter Event with the attributes of description set, serial taking the next value of
// EventSerialCounter. Null when tkinter's Event cannot be called or an attribute cannot be set (an
// error is then pending). Main thread, interpreter lock held.
_object* MakeScriptEvent(const EventDescription& description);

// The Note object of noteIndex in the note list of the Fep's track (trackIndex 0x7fffffff: the track is
// first found from fepId), or None when the index names no note. New reference; null with an error
// pending when the Fep or Note object cannot be made or does not validate. Defined with the script types
// (script_api/event_note_object.cpp).
_object* EventNoteObject(uint32_t fepId, int32_t trackIndex, int32_t noteIndex);

// Tk state bits of a modifier mask: Shift (4) gives 1, Command (2) gives 8, Option (1) gives 16.
uint32_t ModifierMaskToEventState(uint32_t mask);

// Each calls function with the event object of its kind and returns the result class. fepId: the
// current document's Fep; trackIndex 0x7fffffff: the Fep's track; noteIndex: the note under the pointer
// (-1 none); pointerTime in seconds and pointerPitch as a MIDI number, both in the editing view. When
// the call fails without a Python error, a RuntimeError "Could not call <Kind> bind function" is
// raised; every call ends in CheckBindingCallError.
int32_t CallButtonPressBinding(_object* function, _object* view, uint32_t button, uint32_t fepId, int32_t trackIndex,
                               int32_t noteIndex, bool hasControl, float pointerTime, float pointerPitch);
int32_t CallButtonReleaseBinding(_object* function, _object* view, uint32_t button, uint32_t fepId,
                                 int32_t trackIndex, int32_t noteIndex, bool hasControl, float pointerTime,
                                 float pointerPitch);
int32_t CallMotionBinding(_object* function, _object* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                          bool hasControl, float pointerTime, float pointerPitch);
int32_t CallTimerBinding(_object* function, _object* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                         float pointerTime, float pointerPitch);
int32_t CallKeyPressBinding(_object* function, _object* view, const char* characterText, uint32_t keycode,
                            const char* keysymName, uint32_t keysym, uint32_t modifiers, bool hasControl);
int32_t CallKeyReleaseBinding(_object* function, _object* view, const char* characterText, uint32_t keycode,
                              const char* keysymName, uint32_t keysym, uint32_t modifiers, bool hasControl);
int32_t CallControlEndedBinding(_object* function, _object* view);
int32_t CallUndoBinding(_object* function, _object* view);

// The shared call of the four pointer kinds: num (button) and hasControl are set when given (not null).
// Makes no RuntimeError and does not check the error; returns the result class.
int32_t CallPointerBinding(_object* function, _object* view, uint32_t fepId, int32_t trackIndex, int32_t noteIndex,
                           const uint32_t* num, const bool* hasControl, int32_t eventType, float pointerTime,
                           float pointerPitch);

// After a call: when a Python error is pending it is reported (and cleared) for the script whose code
// defines the function (the scripting module's _function_scriptname), and that script is marked failed
// and stopped (ScriptCallFailed is kept as it was). When no script is named the error is reported
// without a name and nothing is stopped.
void CheckBindingCallError(_object* function);
