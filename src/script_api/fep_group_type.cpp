// quendal.FepGroup: the Feps of the FepList, all of them or those marked in the FepList panel, as a
// sequence that reads the FepList afresh at every step; its live iterators are shifted when Feps are
// inserted into or removed from the list during a loop. Relies on the FepList table (storage/fep_list.h)
// and the Fep registry of the application object. Main thread, interpreter lock held; the FepList is
// read without its mutex, as every script call on the main thread does.
#include "script_api/fep_list_types.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "storage/fep_list.h"

// Keeps no copy of the FepList: the length, the end test and the item each go back to the shared
// entry table, so a loop sees the list as it stands at that step. A group holds its Feplist
// strongly and owns the list of its live iterators, which IterateFepGroup passes to each iterator
// it makes. FepGroupHasEnded has to run before FepGroupItem, because it settles the position on an
// entry that may be read. Init enters the group in the registry of the application's cached
// Feplist, where FepGroupsShiftIterators later finds it.
PyTypeObject FepGroupType{};

namespace {

FepGroupObject* Of(PyObject* object) { return reinterpret_cast<FepGroupObject*>(object); }

bool IsMarked(uint32_t entry) { return (FepListEntries[entry].flags & kFepMarked) != 0; }

uint32_t MarkedCount() {
    uint32_t count = 0;
    for (uint32_t i = 0; i < FepListCount; ++i) count += IsMarked(i) ? 1 : 0;
    return count;
}

PyObject* CreateFepGroup(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<FepGroupObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) SetAllocationError("FepGroup");
    return reinterpret_cast<PyObject*>(self);
}

int InitFepGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    FepGroupObject* self = Of(object);
    // tp_alloc hands out zeroed memory, so any field set here means an earlier init got past its
    // argument checks, even one that then failed at the registration below.
    if (self->feplist != nullptr || self->selected != 0 || self->iterators != nullptr) {
        return RefuseSecondInit("FepGroup");
    }
    PyObject* feplist = nullptr;
    PyObject* selected = nullptr;
    static const char* names[] = {"feplist", "selected", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!|O", const_cast<char**>(names), &FeplistType, &feplist,
                                     &selected)) {
        return -1;
    }
    if (!FeplistValidate(feplist, nullptr)) {
        // The validator's own error is dropped so that a stale argument reaches the script as a
        // ValueError.
        PyErr_Clear();
        SetScriptError(PyExc_ValueError, "Feplist not set", ScriptSuffix::Recurrence);
        return -1;
    }
    Py_INCREF(feplist);
    self->feplist = reinterpret_cast<FeplistObject*>(feplist);
    // Any second argument, whatever its value, asks for the marked Feps.
    self->selected = selected != nullptr ? 1 : 0;
    // The group goes into the registry of the application's cached Feplist, whichever Feplist
    // object was passed in, since that is the only registry FepGroupsShiftIterators walks.
    QuendalObject* application = ScriptApplicationObject();
    if (application != nullptr && application->feplist != nullptr &&
        PyObject_TypeCheck(application->feplist, &FeplistType)) {
        FeplistObject* cached = reinterpret_cast<FeplistObject*>(application->feplist);
        if (cached->groups != nullptr && !ScriptDependentsAdd(cached->groups, object)) return -1;
    }
    self->iterators = new ScriptDependents();
    return 0;
}

int TraverseFepGroup(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<PyObject*>(Of(object)->feplist));
    return 0;
}

int ClearFepGroup(PyObject* object) {
    FepGroupObject* self = Of(object);
    PyObject* feplist = reinterpret_cast<PyObject*>(self->feplist);
    // The field is emptied before the reference is dropped, because the release can run other code
    // that must not find a dying Feplist here.
    self->feplist = nullptr;
    Py_XDECREF(feplist);
    return 0;
}

