// The Tk calls on the scripts' windows (see tk_window_calls.h). Relies on the geometry conversions of
// tk_window_geometry.h, the full-screen flag of app/shell/main_window_controller.h, the interpreter lock
// of python_host.h and the window record of scripting/events/script_windows.h. Main thread. Python errors of these calls are cleared: a window
// that cannot be moved stays where it is.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/tk_window_calls.h"

#include <cstdio>
#include <string>

#include "gui/toolkit/main_window_state.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/python_host.h"
#include "scripting/host/tk_window_geometry.h"

namespace {

// Built anew for each conversion, because docking and full screen can change between two calls and
// both shift the numbers.
TkWindowPlacement PlacementOf(const QDFepScript_Window* record) {
    return {(record->flags & kScriptWindowDocked) != 0, MainWindowFullScreen != 0};
}

// Calls method of window with an optional string argument; the result is dropped, errors cleared.
void CallWindowMethod(PyObject* window, const char* method, const char* argument) {
    // Tested before the lock is taken, so no Python call is made for a missing window or while
    // tkinter is not loaded.
    if (window == nullptr || TkinterModule == nullptr) return;
    const int32_t gil = ScriptGILEnsure();
    // The call without an argument needs its own form: a null string under "s" would reach the
    // method as None, an argument Tk was not meant to get.
    PyObject* result = argument != nullptr ? PyObject_CallMethod(window, method, "s", argument)
                                           : PyObject_CallMethod(window, method, nullptr);
    // A pending exception would otherwise surface in whatever Python code runs next on this
    // thread.
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    ScriptGILRelease(gil);
}

}  // namespace

// Asks Tk for its geometry text, takes the four numbers out of it and converts them to a frame.
// *frame is written only at the end and only when all four were read.
bool TkWindowGetFrame(const QDFepScript_Window* record, Rect32* frame) {
    if (record->window == nullptr || TkinterModule == nullptr) return false;
    const int32_t gil = ScriptGILEnsure();
    PyObject* geometry = PyObject_CallMethod(record->window, "geometry", nullptr);
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    bool read = false;
    if (geometry != nullptr && PyUnicode_Check(geometry)) {
        const char* text = PyUnicode_AsUTF8(geometry);
        // All four numbers must be found, so a partial match counts as unread. Tk writes a
        // negative offset as "+-8", which "+%d" reads as -8. text points into the geometry object,
        // which is therefore released only further down.
        read = text != nullptr && std::sscanf(text, "%dx%d+%d+%d", &width, &height, &left, &top) == 4;
    }
    // A toplevel that was never mapped reports 1 x 1 until X gives it its size: its requested size is the
    // size it will have.
    if (read && width <= 1 && height <= 1) {
        PyObject* requestedWidth = PyObject_CallMethod(record->window, "winfo_reqwidth", nullptr);
        PyObject* requestedHeight = PyObject_CallMethod(record->window, "winfo_reqheight", nullptr);
        // Width and height are replaced together or not at all, so a reported size is never mixed
        // with a requested one.
        if (requestedWidth != nullptr && requestedHeight != nullptr) {
            width = static_cast<int32_t>(PyLong_AsLong(requestedWidth));
            height = static_cast<int32_t>(PyLong_AsLong(requestedHeight));
        }
        Py_XDECREF(requestedWidth);
        Py_XDECREF(requestedHeight);
    }
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    Py_XDECREF(geometry);
    ScriptGILRelease(gil);
    // The conversion works on plain integers, so it can run after the lock has been given back.
    if (read) *frame = TkGeometryToFrame(width, height, left, top, PlacementOf(record));
    return read;
}

void TkWindowSetFrame(const QDFepScript_Window* record, const Rect32& frame) {
    // The temporary string behind c_str() lives until the whole call has returned, so the pointer
    // stays valid while Python reads it.
    CallWindowMethod(record->window, "geometry", FrameToTkGeometry(frame, PlacementOf(record)).c_str());
}

void TkWindowMove(const QDFepScript_Window* record, int32_t left, int32_t top) {
    // The text holds a position without a size, so Tk moves the window and leaves its width and
    // height as they are.
    CallWindowMethod(record->window, "geometry", MoveToTkGeometry(left, top, PlacementOf(record)).c_str());
}

void TkWindowLift(PyObject* window) { CallWindowMethod(window, "lift", nullptr); }

void TkWindowSetTopmost(PyObject* window, bool on) {
    if (window == nullptr || TkinterModule == nullptr) return;
    const int32_t gil = ScriptGILEnsure();
    // Called directly because CallWindowMethod passes at most one string, while this option needs
    // its name and an integer value.
    PyObject* result = PyObject_CallMethod(window, "attributes", "si", "-topmost", on ? 1 : 0);
    if (result == nullptr) PyErr_Clear();
    Py_XDECREF(result);
    ScriptGILRelease(gil);
}

// Sets the largest and the smallest size to the same values, which leaves the user nothing to
// resize. The window should have its real size by then, since whatever Tk reports at this moment
// is what gets fixed.
void TkWindowFixSize(PyObject* window) {
    if (window == nullptr || TkinterModule == nullptr) return;
    const int32_t gil = ScriptGILEnsure();
    PyObject* width = PyObject_CallMethod(window, "winfo_width", nullptr);
    PyObject* height = PyObject_CallMethod(window, "winfo_height", nullptr);
    if (width != nullptr && height != nullptr) {
        for (const char* method : {"maxsize", "minsize"}) {
            PyObject* result = PyObject_CallMethod(window, method, "OO", width, height);
            // The result may be null after a failed call, which Py_XDECREF accepts; the error is
            // cleared once, after the loop.
            Py_XDECREF(result);
        }
    }
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    Py_XDECREF(width);
    Py_XDECREF(height);
    ScriptGILRelease(gil);
}

void TkWindowShowNative(const QDFepScript_Window* record, bool show) {
    CallWindowMethod(record->window, show ? "deiconify" : "withdraw", nullptr);
}

void TkWindowOrderBack(const QDFepScript_Window* record) { CallWindowMethod(record->window, "lower", nullptr); }

bool TkWindowIsVisible(const QDFepScript_Window* record) {
    if (record->window == nullptr || TkinterModule == nullptr) return false;
    const int32_t gil = ScriptGILEnsure();
    PyObject* mapped = PyObject_CallMethod(record->window, "winfo_ismapped", nullptr);
    // PyObject_IsTrue answers -1 on an error, so the comparison with 1 keeps a failure from
    // counting as visible. Mapped does not mean uncovered: a window behind others still answers
    // true.
    const bool visible = mapped != nullptr && PyObject_IsTrue(mapped) == 1;
    if (PyErr_Occurred() != nullptr) PyErr_Clear();
    Py_XDECREF(mapped);
    ScriptGILRelease(gil);
    return visible;
}
