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

// Each calls function with the event object of its kind and returns the result class. fepId: the
// current document's Fep; trackIndex 0x7fffffff: the Fep's track; noteIndex: the note under the pointer
// (-1 none); pointerTime in seconds and pointerPitch as a MIDI number, both in the editing view.
// Interim: the event object is a bare tkinter Event holding only view and type; the pointer, note,
// button, key and control values are not set yet.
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

// After a call: when a Python error is pending it is reported for the script the function belongs to,
// and that script is marked failed and stopped (ScriptCallFailed is kept as it was).
// Interim: the script is the one whose bindings hold the function (the scripting side does not name a
// function's script yet); with none the error is reported without a name.
void CheckBindingCallError(_object* function);
