// The "quendal" module (see quendal_module.h): registration, the table of its 21 types in their order
// and its functions (script_api/module_functions.h). Relies on the type files of this folder and
// scripting/host/python_host.h for the module reference. Main thread.
#include "script_api/quendal_module.h"

#include "script_api/fep_object_registries.h"
#include "script_api/module_functions.h"
#include "script_api/note_layer_lock_answer.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_object_records.h"
#include "scripting/host/python_host.h"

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

PyModuleDef moduleDefinition = {PyModuleDef_HEAD_INIT, "quendal", nullptr, -1, ScriptModuleFunctions,
                                nullptr, nullptr, nullptr, nullptr};

}  // namespace

void ScriptModuleRegister() {
    if (isRegistered) return;
    FillQuendalType();
    FillFepNoteBarTypes();
    FillSliceType();
    FillIteratorType();
    FillIndexedRangeTypes();
    FillFepListTypes();
    FillHarmonicType();
    FillLayerType();
    FillLayerSliceType();
    FillBodyGroupTypes();
    FillViewType();
    ScriptInstallIndexNotices();
    ScriptInstallLayerLockAnswer();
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
