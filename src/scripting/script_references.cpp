// References the interpreter holds for the document model (see script_references.h). Relies on the
// Python C API. Main thread.
#include <Python.h>

#include "scripting/script_references.h"

bool ScriptInterpreterRunning() { return Py_IsInitialized() != 0; }

void ScriptRetainReference(void* object) {
    if (object == nullptr || !Py_IsInitialized()) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_INCREF(static_cast<PyObject*>(object));
    PyGILState_Release(state);
}

void ScriptReleaseReference(void* object) {
    if (object == nullptr || !Py_IsInitialized()) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(static_cast<PyObject*>(object));
    PyGILState_Release(state);
}
