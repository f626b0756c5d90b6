// The quendal module's functions for the scripts' Tk windows: _add_window, with which a script hands
// one of its toplevels to the application (which then places, docks, hides and restores it), and the
// handler of a toplevel's destruction, which lets the application forget it. Main thread, interpreter
// lock held.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// _add_window(handle, sides, flag, window): handle is the toplevel's X window id as hexadecimal text,
// sides its anchors ("NSEWT"), flag the announcement's flag, window the toplevel. Returns None, or
// null with a RuntimeError for wrong arguments.
PyObject* ScriptAddWindow(PyObject* module, PyObject* arguments);
// _window_destroyed(event): Tk's <Destroy> handler bound by _add_window; when the destroyed widget is
// an announced window, the application forgets it. Returns None.
PyObject* ScriptWindowDestroyed(PyObject* module, PyObject* event);
