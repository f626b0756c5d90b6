// The Tcl interpreter of the Tk root and the one way commands reach it (see tk_interpreter.h). While the
// embedded interpreter owns the Tk root, a call made holding the interpreter lock goes through tkinter's
// own call, which hands the lock over the way Python callbacks fired by a nested event loop expect; a
// call from inside Tcl and a bare Tcl interpreter are called directly. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/tk_interpreter.h"

#include <tcl.h>

#include "scripting/host/python_host.h"

Tcl_Interp* TkInterpreter = nullptr;

namespace {

// Runs one command of words through the Tk root's tkinter application (root.tk.call). Returns whether
// it succeeded; *result gets the answer as text.
// The answer is read as Tcl's own text of the result, as the plain road below reads it: tkinter turns
// a list result into a tuple of objects (tk_getOpenFile -multiple answers a list of path objects), whose
// Python text is no Tcl list.
bool EvaluateThroughTkinter(Tcl_Interp* interp, const std::vector<std::string>& words, std::string* result) {
    const PyGILState_STATE state = PyGILState_Ensure();
    bool succeeded = false;
    PyObject* application = PyObject_GetAttrString(TkRoot, "tk");
    PyObject* arguments = PyTuple_New(static_cast<Py_ssize_t>(words.size()));
    for (size_t index = 0; arguments != nullptr && index < words.size(); ++index) {
        PyTuple_SET_ITEM(arguments, static_cast<Py_ssize_t>(index),
                         PyUnicode_DecodeUTF8(words[index].data(), static_cast<Py_ssize_t>(words[index].size()),
                                              "replace"));
    }
    PyObject* call = application != nullptr ? PyObject_GetAttrString(application, "call") : nullptr;
    PyObject* answer = call != nullptr && arguments != nullptr ? PyObject_CallObject(call, arguments) : nullptr;
    if (answer != nullptr) {
        if (result != nullptr) *result = Tcl_GetStringResult(interp);
        succeeded = true;
    }
    PyErr_Clear();
    Py_XDECREF(answer);
    Py_XDECREF(call);
    Py_XDECREF(arguments);
    Py_XDECREF(application);
    PyGILState_Release(state);
    return succeeded;
}

// Runs one command of words (each a separate Tcl object). Returns whether it succeeded; *result gets
// the interpreter's result either way.
// Without the interpreter lock on this (the Tk) thread, the call comes from inside a Tcl call that
// tkinter made and that gave the lock up (a dialog's wait, an update, the run loop): tkinter keeps the
// thread's Python state aside for that call's Python callbacks, and a second tkinter call would end by
// clearing it, so the next Python callback of the outer call (a script's timer, say) would stop the
// program. Called directly, Tcl leaves it in place.
bool Evaluate(Tcl_Interp* interp, const std::vector<std::string>& words, std::string* result) {
    if (TkRoot != nullptr && PyGILState_Check() != 0) return EvaluateThroughTkinter(interp, words, result);
    std::vector<Tcl_Obj*> objects;
    objects.reserve(words.size());
    for (const std::string& word : words) {
        Tcl_Obj* object = Tcl_NewStringObj(word.data(), static_cast<int>(word.size()));
        Tcl_IncrRefCount(object);
        objects.push_back(object);
    }
    const int code = Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
    if (result != nullptr) *result = Tcl_GetStringResult(interp);
    return code == TCL_OK;
}

}  // namespace

bool TkEvaluate(const std::vector<std::string>& words, std::string* result) {
    if (TkInterpreter == nullptr) return false;
    return Evaluate(TkInterpreter, words, result);
}
