// quendal.Quendal and the Fep registry (see quendal_singleton.h). Relies on the host's singleton
// reference, script_api/script_attributes.h and script_api/script_registry.h. Main thread, interpreter
// lock held.
#include "script_api/quendal_singleton.h"

#include "script_api/application_object.h"
#include "script_api/application_script_services.h"
#include "script_api/script_attributes.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "scripting/host/python_host.h"

// Gives the application object its storage and leads native code from a Fep id back to the script
// object that stands for it. Creation leaves the three pointers null, initialisation adds the
// attribute dictionary and the registry map, and release drops them. The exported lookups go
// through Singleton(), which reads the host's global on each call, so they find nothing until the
// host has set it. Attribute reads try the object and then the module's dictionary, while writes
// are given the object's dictionary alone.
PyTypeObject QuendalType{};

namespace {

QuendalObject* Singleton() {
    if (ScriptingObject == nullptr || !PyObject_TypeCheck(ScriptingObject, &QuendalType)) return nullptr;
    return reinterpret_cast<QuendalObject*>(ScriptingObject);
}

PyObject* CreateQuendal(PyTypeObject* type, PyObject* /*arguments*/, PyObject* /*keywords*/) {
    auto* self = reinterpret_cast<QuendalObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("Quendal");
        return nullptr;
    }
    // Null pointers mark an object that is not initialised yet: InitQuendal refuses to run once
    // the registry or the dictionary is set, and ReleaseQuendal copes with an object whose
    // initialisation failed.
    self->feplist = nullptr;
    self->fepRegistry = nullptr;
    self->attributes = nullptr;
    return reinterpret_cast<PyObject*>(self);
}

int InitQuendal(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<QuendalObject*>(object);
    if (self->fepRegistry != nullptr || self->attributes != nullptr) {
        SetScriptError(PyExc_TypeError, "Calling __init__() manually on Quendal is not supported", ScriptSuffix::None);
        return -1;
    }
    static const char* names[] = {nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, ":Quendal", const_cast<char**>(names))) return -1;
    // The dictionary comes before the map, so a failed allocation leaves both pointers null and
    // the object still counts as uninitialised.
    self->attributes = PyDict_New();
    if (self->attributes == nullptr) return -1;
    self->fepRegistry = new std::map<uint32_t, PyObject*>();
    return 0;
}

void ReleaseQuendal(PyObject* object) {
    auto* self = reinterpret_cast<QuendalObject*>(object);
    if (self->fepRegistry != nullptr) {
        // The map owns one reference to each weak reference object, not to the Feps, so this ends
        // no Fep's life.
        for (auto& entry : *self->fepRegistry) Py_XDECREF(entry.second);
        delete self->fepRegistry;
        self->fepRegistry = nullptr;
    }
    Py_CLEAR(self->attributes);
    Py_CLEAR(self->feplist);
    Py_TYPE(object)->tp_free(object);
}

PyObject* QuendalDictionary(PyObject* object) {
    PyObject* attributes = reinterpret_cast<QuendalObject*>(object)->attributes;
    // The result is borrowed. Null comes with a RuntimeError, which GetQuendalAttribute hands on
    // without trying the module, since it goes on only after an AttributeError.
    if (attributes == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Quendal not initialised", ScriptSuffix::Report);
    }
    return attributes;
}

