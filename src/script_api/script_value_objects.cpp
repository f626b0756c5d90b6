// Value objects of the scripting library held by script objects (see script_value_objects.h). Relies on
// the module object of scripting/host/python_host.h. Main thread, interpreter lock held.
#include "script_api/script_value_objects.h"

#include <string>

#include "script_api/script_error_texts.h"
#include "scripting/host/python_host.h"

namespace {

// New reference to the module attribute, or null with the error.
PyObject* ModuleAttribute(const char* name) {
    if (ScriptingModule == nullptr) {
        SetScriptError(PyExc_RuntimeError, "The quendal module is not available", ScriptSuffix::Report);
        return nullptr;
    }
    // A name the library has not added to the module ends in Python's own AttributeError, which
    // callers pass on.
    return PyObject_GetAttrString(ScriptingModule, name);
}

// NotePitch, Pitch and FormantPitch all share the class Pitch through the default case; they
// differ only in how they are made, bound and read.
const char* ClassName(ScriptValueKind kind) {
    switch (kind) {
    case ScriptValueKind::Volume: return "Volume";
    case ScriptValueKind::Panning: return "Panning";
    default: return "Pitch";
    }
}

const char* KindName(ScriptValueKind kind) {
    switch (kind) {
    case ScriptValueKind::Volume: return "volume";
    case ScriptValueKind::Panning: return "panning";
    default: return "pitch";
    }
}

PyObject* MakeValue(ScriptValueKind kind) {
    // For a panning the class itself is called, with two numbers; the other kinds go through
    // factory functions that take one.
    const char* factory = kind == ScriptValueKind::NotePitch ? "midi_number"
                          : kind == ScriptValueKind::Volume  ? "amplitude"
                          : kind == ScriptValueKind::Panning ? "Panning"
                                                             : "frequency";
    PyObject* callable = ModuleAttribute(factory);
    if (callable == nullptr) return nullptr;
    PyObject* value = kind == ScriptValueKind::Panning ? PyObject_CallFunction(callable, "dd", 0.0, 1.0)
                                                       : PyObject_CallFunction(callable, "d", 0.0);
    Py_DECREF(callable);
    return value;
}

bool Bind(PyObject* value, PyObject* owner, ScriptValueKind kind) {
    if (kind == ScriptValueKind::Volume || kind == ScriptValueKind::Panning) {
        return PyObject_SetAttrString(value, "_owner", owner) == 0;
    }
    // Pitch kinds are bound by a method of the value rather than by setting _owner, and the
    // formant pitch has a method of its own.
    const char* method = kind == ScriptValueKind::FormantPitch ? "_add_formant_owner" : "_add_owner";
    PyObject* result = PyObject_CallMethod(value, method, "O", owner);
    Py_XDECREF(result);
    // Only whether the call succeeded matters. The reference is already released, so the pointer
    // is compared with null and not used.
    return result != nullptr;
}

bool ReadFloat(PyObject* value, const char* name, double* out) {
    PyObject* attribute = PyObject_GetAttrString(value, name);
    if (attribute == nullptr) return false;
    const double number = PyFloat_AsDouble(attribute);
    Py_DECREF(attribute);
    // -1.0 is both PyFloat_AsDouble's error return and a legitimate number, so only a pending
    // exception makes it a failure.
    if (number == -1.0 && PyErr_Occurred() != nullptr) return false;
    *out = number;
    return true;
}

}  // namespace

PyObject* ScriptValueRead(PyObject* owner, PyObject** cache, ScriptValueKind kind) {
    if (*cache != nullptr) {
        Py_INCREF(*cache);
        return *cache;
    }
    PyObject* value = MakeValue(kind);
    if (value == nullptr) return nullptr;
    // The cache is filled only after binding succeeds, so a failed read leaves it empty and the
    // next read tries again.
    if (!Bind(value, owner, kind)) {
        Py_DECREF(value);
        return nullptr;
    }
    *cache = value;
    // The reference from creation now belongs to the cache; the caller needs a second one.
    Py_INCREF(value);
    return value;
}

bool ScriptValueCheck(ScriptValueKind kind, PyObject* value, const char* typeName, const char* attribute,
                      double* first, double* second, const char* kindText) {
    PyObject* valueClass = ModuleAttribute(ClassName(kind));
    if (valueClass == nullptr) return false;
    // value is null when a script deletes the attribute with del. Treating that as "not an
    // instance" gives the TypeError below and keeps null away from PyObject_IsInstance.
    const int instance = value == nullptr ? 0 : PyObject_IsInstance(value, valueClass);
    Py_DECREF(valueClass);
    if (instance < 0) return false;
    if (instance == 0) {
        const std::string text = std::string("A ") + typeName + "'s " + attribute + " must be set to a " +
                                 (kindText != nullptr ? kindText : KindName(kind)) + " object";
        return SetScriptError(PyExc_TypeError, text.c_str(), ScriptSuffix::None);
    }
    switch (kind) {
    case ScriptValueKind::NotePitch: return ReadFloat(value, "midi_number", first);
    case ScriptValueKind::Pitch:
    case ScriptValueKind::FormantPitch: return ReadFloat(value, "frequency", first);
    case ScriptValueKind::Volume: return ReadFloat(value, "amplitude", first);
    // If reading distance fails, *first has already been written, so the outputs count only when
    // the result is true.
    case ScriptValueKind::Panning: return ReadFloat(value, "angle", first) && ReadFloat(value, "distance", second);
    }
    return false;
}

bool ScriptValueRebind(PyObject* owner, PyObject** cache, ScriptValueKind kind, PyObject* value) {
    // Assigning the cached object again must not unbind it from the owner it already has.
    if (value == *cache) return true;
    if (*cache != nullptr && PyObject_SetAttrString(*cache, "_owner", Py_None) < 0) return false;
    if (!Bind(value, owner, kind)) return false;
    Py_INCREF(value);
    // Py_XSETREF takes over the reference added above and stores the new pointer before releasing
    // the old object, so code run by that release finds a valid cache.
    Py_XSETREF(*cache, value);
    return true;
}

bool ScriptValueAssign(PyObject* owner, PyObject** cache, ScriptValueKind kind, PyObject* value,
                       const char* typeName, const char* attribute, double* first, double* second) {
    // The short circuit keeps the cache and both bindings untouched when the class test or a float
    // read fails.
    return ScriptValueCheck(kind, value, typeName, attribute, first, second) &&
           ScriptValueRebind(owner, cache, kind, value);
}

bool ScriptValuesDetach(ScriptValueCache* cache) {
    // Walks the addresses of the fields, so that Py_CLEAR empties the owner's own slots and not
    // copies of the pointers.
    for (PyObject** slot : {&cache->pitch, &cache->formantPitch, &cache->volume, &cache->panning}) {
        if (*slot == nullptr) continue;
        if (PyObject_SetAttrString(*slot, "_owner", Py_None) < 0) return false;
        Py_CLEAR(*slot);
    }
    return true;
}
