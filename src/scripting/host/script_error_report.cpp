// Reporting Python failures (see script_error_report.h): the exception is formatted by Python's own
// traceback module and shown with ShowMessage. Relies on the Python C API. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/script_error_report.h"

#include <string>

#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/host/command_contexts.h"

namespace {

// The exception as Python prints it; its type and value alone when the traceback cannot be formatted.
std::string FormatException(PyObject* type, PyObject* value, PyObject* traceback) {
    std::string text;
    PyObject* module = PyImport_ImportModule("traceback");
    PyObject* lines = module != nullptr ? PyObject_CallMethod(module, "format_exception", "OOO", type,
                                                               value != nullptr ? value : Py_None,
                                                               traceback != nullptr ? traceback : Py_None)
                                        : nullptr;
    Py_XDECREF(module);
    if (lines != nullptr && PyList_Check(lines)) {
        for (Py_ssize_t index = 0; index < PyList_Size(lines); ++index) {
            const char* line = PyUnicode_AsUTF8(PyList_GetItem(lines, index));
            if (line != nullptr) text += line;
        }
    }
    Py_XDECREF(lines);
    if (text.empty()) {
        PyErr_Clear();
        PyObject* shown = PyObject_Str(value != nullptr ? value : type);
        const char* utf8 = shown != nullptr ? PyUnicode_AsUTF8(shown) : nullptr;
        text = utf8 != nullptr ? utf8 : "Python error";
        Py_XDECREF(shown);
    }
    PyErr_Clear();
    return text;
}

}  // namespace

void ReportScriptError(QDFepScript* /*instance*/, const char16_t* extra) {
    if (!Py_IsInitialized() || PyErr_Occurred() == nullptr) return;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::u16string text = extra != nullptr ? std::u16string(extra) + u"\n\n" : u"";
    text += Utf8ToWide(FormatException(type, value, traceback));
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    ScriptCallFailed = 1;
    ShowMessage(0, text.c_str(), 0);
}
