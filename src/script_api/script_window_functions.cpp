// The quendal module's window functions (see script_window_functions.h). Relies on the script windows of
// scripting/events/script_windows.h and on tkinter (scripting/host/python_host.h). Main thread,
// interpreter lock held.
#include "script_api/script_window_functions.h"

#include <cstdlib>

#include "scripting/events/script_windows.h"
#include "scripting/host/python_host.h"

namespace {

// Whether window is a Tk toplevel of tkinter.
// Interim: the scripting side's own Window class comes with its Python library; any tkinter toplevel
// (Tk or Toplevel) stands for a Window.
bool IsScriptWindow(PyObject* window) {
    if (TkinterModule == nullptr) return false;
    bool isWindow = false;
    for (const char* className : {"Toplevel", "Tk"}) {
        PyObject* type = PyObject_GetAttrString(TkinterModule, className);
        if (type != nullptr && PyObject_IsInstance(window, type) == 1) isWindow = true;
        Py_XDECREF(type);
    }
    PyErr_Clear();
    return isWindow;
}

}  // namespace

PyObject* ScriptAddWindow(PyObject* module, PyObject* arguments) {
    PyObject* handle = nullptr;
    const char* sides = nullptr;
    int flag = 0;
    PyObject* window = nullptr;
    if (!PyArg_ParseTuple(arguments, "OspO", &handle, &sides, &flag, &window)) return nullptr;
    if (!PyUnicode_Check(handle)) {
        PyErr_SetString(PyExc_RuntimeError, "_add_window parameter 1 must be a string");
        return nullptr;
    }
    if (!IsScriptWindow(window)) {
        PyErr_SetString(PyExc_RuntimeError, "_add_window parameter 2 must be a Window");
        return nullptr;
    }
    // The handle is only kept to be compared and handed to Tk and X calls, which check it; never a pointer.
    const char* text = PyUnicode_AsUTF8(handle);
    const uint64_t nativeWindow = text != nullptr ? std::strtoull(text, nullptr, 16) : 0;
    PyErr_Clear();
    PyObject* handler = PyObject_GetAttrString(module, "_window_destroyed");
    if (handler != nullptr) {
        PyObject* bound = PyObject_CallMethod(window, "bind", "sOs", "<Destroy>", handler, "+");
        Py_XDECREF(bound);
        Py_DECREF(handler);
    }
    if (PyErr_Occurred() != nullptr) return nullptr;
    AddScriptTkWindow(nativeWindow, sides, flag != 0, window);
    Py_RETURN_NONE;
}

PyObject* ScriptWindowDestroyed(PyObject* /*module*/, PyObject* event) {
    PyObject* widget = PyObject_GetAttrString(event, "widget");
    if (widget == nullptr) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    // <Destroy> also reaches the toplevel for each of its children: only the toplevel's own counts.
    ScriptTkWindowClosed(widget);
    Py_DECREF(widget);
    Py_RETURN_NONE;
}