void ReleaseFepGroup(PyObject* object) {
    // Untracked first, so the collector cannot visit a group that is half taken apart; weak
    // references are cleared while the fields are still whole.
    PyObject_GC_UnTrack(object);
    FepGroupObject* self = Of(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(self->iterators);
    ClearFepGroup(object);
    Py_TYPE(object)->tp_free(object);
}

Py_ssize_t FepGroupLength(PyObject* object) {
    if (!FepGroupValidate(object)) return -1;
    return Of(object)->selected != 0 ? MarkedCount() : FepListCount;
}

// The end test: moves a selected group's position on to the next marked entry.
bool FepGroupHasEnded(PyObject* object, int32_t* position) {
    if (*position < 0) return true;
    // A group that fails validation ends the loop with the validator's error still set.
    if (!FepGroupValidate(object)) return true;
    uint32_t at = static_cast<uint32_t>(*position);
    // With marks on entries 2 and 5 of 6, position 0 moves to 2, position 3 moves to 5, and
    // position 6 is the end.
    if (Of(object)->selected != 0) {
        while (at < FepListCount && !IsMarked(at)) ++at;
        *position = static_cast<int32_t>(at);
    }
    return at >= FepListCount;
}

PyObject* FepGroupItem(PyObject* object, int32_t* position) {
    const auto at = static_cast<uint32_t>(*position);
    double progress = 0.0;
    if (Of(object)->selected != 0) {
        // Progress counts the marked entries up to and including this one: with marks on 2 and 5,
        // entry 2 gives 1/2 and entry 5 gives 2/2.
        uint32_t upTo = 0;
        for (uint32_t i = 0; i <= at; ++i) upTo += IsMarked(i) ? 1 : 0;
        const uint32_t marked = MarkedCount();
        progress = marked == 0 ? 0.0 : static_cast<double>(upTo) / marked;
    } else {
        // Here the current entry is not counted: of 4 Feps the first gives 0.0 and the last 0.75.
        // The end test guarantees at < FepListCount, so the divisor is not zero.
        progress = static_cast<double>(at) / FepListCount;
    }
    const FepListEntry& entry = FepListEntries[at];
    return ScriptFepObject(entry.fepId, entry.track, progress);
}

PyObject* IterateFepGroup(PyObject* object) {
    if (!FepGroupValidate(object)) return nullptr;
    return ScriptMakeIterator(object, Of(object)->iterators, false, 0, FepGroupHasEnded, FepGroupItem);
}

}  // namespace

bool FepGroupValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &FepGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "FepGroup not found", ScriptSuffix::Report);
    }
    PyObject* feplist = reinterpret_cast<PyObject*>(Of(object)->feplist);
    // Null in a group that was never initialised, or whose reference the collector has cleared.
    if (feplist == nullptr) {
        return SetScriptError(PyExc_RuntimeError, "FepGroup is from a missing Feplist (1)", ScriptSuffix::Report);
    }
    return FeplistValidate(feplist, "FepGroup");
}

void FepGroupsShiftIterators(int32_t entry, bool removed) {
    QuendalObject* application = ScriptApplicationObject();
    if (application == nullptr || application->feplist == nullptr ||
        !PyObject_TypeCheck(application->feplist, &FeplistType)) {
        return;
    }
    ScriptDependents* groups = reinterpret_cast<FeplistObject*>(application->feplist)->groups;
    if (groups == nullptr) return;
    for (PyObject* reference : *groups) {
        PyObject* group = ScriptWeakTarget(reference);
        if (group == nullptr || !PyObject_TypeCheck(group, &FepGroupType)) continue;
        if (!FepGroupValidate(group)) {
            // A stale group is skipped and its error cleared, so that a change to the list leaves
            // no exception behind in the interpreter.
            PyErr_Clear();
            continue;
        }
        IteratorListStep(Of(group)->iterators, entry, removed);
    }
}

void FillFepGroupType() {
    ScriptTypeSpec group{};
    group.name = "quendal.FepGroup";
    group.size = sizeof(FepGroupObject);
    // Lets the registry refer to groups weakly, so being registered does not keep a group alive.
    group.weakListOffset = offsetof(FepGroupObject, weakList);
    group.collected = true;
    group.create = CreateFepGroup;
    group.init = InitFepGroup;
    group.release = ReleaseFepGroup;
    group.traverse = TraverseFepGroup;
    group.clear = ClearFepGroup;
    group.length = FepGroupLength;
    group.iterate = IterateFepGroup;
    FillScriptType(&FepGroupType, group);
}
