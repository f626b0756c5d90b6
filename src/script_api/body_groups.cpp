// quendal.HarmonicGroup, quendal.LayerGroup and quendal.LayerSliceGroup: the harmonics a slice range
// takes in, the layers of a harmonic and the frames of a layer, measured with len() and iterated through
// quendal.Iterator with the progress of each item. Relies on the validators, the note body of
// document/notes/note_data.h, the registries and script_api/script_iterator.h. Main thread, interpreter lock
// held.
#include "document/notes/note_data.h"
#include "script_api/harmonic_type.h"
#include "script_api/layer_type.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"

// Gives scripts three countable, iterable views onto a note's body, all stored in one record
// layout: the owner the items come from and the list of iterators made over the group. Each view
// supplies a length, an "ended" test and an "item" maker; the last two go to the shared iterator
// as callbacks along with a position they read. An item is made on demand by calling its type with
// the owner, the position and the progress. A group holds a reference to its owner and is listed
// with it as a dependent. The type objects are blank until FillBodyGroupTypes has run.
PyTypeObject HarmonicGroupType{};
PyTypeObject LayerGroupType{};
PyTypeObject LayerSliceGroupType{};

namespace {

BodyGroupObject* AsGroup(PyObject* object) { return reinterpret_cast<BodyGroupObject*>(object); }

PyObject* InvalidIterator() {
    SetScriptError(PyExc_RuntimeError, "Invalid iterator", ScriptSuffix::Report);
    return nullptr;
}

// ---- quendal.HarmonicGroup

SliceRangeObject* GroupRange(PyObject* group) { return reinterpret_cast<SliceRangeObject*>(AsGroup(group)->owner); }

// The first harmonic at or after *position that the range takes in; false when there is none.
bool SeekIncluded(PyObject* group, int32_t* position) {
    // Moves the position on to the next included harmonic: with a mask of 1, 0, 0, 1 and position
    // 1 it becomes 3. When nothing is left the position stays as it was.
    const SliceRangeObject* range = GroupRange(group);
    const DLNoteData* body = ScriptNoteBody(range->note);
    for (int32_t k = *position; k < body->harmonicCount; ++k) {
        if (range->harmonicMask[k] == 0) continue;
        *position = k;
        return true;
    }
    return false;
}

// Counts the harmonics the mask takes in, not the harmonics of the body, so a mask of 1, 0, 1, 1
// has length 3. Python expects -1 when a length call fails.
Py_ssize_t HarmonicGroupLength(PyObject* group) {
    if (!HarmonicGroupValidate(group)) return -1;
    const SliceRangeObject* range = GroupRange(group);
    const DLNoteData* body = ScriptNoteBody(range->note);
    Py_ssize_t count = 0;
    for (int32_t k = 0; k < body->harmonicCount; ++k) count += range->harmonicMask[k] != 0 ? 1 : 0;
    return count;
}

// A group that no longer validates also counts as ended, so no item is looked up in it. As a side
// effect the position moves past harmonics the mask leaves out.
bool HarmonicGroupEnded(PyObject* group, int32_t* position) {
    if (*position < 0 || !HarmonicGroupValidate(group)) return true;
    if (*position >= ScriptNoteBody(GroupRange(group)->note)->harmonicCount) return true;
    return !SeekIncluded(group, position);
}

PyObject* HarmonicGroupItem(PyObject* group, int32_t* position) {
    if (*position < 0) return InvalidIterator();
    if (!HarmonicGroupValidate(group)) return nullptr;
    // Seeks again instead of relying on the ended test, so the position is on an included harmonic
    // whichever callback ran before.
    if (!SeekIncluded(group, position)) return InvalidIterator();
    const SliceRangeObject* range = GroupRange(group);
    const Py_ssize_t total = HarmonicGroupLength(group);
    if (total < 0) return nullptr;
    int32_t below = 0;
    // Progress counts included harmonics, not raw positions. With a mask of 1, 0, 1, 1 the item at
    // position 2 has one below it out of three, so 0.333. It stays below 1, as the item itself is
    // in the total but not among those below.
    for (int32_t k = 0; k < *position; ++k) below += range->harmonicMask[k] != 0 ? 1 : 0;
    const double progress = total == 0 ? 0.0 : static_cast<double>(below) / static_cast<double>(total);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&HarmonicType), "OId", AsGroup(group)->owner,
                                 static_cast<unsigned int>(*position), progress);
}

