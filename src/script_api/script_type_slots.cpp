// Filling the static type records and the slot pieces shared by the script types (see
// script_type_slots.h). The number and sequence method tables live here for the process. Main thread.
#include "script_api/script_type_slots.h"

#include <array>
#include <string>

#include "script_api/script_error_texts.h"

namespace {

// One number table (truth value) and one sequence table (length) per type that needs it.
std::array<PyNumberMethods, 21> numberTables{};
std::array<PySequenceMethods, 21> sequenceTables{};
size_t numberTablesUsed = 0;
size_t sequenceTablesUsed = 0;

}  // namespace

void FillScriptType(PyTypeObject* type, const ScriptTypeSpec& spec) {
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(type), 1);
    type->tp_name = spec.name;
    type->tp_basicsize = static_cast<Py_ssize_t>(spec.size);
    type->tp_flags = Py_TPFLAGS_DEFAULT | (spec.collected ? Py_TPFLAGS_HAVE_GC : 0);
    type->tp_weaklistoffset = spec.weakListOffset;
    type->tp_new = spec.create;
    type->tp_init = spec.init;
    type->tp_dealloc = spec.release;
    type->tp_traverse = spec.traverse;
    type->tp_clear = spec.clear;
    type->tp_richcompare = spec.compare;
    type->tp_getattro = spec.getAttribute;
    type->tp_setattro = spec.setAttribute;
    type->tp_iter = spec.iterate;
    type->tp_base = spec.base;
    type->tp_alloc = PyType_GenericAlloc;
    type->tp_free = spec.collected ? PyObject_GC_Del : PyObject_Del;
    if (spec.truth != nullptr && numberTablesUsed < numberTables.size()) {
        PyNumberMethods* table = &numberTables[numberTablesUsed++];
        table->nb_bool = spec.truth;
        type->tp_as_number = table;
    }
    if (spec.length != nullptr && sequenceTablesUsed < sequenceTables.size()) {
        PySequenceMethods* table = &sequenceTables[sequenceTablesUsed++];
        table->sq_length = spec.length;
        type->tp_as_sequence = table;
    }
}

int RefuseSecondInit(const char* shortName) {
    const std::string text = std::string("Calling __init__() manually on a ") + shortName + " is not supported";
    SetScriptError(PyExc_TypeError, text.c_str(), ScriptSuffix::None);
    return -1;
}

int VisitValueCache(ScriptValueCache* cache, visitproc visit, void* arg) {
    Py_VISIT(cache->pitch);
    Py_VISIT(cache->formantPitch);
    Py_VISIT(cache->volume);
    Py_VISIT(cache->panning);
    return 0;
}

void ClearValueCache(ScriptValueCache* cache) {
    Py_CLEAR(cache->pitch);
    Py_CLEAR(cache->formantPitch);
    Py_CLEAR(cache->volume);
    Py_CLEAR(cache->panning);
}
