// quendal.FepcutGroup: the FepCuts of one Fep as a sequence, read from the FepList entry that owns the
// Fep's track at every step; each item is the quendal.Fep of one FepCut with its place in the loop as
// progress. Its live iterators are shifted by the Fep object when FepCuts are added or removed. Relies
// on the track's owner (document/tracks/track_owner.h), the FepList and the Fep registry of the application
// object. Main thread, interpreter lock held.
#include "document/tracks/track_owner.h"
#include "script_api/fep_list_types.h"
#include "script_api/fep_object_registries.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "storage/fep_list.h"

// Gives scripts a live view of a Fep's FepCuts. Length, end test and item each validate the Fep
// object first and then look up the owning entry afresh, so no count or entry pointer is kept
// between steps. The group holds a strong reference to its Fep object, which lists the group only
// weakly, so the two form no ownership cycle. FillFepcutGroupType has to fill this type before
// groups are created.
PyTypeObject FepcutGroupType{};

namespace {

constexpr ScriptSuffix kReport = ScriptSuffix::Report;

FepcutGroupObject* Of(PyObject* object) { return reinterpret_cast<FepcutGroupObject*>(object); }

// The entry that owns the group's Fep's track (validated), or null.
FepListEntry* OwningEntry(PyObject* object) {
    int32_t entry = -1;
    DLTrackOwner(&entry, nullptr, Of(object)->fep->track);
    if (entry < 0 || static_cast<uint32_t>(entry) >= FepListCount) return nullptr;
    return &FepListEntries[entry];
}

PyObject* CreateFepcutGroup(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_alloc zero-fills the object, so its Fep, iterator list and weak list start as null, which
    // the init and release functions rely on.
    auto* self = reinterpret_cast<FepcutGroupObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) SetAllocationError("FepcutGroup");
    return reinterpret_cast<PyObject*>(self);
}

int InitFepcutGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    FepcutGroupObject* self = Of(object);
    // A group made without a Fep still has an iterator list, so testing both fields catches a
    // repeated init in either case.
    if (self->fep != nullptr || self->iterators != nullptr) return RefuseSecondInit("FepcutGroup");
    PyObject* fep = nullptr;
    static const char* names[] = {"fep", nullptr};
    // The Fep is optional; without one the group has length 0 and its loops end at once.
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|O!", const_cast<char**>(names), &FepType, &fep)) {
        return -1;
    }
    if (fep != nullptr && !ScriptValidateFep(fep, true, nullptr)) return -1;
    if (fep != nullptr) {
        Py_INCREF(fep);
        self->fep = reinterpret_cast<FepObject*>(fep);
        if (!ScriptFepRegisterFepcutGroup(self->fep, object)) return -1;
    }
    self->iterators = new ScriptDependents();
    return 0;
}

void ReleaseFepcutGroup(PyObject* object) {
    FepcutGroupObject* self = Of(object);
    // Weak references are cleared first, while the object is still whole, so the Fep object's list
    // no longer reaches this group.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(self->iterators);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

Py_ssize_t FepcutGroupLength(PyObject* object) {
    if (!FepcutGroupValidate(object)) return -1;
    if (Of(object)->fep == nullptr) return 0;
    const FepListEntry* entry = OwningEntry(object);
    if (entry == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Fep not found (3)", kReport);
        return -1;
    }
    return entry->cutCount;
}

bool FepcutGroupIteratorEnd(PyObject* object, int32_t* position) {
    // True may also mean failure: a failed validation or a missing entry ends the loop with the
    // error set.
    if (*position < 0 || !FepcutGroupValidate(object) || Of(object)->fep == nullptr) return true;
    const FepListEntry* entry = OwningEntry(object);
    if (entry == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Fep not found", kReport);
        return true;
    }
    // The count is read at each step, so a loop follows a list that grows or shrinks. With 3
    // FepCuts, positions 0 to 2 give items and 3 ends it.
    return *position >= entry->cutCount;
}

PyObject* FepcutGroupIteratorItem(PyObject* object, int32_t* position) {
    if (!FepcutGroupValidate(object)) return nullptr;
    if (Of(object)->fep == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Fep not found (1)", kReport);
        return nullptr;
    }
    const FepListEntry* entry = OwningEntry(object);
    if (entry == nullptr) {
        SetScriptError(PyExc_RuntimeError, "Fep not found (2)", kReport);
        return nullptr;
    }
    // Needs a position that the end test has just found to be below cutCount; that also keeps the
    // division below from having a zero divisor.
    const FepCutEntry& cut = entry->cuts[*position];
    // With 4 FepCuts, position 1 gives 0.25 and the last gives 0.75, so progress stays below 1.
    const double progress = static_cast<double>(*position) / entry->cutCount;
    return ScriptFepObject(cut.fepId, cut.track, progress);
}

PyObject* IterateFepcutGroup(PyObject* object) {
    if (!FepcutGroupValidate(object)) return nullptr;
    return ScriptMakeIterator(object, Of(object)->iterators, false, 0, FepcutGroupIteratorEnd,
                              FepcutGroupIteratorItem);
}

}  // namespace

bool FepcutGroupValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &FepcutGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "FepcutGroup not found", kReport);
    }
    FepObject* fep = Of(object)->fep;
    // A group without a Fep counts as valid, so callers that need the Fep test for null
    // themselves.
    return fep == nullptr || ScriptValidateFep(reinterpret_cast<PyObject*>(fep), true, "FepcutGroup");
}

void FepcutGroupShiftIterators(PyObject* group, int32_t cut, bool removed) {
    IteratorListStep(Of(group)->iterators, cut, removed);
}

void FillFepcutGroupType() {
    ScriptTypeSpec cuts{};
    cuts.name = "quendal.FepcutGroup";
    cuts.size = sizeof(FepcutGroupObject);
    // The weak list offset makes groups weakly referenceable, which registering with the Fep
    // object depends on.
    cuts.weakListOffset = offsetof(FepcutGroupObject, weakList);
    cuts.create = CreateFepcutGroup;
    cuts.init = InitFepcutGroup;
    cuts.release = ReleaseFepcutGroup;
    cuts.length = FepcutGroupLength;
    cuts.iterate = IterateFepcutGroup;
    FillScriptType(&FepcutGroupType, cuts);
}