// A FepScript's module has its name "quendal" bound to this object (the runner's binding), while the
// scripting reference has scripts write quendal.MIDI, quendal.midi_number(60) or quendal.Note: a name
// the object does not hold is looked up on the module, so both spellings work. The object's own
// attributes and methods come first; a name neither holds raises the object's AttributeError.
PyObject* GetQuendalAttribute(PyObject* object, PyObject* name) {
    PyObject* found = ScriptGetAttr(object, name, QuendalDictionary, "quendal");
    if (found != nullptr || ScriptingModule == nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) return found;
    PyObject* keptType = nullptr;
    PyObject* keptValue = nullptr;
    PyObject* keptTraceback = nullptr;
    // Fetching also clears the pending AttributeError. Otherwise the PyErr_Occurred test below
    // could not tell a failed dictionary lookup from a name that is simply absent.
    PyErr_Fetch(&keptType, &keptValue, &keptTraceback);
    PyObject* moduleAttributes = PyModule_GetDict(ScriptingModule);
    PyObject* onModule = moduleAttributes != nullptr ? PyDict_GetItemWithError(moduleAttributes, name) : nullptr;
    if (onModule != nullptr) {
        Py_XDECREF(keptType);
        Py_XDECREF(keptValue);
        Py_XDECREF(keptTraceback);
        // PyDict_GetItemWithError lends its result, while an attribute getter must return a new
        // reference. For quendal.Note this is the type that ScriptModuleInit added under "Note".
        Py_INCREF(onModule);
        return onModule;
    }
    // The lookup itself raised, so its error replaces the kept AttributeError, whose three
    // references are dropped here.
    if (PyErr_Occurred() != nullptr) {
        Py_XDECREF(keptType);
        Py_XDECREF(keptValue);
        Py_XDECREF(keptTraceback);
        return nullptr;
    }
    PyErr_Restore(keptType, keptValue, keptTraceback);
    return nullptr;
}

int SetQuendalAttribute(PyObject* object, PyObject* name, PyObject* value) {
    return ScriptSetAttr(object, name, value, QuendalDictionary, "quendal");
}

}  // namespace

QuendalObject* ScriptApplicationObject() { return Singleton(); }

PyObject* ScriptFindFepObject(uint32_t fepId) {
    QuendalObject* singleton = Singleton();
    if (singleton == nullptr || singleton->fepRegistry == nullptr) return nullptr;
    auto found = singleton->fepRegistry->find(fepId);
    if (found == singleton->fepRegistry->end()) return nullptr;
    // A dead Fep gives null here, hence the null-tolerant increment. The stale entry stays in the
    // map until ScriptRegisterFepObject replaces it under the same id.
    PyObject* fep = ScriptWeakTarget(found->second);
    Py_XINCREF(fep);
    return fep;
}

PyObject* ScriptFepObject(uint32_t fepId, int32_t track, double duration) {
    PyObject* fep = ScriptFindFepObject(fepId);
    if (fep != nullptr) return fep;
    // The format letters must match the C types passed: unsigned id, signed track, double
    // duration. The new object is not filed in the registry at this point.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&FepType), "Iid", fepId, track, duration);
}

bool ScriptRegisterFepObject(uint32_t fepId, PyObject* fep) {
    QuendalObject* singleton = Singleton();
    if (singleton == nullptr || singleton->fepRegistry == nullptr) return true;
    // Made before the map is touched, so a failure leaves the earlier entry for this id as it was.
    PyObject* reference = PyWeakref_NewRef(fep, nullptr);
    if (reference == nullptr) return false;
    // Indexing inserts a null entry for an id seen for the first time, which is why the old value
    // is released with the null-tolerant macro.
    PyObject*& entry = (*singleton->fepRegistry)[fepId];
    Py_XDECREF(entry);
    entry = reference;
    return true;
}

void FillQuendalType() {
    ScriptTypeSpec spec{};
    spec.name = "quendal.Quendal";
    spec.size = sizeof(QuendalObject);
    spec.create = CreateQuendal;
    spec.init = InitQuendal;
    spec.release = ReleaseQuendal;
    spec.getAttribute = GetQuendalAttribute;
    spec.setAttribute = SetQuendalAttribute;
    FillScriptType(&QuendalType, spec);
    // Both tables must be in place before PyType_Ready runs, because that call builds the type's
    // dictionary from them.
    QuendalType.tp_methods = QuendalMethods;
    QuendalType.tp_getset = QuendalAttributes;
}