// The group's iterator list goes along with the callbacks, while the false and 0 stand for a start
// at the beginning; LayerSliceGroupIterate passes other values there.
PyObject* HarmonicGroupIterate(PyObject* group) {
    if (!HarmonicGroupValidate(group)) return nullptr;
    return ScriptMakeIterator(group, AsGroup(group)->iterators, false, 0, HarmonicGroupEnded, HarmonicGroupItem);
}

// ---- quendal.LayerGroup

HarmonicObject* GroupHarmonic(PyObject* group) { return reinterpret_cast<HarmonicObject*>(AsGroup(group)->owner); }

// Layers are counted per harmonic, by the harmonic's index in the body. Without a body the count
// is 0, so the group is empty.
int32_t LayerCount(PyObject* group) {
    const HarmonicObject* harmonic = GroupHarmonic(group);
    const DLNoteData* body = ScriptNoteBody(harmonic->sliceRange->note);
    return body == nullptr ? 0 : body->layerCounts[harmonic->index];
}

Py_ssize_t LayerGroupLength(PyObject* group) {
    if (!LayerGroupValidate(group)) return -1;
    return LayerCount(group);
}

bool LayerGroupEnded(PyObject* group, int32_t* position) {
    if (*position < 0 || !LayerGroupValidate(group)) return true;
    return *position >= LayerCount(group);
}

// Positions run from 0 without gaps, so progress is a plain division: four layers give 0, 0.25,
// 0.5 and 0.75.
PyObject* LayerGroupItem(PyObject* group, int32_t* position) {
    if (*position < 0) return InvalidIterator();
    if (!LayerGroupValidate(group)) return nullptr;
    const int32_t count = LayerCount(group);
    const double progress = count == 0 ? 0.0 : static_cast<double>(*position) / count;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&LayerType), "OId", AsGroup(group)->owner,
                                 static_cast<unsigned int>(*position), progress);
}

PyObject* LayerGroupIterate(PyObject* group) {
    if (!LayerGroupValidate(group)) return nullptr;
    return ScriptMakeIterator(group, AsGroup(group)->iterators, false, 0, LayerGroupEnded, LayerGroupItem);
}

// ---- quendal.LayerSliceGroup

const IndexedRangeObject& FramesOf(PyObject* group) {
    // A layer has no frame range of its own here: the frames are those of the slice range its
    // harmonic came from. The reference points into that object, so it is good only while the
    // group keeps its owner.
    const auto* layer = reinterpret_cast<LayerObject*>(AsGroup(group)->owner);
    return layer->harmonic->sliceRange->range;
}

Py_ssize_t LayerSliceGroupLength(PyObject* group) {
    if (!LayerSliceGroupValidate(group)) return -1;
    const IndexedRangeObject& frames = FramesOf(group);
    // Both ends are included, hence the + 1: frames 3 to 7 make 5. The cast widens the
    // subtraction.
    return static_cast<Py_ssize_t>(frames.last) - frames.first + 1;
}

bool LayerSliceGroupEnded(PyObject* group, int32_t* position) {
    if (*position < 0 || !LayerSliceGroupValidate(group)) return true;
    // The position is a frame number, not an offset into the range, so it is compared with the
    // last frame and not with the length.
    return *position > FramesOf(group).last;
}

PyObject* LayerSliceGroupItem(PyObject* group, int32_t* position) {
    if (*position < 0) return InvalidIterator();
    if (!LayerSliceGroupValidate(group)) return nullptr;
    const IndexedRangeObject& frames = FramesOf(group);
    const double span = static_cast<double>(frames.last) - frames.first + 1;
    // The first frame is subtracted so that progress starts at 0 wherever the range begins. For
    // frames 3 to 7, frame 5 gives 2 / 5 = 0.4.
    const double progress = span <= 0 ? 0.0 : (*position - frames.first) / span;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&LayerSliceType), "Oid", AsGroup(group)->owner,
                                 *position, progress);
}

PyObject* LayerSliceGroupIterate(PyObject* group) {
    if (!LayerSliceGroupValidate(group)) return nullptr;
    const int32_t first = FramesOf(group).first;
    // A range starting at frame 5 passes true and 4, the frame just before it. One starting at
    // frame 0 has no frame before it, so the flag is false; the subtraction then wraps in the
    // unsigned type.
    return ScriptMakeIterator(group, AsGroup(group)->iterators, first >= 1, static_cast<uint32_t>(first - 1),
                              LayerSliceGroupEnded, LayerSliceGroupItem);
}

