// The "quendal" module (see quendal_module.h): the Quendal type and the module functions the Tk root
// uses (_report_callback_exception, _ttk_style_init). Relies on the Python C API and
// scripting/host/script_error_report.h for exceptions raised in Tk callbacks. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "script_api/quendal_module.h"

#include "scripting/host/script_error_report.h"

namespace {

// Interim: the type has no attributes or methods yet; the scripting API fills it.
PyType_Slot quendalSlots[] = {{0, nullptr}};
PyType_Spec quendalSpec = {"quendal.Quendal", sizeof(PyObject), 0, Py_TPFLAGS_DEFAULT, quendalSlots};
// The type, made with the module; the module holds its own reference.
PyObject* quendalType = nullptr;
bool isRegistered = false;

// Tk's report_callback_exception(exc, val, tb): the exception of a Tk callback is reported.
PyObject* ReportCallbackException(PyObject* /*module*/, PyObject* arguments) {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    if (!PyArg_ParseTuple(arguments, "OOO", &type, &value, &traceback)) return nullptr;
    Py_INCREF(type);
    Py_INCREF(value);
    Py_INCREF(traceback);
    PyErr_Restore(type, value, traceback);
    ReportScriptError(nullptr, nullptr);
    Py_RETURN_NONE;
}

// Interim: the ttk styles of the scripts' windows come with the scripting API.
PyObject* TtkStyleInit(PyObject* /*module*/, PyObject* /*unused*/) { Py_RETURN_NONE; }

PyMethodDef moduleMethods[] = {
    {"_report_callback_exception", ReportCallbackException, METH_VARARGS, nullptr},
    {"_ttk_style_init", TtkStyleInit, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef moduleDefinition = {PyModuleDef_HEAD_INIT, "quendal", nullptr, -1, moduleMethods,
                                nullptr, nullptr, nullptr, nullptr};

PyObject* CreateModule() {
    PyObject* module = PyModule_Create(&moduleDefinition);
    if (module == nullptr) return nullptr;
    PyObject* type = PyType_FromSpec(&quendalSpec);
    if (type == nullptr || PyModule_AddObjectRef(module, "Quendal", type) < 0) {
        Py_XDECREF(type);
        Py_DECREF(module);
        return nullptr;
    }
    quendalType = type;
    return module;
}

}  // namespace

void ScriptingModuleRegister() {
    if (isRegistered) return;
    PyImport_AppendInittab("quendal", CreateModule);
    isRegistered = true;
}

void ScriptingModuleRelease() { Py_CLEAR(quendalType); }

bool IsScriptingObject(PyObject* object) {
    return object != nullptr && quendalType != nullptr &&
           PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject*>(quendalType));
}
