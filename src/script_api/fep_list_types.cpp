// The record slots of quendal.Feplist, quendal.FepGroup and quendal.FepcutGroup: creation,
// initialisation, release and the collector slots of their cached objects. Relies on the validators
// and registries. Main thread, interpreter lock held.
#include "script_api/fep_object_registries.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"

// Creates, initialises and releases the three kinds of script object and looks after the
// references they own. Each init parses and checks its arguments before it stores anything, then
// takes strong references that the release function drops again. Memory from tp_alloc is zeroed,
// and the init functions rely on that: a field still null or zero means the object has not been
// initialised, and a second init is refused. FillFepListTypes puts these functions into the type
// records, with collector slots for Feplist and FepGroup but not for FepcutGroup.
PyTypeObject FeplistType{};
PyTypeObject FepGroupType{};
PyTypeObject FepcutGroupType{};

namespace {

// Returns null with the allocation error set, and the create functions pass that null straight on
// to the interpreter.
template <typename Record>
Record* Allocate(PyTypeObject* type, const char* shortName) {
    auto* self = reinterpret_cast<Record*>(type->tp_alloc(type, 0));
    if (self == nullptr) SetAllocationError(shortName);
    return self;
}

// ---- quendal.Feplist

PyObject* CreateFeplist(PyTypeObject* type, PyObject*, PyObject*) {
    return reinterpret_cast<PyObject*>(Allocate<FeplistObject>(type, "Feplist"));
}

int InitFeplist(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<FeplistObject*>(object);
    // An empty string still counts as a path, since the test is on the object and not on its text.
    // Without the refusal a second init would overwrite the held reference and leak it.
    if (self->path != nullptr) return RefuseSecondInit("Feplist");
    PyObject* path = nullptr;
    static const char* names[] = {"", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "U", const_cast<char**>(names), &path)) return -1;
    Py_INCREF(path);
    self->path = path;
    return 0;
}

int TraverseFeplist(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<FeplistObject*>(object)->cached);
    return 0;
}

int ClearFeplist(PyObject* object) {
    // Only the cached object is dropped here; path stays until release, so a cleared Feplist still
    // refuses a second init.
    Py_CLEAR(reinterpret_cast<FeplistObject*>(object)->cached);
    return 0;
}

void ReleaseFeplist(PyObject* object) {
    // The collector must stop seeing the object before its fields go, as dropping a reference can
    // run other code and start a collection.
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<FeplistObject*>(object);
    Py_CLEAR(self->cached);
    Py_CLEAR(self->path);
    Py_TYPE(object)->tp_free(object);
}

// ---- quendal.FepGroup

PyObject* CreateFepGroup(PyTypeObject* type, PyObject*, PyObject*) {
    return reinterpret_cast<PyObject*>(Allocate<FepGroupObject>(type, "FepGroup"));
}

int InitFepGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<FepGroupObject*>(object);
    if (self->feplist != nullptr) return RefuseSecondInit("FepGroup");
    PyObject* feplist = nullptr;
    PyObject* filter = nullptr;
    static const char* names[] = {"", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!|O", const_cast<char**>(names), &FeplistType, &feplist,
                                     &filter)) {
        return -1;
    }
    Py_INCREF(feplist);
    self->feplist = reinterpret_cast<FeplistObject*>(feplist);
    // The filter is optional and kept as given, without a look at its type or value; left out, it
    // stays null, while an explicit None is stored as an object.
    Py_XINCREF(filter);
    self->filter = filter;
    self->iterators = new ScriptDependents();
    return 0;
}

int TraverseFepGroup(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<FepGroupObject*>(object)->filter);
    return 0;
}

int ClearFepGroup(PyObject* object) {
    Py_CLEAR(reinterpret_cast<FepGroupObject*>(object)->filter);
    return 0;
}

void ReleaseFepGroup(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<FepGroupObject*>(object);
    // Weak references go first, so that their callbacks run before the iterator list and the held
    // objects are released.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(self->iterators);
    Py_CLEAR(self->filter);
    Py_CLEAR(self->feplist);
    Py_TYPE(object)->tp_free(object);
}

// ---- quendal.FepcutGroup

PyObject* CreateFepcutGroup(PyTypeObject* type, PyObject*, PyObject*) {
    return reinterpret_cast<PyObject*>(Allocate<FepcutGroupObject>(type, "FepcutGroup"));
}

int InitFepcutGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<FepcutGroupObject*>(object);
    // A group without a Fep is allowed, so a null fep cannot tell whether init has run; the
    // separate flag does.
    if (self->initialised != 0) return RefuseSecondInit("FepcutGroup");
    PyObject* fep = nullptr;
    static const char* names[] = {"", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|O!", const_cast<char**>(names), &FepType, &fep)) {
        return -1;
    }
    // Checked before any field is set, so after a refused Fep the same object can still be
    // initialised.
    if (fep != nullptr && !ScriptValidateFep(fep, true, nullptr)) return -1;
    self->iterators = new ScriptDependents();
    self->initialised = 1;
    if (fep == nullptr) return 0;
    Py_INCREF(fep);
    self->fep = reinterpret_cast<FepObject*>(fep);
    // The group already holds its Fep and counts as initialised at this point; if registration
    // fails, init reports the error and the reference is dropped when the group is released.
    return ScriptFepRegisterFepcutGroup(self->fep, object) ? 0 : -1;
}

void ReleaseFepcutGroup(PyObject* object) {
    // No untracking is needed, as this type is not registered as collected.
    auto* self = reinterpret_cast<FepcutGroupObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(self->iterators);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

}  // namespace

// Interim: Feplist, FepGroup and FepcutGroup have no methods, attributes or iteration yet.
void FillFepListTypes() {
    ScriptTypeSpec feplist{};
    feplist.name = "quendal.Feplist";
    feplist.size = sizeof(FeplistObject);
    feplist.collected = true;
    feplist.create = CreateFeplist;
    feplist.init = InitFeplist;
    feplist.release = ReleaseFeplist;
    feplist.traverse = TraverseFeplist;
    feplist.clear = ClearFeplist;
    FillScriptType(&FeplistType, feplist);

    ScriptTypeSpec group{};
    group.name = "quendal.FepGroup";
    group.size = sizeof(FepGroupObject);
    group.weakListOffset = offsetof(FepGroupObject, weakList);
    group.collected = true;
    group.create = CreateFepGroup;
    group.init = InitFepGroup;
    group.release = ReleaseFepGroup;
    group.traverse = TraverseFepGroup;
    group.clear = ClearFepGroup;
    FillScriptType(&FepGroupType, group);

    // The collected flag stays off and there are no traverse or clear slots, so the reference to
    // the Fep is dropped by ReleaseFepcutGroup alone. Turning the flag on would call for both
    // slots and for untracking in the release function.
    ScriptTypeSpec cuts{};
    cuts.name = "quendal.FepcutGroup";
    cuts.size = sizeof(FepcutGroupObject);
    cuts.weakListOffset = offsetof(FepcutGroupObject, weakList);
    cuts.create = CreateFepcutGroup;
    cuts.init = InitFepcutGroup;
    cuts.release = ReleaseFepcutGroup;
    FillScriptType(&FepcutGroupType, cuts);
}
