// Running Python statements and reading expressions in the embedded interpreter's __main__ namespace,
// for the tests that drive scripts and their Tk windows under the real library. The caller holds the
// interpreter lock (the tests run on the thread that started Python).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

inline PyObject* MainDict() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

// Runs statements in __main__; the error's text, or "" when none was raised.
inline std::string RunPython(const std::string& code) {
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, MainDict(), MainDict());
    if (result != nullptr) {
        Py_DECREF(result);
        return "";
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* text = value != nullptr ? PyObject_Str(value) : nullptr;
    const std::string answer = text != nullptr ? PyUnicode_AsUTF8(text) : "<no text>";
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    return answer;
}

// str() of an expression evaluated in __main__, or "<error: ...>" with the error's text.
inline std::string Text(const std::string& expression) {
    const std::string failed = RunPython("text_ = str(" + expression + ")");
    if (!failed.empty()) return "<error: " + failed + ">";
    PyObject* text = PyDict_GetItemString(MainDict(), "text_");
    return text != nullptr ? PyUnicode_AsUTF8(text) : "<error>";
}