// ---- creation, initialisation and release, shared by the three

PyObject* CreateGroup(PyTypeObject* type, PyObject*, PyObject*) {
    // The allocator hands back zeroed memory. InitGroup relies on this to tell a fresh object from
    // an initialised one, and ReleaseGroup to clean up an object whose initialisation failed.
    PyObject* object = type->tp_alloc(type, 0);
    if (object != nullptr) return object;
    SetAllocationError(type == &HarmonicGroupType ? "HarmonicGroup"
                       : type == &LayerGroupType  ? "LayerGroup"
                                                  : "LayerSliceGroup");
    return nullptr;
}

int InitGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    BodyGroupObject* self = AsGroup(object);
    PyTypeObject* type = Py_TYPE(object);
    const char* shortName = type == &HarmonicGroupType ? "HarmonicGroup"
                            : type == &LayerGroupType  ? "LayerGroup"
                                                       : "LayerSliceGroup";
    // Calling __init__ again would overwrite the owner and the iterator list and leak both, so it
    // is refused.
    if (self->owner != nullptr || self->iterators != nullptr) return RefuseSecondInit(shortName);
    PyTypeObject* ownerType = type == &HarmonicGroupType ? &SliceRangeType
                              : type == &LayerGroupType  ? &HarmonicType
                                                         : &LayerType;
    PyObject* owner = nullptr;
    // The empty name makes the owner a positional-only argument.
    static const char* names[] = {"", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!", const_cast<char**>(names), ownerType, &owner)) {
        return -1;
    }
    const bool valid = type == &HarmonicGroupType ? SliceRangeValidate(owner, nullptr)
                       : type == &LayerGroupType  ? HarmonicValidate(owner, nullptr)
                                                  : LayerValidate(owner, nullptr);
    if (!valid) return -1;
    // The parser lends the owner without a reference, so one is taken here for as long as the
    // group lives. It is taken after validation, so the earlier returns have nothing to undo.
    Py_INCREF(owner);
    self->owner = owner;
    self->iterators = new ScriptDependents();
    bool listed = false;
    if (type == &HarmonicGroupType) {
        listed = ScriptDependentsAdd(reinterpret_cast<SliceRangeObject*>(owner)->harmonicGroups, object);
    } else if (type == &LayerGroupType) {
        listed = HarmonicAddDependent(reinterpret_cast<HarmonicObject*>(owner), object);
    } else {
        listed = LayerAddDependent(reinterpret_cast<LayerObject*>(owner), object);
    }
    // If the listing failed, owner and iterators are already stored in the object, so ReleaseGroup
    // frees them when the object goes.
    return listed ? 0 : -1;
}

// Weak references are cleared first, while the object is still whole, since their callbacks may
// run code. The owner may be null after a failed initialisation, which Py_CLEAR accepts.
void ReleaseGroup(PyObject* object) {
    BodyGroupObject* self = AsGroup(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptDependentsFree(self->iterators);
    Py_CLEAR(self->owner);
    Py_TYPE(object)->tp_free(object);
}

}  // namespace

// One spec is filled in turn for the three types. Size, creation, initialisation and release are
// set once; name, length and iterate must all be replaced before each fill, or a type would
// inherit those of the one before.
void FillBodyGroupTypes() {
    ScriptTypeSpec spec{};
    spec.size = sizeof(BodyGroupObject);
    spec.weakListOffset = offsetof(BodyGroupObject, weakList);
    spec.create = CreateGroup;
    spec.init = InitGroup;
    spec.release = ReleaseGroup;

    spec.name = "quendal.HarmonicGroup";
    spec.length = HarmonicGroupLength;
    spec.iterate = HarmonicGroupIterate;
    FillScriptType(&HarmonicGroupType, spec);

    spec.name = "quendal.LayerGroup";
    spec.length = LayerGroupLength;
    spec.iterate = LayerGroupIterate;
    FillScriptType(&LayerGroupType, spec);

    spec.name = "quendal.LayerSliceGroup";
    spec.length = LayerSliceGroupLength;
    spec.iterate = LayerSliceGroupIterate;
    FillScriptType(&LayerSliceGroupType, spec);
}
