// The "quendal" module (see quendal_module.h): registration, the table of its 21 types in their order,
// the module functions the Tk root uses (_report_callback_exception, _ttk_style_init) and the script
// windows' functions (script_window_functions.h). Relies on
// the type files of this folder, scripting/host/python_host.h for the module reference and
// scripting/host/script_error_report.h for exceptions raised in Tk callbacks. Main thread.
#include "script_api/quendal_module.h"

#include "script_api/script_api_internal.h"
#include "script_api/script_object_records.h"
#include "script_api/script_window_functions.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_error_report.h"

namespace {

// The interpreter API version the module is created against.
constexpr int kModuleApiVersion = 1013;

bool isRegistered = false;

struct ModuleType {
    PyTypeObject* type;
    const char* shortName;
};

// The types in the order they are readied and added.
const ModuleType moduleTypes[] = {
    {&QuendalType, "Quendal"},
    {&FepType, "Fep"},
    {&NoteType, "Note"},
    {&IteratorType, "Iterator"},
    {&SliceType, "Slice"},
    {&NoteGroupType, "NoteGroup"},
    {&TimeRangeType, "TimeRange"},
    {&BarType, "Bar"},
    {&IndexedRangeType, "IndexedRange"},
    {&BarRangeType, "BarRange"},
    {&ViewType, "View"},
    {&FeplistType, "Feplist"},
    {&FepGroupType, "FepGroup"},
    {&FepcutGroupType, "FepcutGroup"},
    {&HarmonicType, "Harmonic"},
    {&LayerType, "Layer"},
    {&LayerSliceType, "LayerSlice"},
    {&SliceRangeType, "SliceRange"},
    {&HarmonicGroupType, "HarmonicGroup"},
    {&LayerGroupType, "LayerGroup"},
    {&LayerSliceGroupType, "LayerSliceGroup"},
};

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

// Interim: the ttk styles of the scripts' windows come with the module functions.
PyObject* TtkStyleInit(PyObject* /*module*/, PyObject* /*unused*/) { Py_RETURN_NONE; }

// Interim: the rest of the module functions come with their own work.
PyMethodDef moduleMethods[] = {
    {"_report_callback_exception", ReportCallbackException, METH_VARARGS, nullptr},
    {"_ttk_style_init", TtkStyleInit, METH_NOARGS, nullptr},
    {"_add_window", ScriptAddWindow, METH_VARARGS, nullptr},
    {"_window_destroyed", ScriptWindowDestroyed, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef moduleDefinition = {PyModuleDef_HEAD_INIT, "quendal", nullptr, -1, moduleMethods,
                                nullptr, nullptr, nullptr, nullptr};

}  // namespace

void ScriptModuleRegister() {
    if (isRegistered) return;
    FillQuendalType();
    FillFepNoteBarTypes();
    FillIteratorType();
    FillIndexedRangeTypes();
    FillFepListTypes();
    FillNoteBodyTypes();
    FillBodyGroupTypes();
    PyImport_AppendInittab("quendal", ScriptModuleInit);
    isRegistered = true;
}

PyObject* ScriptModuleInit() {
    for (const ModuleType& entry : moduleTypes) {
        if (PyType_Ready(entry.type) < 0) return nullptr;
    }
    PyObject* module = PyModule_Create2(&moduleDefinition, kModuleApiVersion);
    if (module == nullptr) return nullptr;
    for (const ModuleType& entry : moduleTypes) {
        if (PyModule_AddObjectRef(module, entry.shortName, reinterpret_cast<PyObject*>(entry.type)) < 0) {
            PyErr_Clear();
        }
    }
    return module;
}

void ScriptModuleRelease() { Py_CLEAR(ScriptingModule); }

bool IsScriptingObject(PyObject* object) {
    return object != nullptr && PyObject_TypeCheck(object, &QuendalType);
}
