// The filling of the module's static type records and the slot pieces every script type shares: the
// refusal of a second initialisation, the visit and clearing of cached value objects (the only
// references the collector sees) and the truth value of an object that validates. Relies on the Python
// C API. Main thread; the records are filled before the interpreter starts.
#pragma once

#include "script_api/script_object_records.h"

// What a type record is filled with; null or 0 leaves the interpreter's default.
struct ScriptTypeSpec {
    const char* name;            // "quendal." and the short name
    size_t size;                 // the record's size
    Py_ssize_t weakListOffset;   // offset of the weak-reference list; 0 for types without one
    bool collected;              // takes part in cyclic garbage collection
    newfunc create;
    initproc init;
    destructor release;
    traverseproc traverse;
    inquiry clear;
    inquiry truth;               // truth value
    richcmpfunc compare;         // equality
    getattrofunc getAttribute;
    setattrofunc setAttribute;
    lenfunc length;              // len()
    getiterfunc iterate;         // iter()
    PyTypeObject* base;          // null: object
};

// Fills the (zeroed) type record: reference count 1, the name, the default flags (with GC when
// collected; never subclassable by scripts), the size and the slots.
void FillScriptType(PyTypeObject* type, const ScriptTypeSpec& spec);

// TypeError "Calling __init__() manually on a <shortName> is not supported". Returns -1.
int RefuseSecondInit(const char* shortName);

// Visits, or drops, the cached value objects.
int VisitValueCache(ScriptValueCache* cache, visitproc visit, void* arg);
void ClearValueCache(ScriptValueCache* cache);
