// The attribute read and write of script objects that let scripts store their own attributes: the
// type's own attributes first, then a dictionary of script-added ones (the singleton's own, or the one
// a note keeps in the document model). Relies on the Python C API. Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// Gives the object's dictionary of script attributes (borrowed), or null with an error (for example
// the validator's when the object no longer stands for anything).
using ScriptAttributeDictionary = PyObject* (*)(PyObject* object);

// The object's attribute name: ordinary lookup, then the dictionary; AttributeError "'<label>' object
// has no attribute '<name>'" when neither has it. New reference, or null with the error.
PyObject* ScriptGetAttr(PyObject* object, PyObject* name, ScriptAttributeDictionary dictionary, const char* label);

// Assigns (value) or deletes (value null) the attribute: ordinary assignment first; a type attribute
// that refuses keeps its error ("A <label>'s <name> cannot be deleted" for deletion); any other name is
// stored in or removed from the dictionary. 0, or -1 with the error.
int ScriptSetAttr(PyObject* object, PyObject* name, PyObject* value, ScriptAttributeDictionary dictionary,
                  const char* label);
