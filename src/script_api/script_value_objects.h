// The pitch, volume and panning values of script objects: objects of the scripting side's Python
// library, reached only through attributes of the "quendal" module object (Pitch, Volume, Panning,
// midi_number, frequency, amplitude), which the library adds when the host runs its initialise(). An
// owner caches one value object per attribute: the first read creates and binds it to the owner, an
// assignment checks the class, reads the float and rebinds. Relies on scripting/host/python_host.h for
// the module object. Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// Which value an attribute holds, and so how it is made, bound and read.
enum class ScriptValueKind {
    NotePitch,     // midi_number(0.0), bound by _add_owner, read as midi_number
    Pitch,         // frequency(0.0), bound by _add_owner, read as frequency
    FormantPitch,  // frequency(0.0), bound by _add_formant_owner, read as frequency
    Volume,        // amplitude(0.0), bound by setting _owner, read as amplitude
    Panning,       // Panning(0.0, 1.0), bound by setting _owner, read as angle and distance
};

// The owner's value object in *cache (a strong reference slot of the owner): made and bound on the
// first read, cached after. New reference, or null with the library's error (the cache unchanged).
PyObject* ScriptValueRead(PyObject* owner, PyObject** cache, ScriptValueKind kind);

// An assignment of value to the owner's attribute: TypeError "A <typeName>'s <attribute> must be set to
// a <pitch|volume|panning> object" unless value is an instance of the library's class; otherwise reads
// the float(s) into *first (midi_number, frequency, amplitude or angle) and *second (distance for a
// panning, else untouched) and, when value is not the cached object, unbinds the cached one (its
// _owner set to None), caches value and binds it. True, or false with the error (nothing rebound).
bool ScriptValueAssign(PyObject* owner, PyObject** cache, ScriptValueKind kind, PyObject* value,
                       const char* typeName, const char* attribute, double* first, double* second);

// The two halves of ScriptValueAssign, for owners that change the model between them: the class test
// and the float reads (kindText, when given, names the class in the TypeError in place of the kind's
// word), and the rebinding of the cache to value (the cached object's _owner set to None).
bool ScriptValueCheck(ScriptValueKind kind, PyObject* value, const char* typeName, const char* attribute,
                      double* first, double* second, const char* kindText = nullptr);
bool ScriptValueRebind(PyObject* owner, PyObject** cache, ScriptValueKind kind, PyObject* value);

// Detaches an owner's cached value objects when the owner is deleted: pitch, formant pitch, volume and
// panning in that order, each has its _owner set to None and leaves the cache. False with the error of
// the first failing assignment (the objects after it stay cached).
bool ScriptValuesDetach(ScriptValueCache* cache);
