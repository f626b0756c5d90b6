// The record slots of quendal.Fep, quendal.Note, quendal.Bar, quendal.NoteGroup and quendal.TimeRange:
// creation, initialisation (owner validated and registered), release, the collector slots of the
// cached values, truth value, equality and the Note's script attributes, which live with
// the note in the document model. Relies on the validators, the registries and the singleton's Fep
// registry. Main thread, interpreter lock held.
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "script_api/bar_type.h"
#include "script_api/fep_attributes.h"
#include "script_api/fep_methods.h"
#include "script_api/fep_object_registries.h"
#include "script_api/note_group_type.h"
#include "script_api/note_type.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_attributes.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/time_range_type.h"

// These start zeroed and are unusable until FillFepNoteBarTypes has run. Their addresses serve
// earlier than that as identities, in the 'O!' argument checks and the type tests of the
// comparisons.
PyTypeObject FepType{};
PyTypeObject NoteType{};
PyTypeObject BarType{};
PyTypeObject NoteGroupType{};
PyTypeObject TimeRangeType{};

namespace {

// tp_alloc hands out zeroed memory, so every pointer field starts as null. The checks against a
// second initialisation rely on that, and the create functions set only the fields whose unset
// value is not 0.
template <typename Record>
Record* Allocate(PyTypeObject* type, const char* shortName) {
    auto* self = reinterpret_cast<Record*>(type->tp_alloc(type, 0));
    if (self == nullptr) SetAllocationError(shortName);
    return self;
}

// Holds for Py_EQ and Py_NE only, since any other operation would be answered as 'not equal'. The
// comparisons turn the ordering operations away before they get here.
PyObject* CompareResult(bool equal, int operation) {
    return PyBool_FromLong(operation == Py_EQ ? equal : !equal);
}

// ---- quendal.Fep

PyObject* CreateFep(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = Allocate<FepObject>(type, "Fep");
    if (self == nullptr) return nullptr;
    self->fepId = 0;
    // Marks the object as not yet initialised; InitFep tests for it.
    self->track = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// Fills in the object in an order that matters: fields, validation, containers, and registration
// at the end, when the object is complete.
int InitFep(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<FepObject*>(object);
    // Running __init__ again on a finished object would replace the five containers and lose the
    // old ones, so each field it or later calls may have filled must still be unset.
    const bool fresh = self->track == kScriptNoneIndex && self->levelObject == nullptr &&
                       self->selectedNotes == nullptr && self->barsObject == nullptr && self->notes == nullptr &&
                       self->bars == nullptr && self->noteGroups == nullptr && self->ranges == nullptr &&
                       self->fepcutGroups == nullptr;
    if (!fresh) return RefuseSecondInit("Fep");
    unsigned int fepId = 0;
    int track = 0;
    double progress = kScriptNotGiven;
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "Ii|d", const_cast<char**>(names), &fepId, &track,
                                     &progress)) {
        return -1;
    }
    self->fepId = fepId;
    // Any negative track is stored as the one value that the rest of the code tests for.
    self->track = track < 0 ? kScriptNoneIndex : track;
    self->progress = progress;
    // The validator reads the id and track from the object, so they are stored before it is
    // called. On failure the track is reset, which makes the object count as fresh again, so
    // another __init__ is not refused.
    if (!ScriptValidateFep(object, false, nullptr)) {
        self->track = kScriptNoneIndex;
        return -1;
    }
    // Made only after validation, so a refused Fep has no containers to free.
    self->notes = new ScriptRegistry();
    self->bars = new ScriptRegistry();
    self->noteGroups = new ScriptDependents();
    self->ranges = new ScriptDependents();
    self->fepcutGroups = new ScriptDependents();
    return ScriptRegisterFepObject(self->fepId, object) ? 0 : -1;
}

// Reports the three Python objects this record owns, so that the collector can find cycles through
// them. A new field that owns a Python object must be added here and in ClearFep.
int TraverseFep(PyObject* object, visitproc visit, void* arg) {
    auto* self = reinterpret_cast<FepObject*>(object);
    Py_VISIT(self->levelObject);
    Py_VISIT(self->selectedNotes);
    Py_VISIT(self->barsObject);
    return 0;
}

int ClearFep(PyObject* object) {
    auto* self = reinterpret_cast<FepObject*>(object);
    // Py_CLEAR sets the field to null before it drops the reference, so code run by that drop
    // cannot reach the dying object through it. This also lets ReleaseFep call the function after
    // the collector has done so.
    Py_CLEAR(self->levelObject);
    Py_CLEAR(self->selectedNotes);
    Py_CLEAR(self->barsObject);
    return 0;
}

void ReleaseFep(PyObject* object) {
    // Must come first: the collector could otherwise traverse the object while its fields are
    // being taken apart.
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<FepObject*>(object);
    // Weak references are cleared while the fields are still whole, because their callbacks can
    // run Python code.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptRegistryFree(self->notes);
    ScriptRegistryFree(self->bars);
    ScriptDependentsFree(self->noteGroups);
    ScriptDependentsFree(self->ranges);
    ScriptDependentsFree(self->fepcutGroups);
    ClearFep(object);
    Py_TYPE(object)->tp_free(object);
}

int FepTruth(PyObject* object) {
    if (ScriptValidateFep(object, false, nullptr)) return 1;
    // A Fep that no longer validates is simply false in a condition. The validator's error must be
    // cleared, since returning 0 with an exception set would break the interpreter's rules.
    PyErr_Clear();
    return 0;
}

// Two objects are equal when they carry the same Fep id, whether or not they are the same object.
// Other types and ordering are left to Python, but a Fep that fails validation raises an error
// even for '=='.
PyObject* CompareFep(PyObject* left, PyObject* right, int operation) {
    if ((operation != Py_EQ && operation != Py_NE) || !PyObject_TypeCheck(right, &FepType)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    if (!ScriptValidateFep(left, true, nullptr) || !ScriptValidateFep(right, true, nullptr)) return nullptr;
    return CompareResult(reinterpret_cast<FepObject*>(left)->fepId == reinterpret_cast<FepObject*>(right)->fepId,
                         operation);
}

// ---- quendal.Note

PyObject* CreateNote(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = Allocate<NoteObject>(type, "Note");
    if (self == nullptr) return nullptr;
    // The unset value cannot be 0, because 0 is a valid note index.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

int InitNote(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<NoteObject*>(object);
    // Either field is enough to refuse, as both are set together once the arguments have passed.
    if (self->fep != nullptr || self->index != kScriptNoneIndex) return RefuseSecondInit("Note");
    PyObject* fep = nullptr;
    int index = 0;
    double progress = kScriptNotGiven;
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!i|d", const_cast<char**>(names), &FepType, &fep,
                                     &index, &progress)) {
        return -1;
    }
    if (index < 0) {
        SetScriptError(PyExc_ValueError, "Note index must be 0 or higher", ScriptSuffix::Report);
        return -1;
    }
    if (!ScriptValidateFep(fep, true, nullptr)) return -1;
    // Parsing gives a borrowed reference. The Note needs its own, which keeps the Fep object alive
    // until ReleaseNote drops it.
    Py_INCREF(fep);
    self->fep = reinterpret_cast<FepObject*>(fep);
    self->index = index;
    self->progress = progress;
    self->slices = new ScriptRegistry();
    self->sliceRanges = new ScriptDependents();
    // Registered last, when the index and containers are in place, so the Fep's registry receives
    // a complete Note.
    return ScriptFepRegisterNote(self->fep, object) ? 0 : -1;
}

int TraverseNote(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<NoteObject*>(object)->slicesObject);
    // The cached values are held in a C++ member, so a helper passes them on to the collector. Its
    // result is returned because a nonzero value from 'visit' must end the traversal.
    return VisitValueCache(&reinterpret_cast<NoteObject*>(object)->values, visit, arg);
}

int ClearNote(PyObject* object) {
    Py_CLEAR(reinterpret_cast<NoteObject*>(object)->slicesObject);
    ClearValueCache(&reinterpret_cast<NoteObject*>(object)->values);
    return 0;
}

// Follows the order of ReleaseFep: leave the collector, clear weak references, then free what the
// Note holds. The reference to the Fep goes last, so the Fep object stays alive through the rest.
void ReleaseNote(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<NoteObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptRegistryFree(self->slices);
    ScriptDependentsFree(self->sliceRanges);
    ClearValueCache(&self->values);
    Py_CLEAR(self->slicesObject);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

int NoteTruth(PyObject* object) {
    if (NoteValidate(object, nullptr)) return 1;
    PyErr_Clear();
    return 0;
}

// Needs both the index and the Fep id to match, so note 3 of one Fep differs from note 3 of
// another. Both notes are validated first, which also comes before their Fep pointers are
// followed.
PyObject* CompareNote(PyObject* left, PyObject* right, int operation) {
    if ((operation != Py_EQ && operation != Py_NE) || !PyObject_TypeCheck(right, &NoteType)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    if (!NoteValidate(left, nullptr) || !NoteValidate(right, nullptr)) return nullptr;
    auto* a = reinterpret_cast<NoteObject*>(left);
    auto* b = reinterpret_cast<NoteObject*>(right);
    return CompareResult(a->index == b->index && a->fep->fepId == b->fep->fepId, operation);
}

// The note's dictionary of script attributes, made on first use and kept with the note.
PyObject* NoteDictionary(PyObject* object) {
    if (!NoteValidate(object, nullptr)) return nullptr;
    DLNote* note = ScriptNoteRecord(reinterpret_cast<NoteObject*>(object));
    // The dictionary hangs on the document's note, so attributes set through one Note object are
    // seen through another for the same note. The caller gets a borrowed reference, or null with
    // the error set if the dictionary could not be made.
    if (note->scriptAttributes == nullptr) note->scriptAttributes = PyDict_New();
    return static_cast<PyObject*>(note->scriptAttributes);
}

PyObject* GetNoteAttribute(PyObject* object, PyObject* name) {
    // NoteDictionary is passed as a function, so the note is validated whenever its dictionary is
    // asked for.
    return ScriptGetAttr(object, name, NoteDictionary, "note");
}

int SetNoteAttribute(PyObject* object, PyObject* name, PyObject* value) {
    return ScriptSetAttr(object, name, value, NoteDictionary, "note");
}

// ---- quendal.Bar

PyObject* CreateBar(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = Allocate<BarObject>(type, "Bar");
    if (self == nullptr) return nullptr;
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// Takes an unsigned index from 0, where scripts count bars from 1. Creating the object can
// lengthen the Fep, so this is not a plain lookup.
int InitBar(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<BarObject*>(object);
    if (self->fep != nullptr || self->index != kScriptNoneIndex) return RefuseSecondInit("Bar");
    PyObject* fep = nullptr;
    unsigned int index = 0;
    double progress = kScriptNotGiven;
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I|d", const_cast<char**>(names), &FepType, &fep,
                                     &index, &progress)) {
        return -1;
    }
    if (!ScriptValidateFep(fep, true, nullptr)) return -1;
    Py_INCREF(fep);
    // Stored before the bar itself is secured. If a later step fails, the object no longer counts
    // as fresh and another __init__ is refused.
    self->fep = reinterpret_cast<FepObject*>(fep);
    // A bar past the Fep's end is made (the script call's end removes it again when nothing lies in it).
    if (!ScriptMakeBarsExist(self->fep, index, "Could not access Bar. There may be too many bars in the fep")) {
        return -1;
    }
    // The bar count is read again after the bars were made. Passing this test also means that the
    // index is a real bar before it is cast to a signed number.
    if (index >= DLTracks[self->fep->track].barCount) {
        SetScriptError(PyExc_RuntimeError, "Could not access Bar", ScriptSuffix::Recurrence);
        return -1;
    }
    self->index = static_cast<int32_t>(index);
    self->progress = progress;
    return ScriptFepRegisterBar(self->fep, object) ? 0 : -1;
}

// A Bar is not tracked by the collector, so there is nothing to untrack here, unlike in
// ReleaseNote.
void ReleaseBar(PyObject* object) {
    auto* self = reinterpret_cast<BarObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

PyObject* CompareBar(PyObject* left, PyObject* right, int operation) {
    if ((operation != Py_EQ && operation != Py_NE) || !PyObject_TypeCheck(right, &BarType)) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    // Validated before the Fep pointers are followed; a bar that fails raises an error rather than
    // comparing as unequal.
    if (!BarValidate(left) || !BarValidate(right)) return nullptr;
    auto* a = reinterpret_cast<BarObject*>(left);
    auto* b = reinterpret_cast<BarObject*>(right);
    return CompareResult(a->index == b->index && a->fep->fepId == b->fep->fepId, operation);
}

// ---- quendal.NoteGroup and quendal.TimeRange

PyObject* CreateNoteGroup(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = Allocate<NoteGroupObject>(type, "NoteGroup");
    if (self == nullptr) return nullptr;
    self->setId = static_cast<uint32_t>(kScriptNoneIndex);
    return reinterpret_cast<PyObject*>(self);
}

// Takes over an existing note set by its id. The set must be in the collection already, as
// NoteGroupMethod arranges before it makes the object.
int InitNoteGroup(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<NoteGroupObject*>(object);
    if (self->fep != nullptr || self->setId != static_cast<uint32_t>(kScriptNoneIndex)) {
        return RefuseSecondInit("NoteGroup");
    }
    PyObject* fep = nullptr;
    unsigned int setId = 0;
    static const char* names[] = {"", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I", const_cast<char**>(names), &FepType, &fep, &setId)) {
        return -1;
    }
    // The unset value is refused before the search, because a group that stored it would look
    // uninitialised.
    if (setId == static_cast<uint32_t>(kScriptNoneIndex) || NoteSetFind(setId) == nullptr) {
        SetScriptError(PyExc_ValueError, "NoteGroup not found", ScriptSuffix::None);
        return -1;
    }
    if (!ScriptValidateFep(fep, true, nullptr)) return -1;
    Py_INCREF(fep);
    self->fep = reinterpret_cast<FepObject*>(fep);
    self->setId = setId;
    self->iterators = new ScriptDependents();
    // Entered with the Fep only once the set id and the iterator container are in place.
    return ScriptFepRegisterNoteGroup(self->fep, object) ? 0 : -1;
}

int TraverseNoteGroup(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<NoteGroupObject*>(object)->cached);
    return 0;
}

int ClearNoteGroup(PyObject* object) {
    Py_CLEAR(reinterpret_cast<NoteGroupObject*>(object)->cached);
    return 0;
}

void ReleaseNoteGroup(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<NoteGroupObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    // The set goes when its object does, so two objects must not share one set id. The call needs
    // the Fep, so it stands before the reference to the Fep is dropped.
    ScriptReleaseNoteSet(self->fep, self->setId);
    ScriptDependentsFree(self->iterators);
    Py_CLEAR(self->cached);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

PyObject* CreateTimeRange(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = Allocate<TimeRangeObject>(type, "TimeRange");
    if (self == nullptr) return nullptr;
    self->setId = static_cast<uint32_t>(kScriptNoneIndex);
    return reinterpret_cast<PyObject*>(self);
}

int InitTimeRange(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<TimeRangeObject*>(object);
    if (self->fep != nullptr || self->setId != static_cast<uint32_t>(kScriptNoneIndex)) {
        return RefuseSecondInit("TimeRange");
    }
    PyObject* fep = nullptr;
    unsigned int setId = 0;
    static const char* names[] = {"", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I", const_cast<char**>(names), &FepType, &fep, &setId)) {
        return -1;
    }
    // The mask drops the top bit, so 0x7fffffff and 0xffffffff are both refused as set ids.
    if ((setId & 0x7fffffffu) == 0x7fffffffu || NoteSetFind(setId) == nullptr) {
        SetScriptError(PyExc_ValueError, "NoteGroup not found", ScriptSuffix::None);
        return -1;
    }
    if (!ScriptValidateFep(fep, true, nullptr)) return -1;
    Py_INCREF(fep);
    self->fep = reinterpret_cast<FepObject*>(fep);
    self->setId = setId;
    // No registration follows, unlike for notes, bars and note groups: the range only holds its
    // reference to the Fep and its set id.
    return 0;
}

// Gives back the set while the Fep is still held. The type has neither a weak reference list nor
// collector support, so those steps of ReleaseNoteGroup have no place here.
void ReleaseTimeRange(PyObject* object) {
    auto* self = reinterpret_cast<TimeRangeObject*>(object);
    ScriptReleaseNoteSet(self->fep, self->setId);
    Py_CLEAR(self->fep);
    Py_TYPE(object)->tp_free(object);
}

}  // namespace

// Fills the five static types, each from a specification of its slots followed by its method and
// attribute tables. It must run before any of these types is used to create an object.
void FillFepNoteBarTypes() {
    ScriptTypeSpec fep{};
    fep.name = "quendal.Fep";
    fep.size = sizeof(FepObject);
    fep.weakListOffset = offsetof(FepObject, weakList);
    // Goes together with the traverse and clear slots below and with the PyObject_GC_UnTrack call
    // in the release function; a type needs all of them or none.
    fep.collected = true;
    fep.create = CreateFep;
    fep.init = InitFep;
    fep.release = ReleaseFep;
    fep.traverse = TraverseFep;
    fep.clear = ClearFep;
    fep.truth = FepTruth;
    fep.compare = CompareFep;
    FillScriptType(&FepType, fep);
    // PyType_Ready builds a type's dictionary from these two tables, so both must be assigned
    // before it runs on the type.
    FepType.tp_methods = FepMethods;
    FepType.tp_getset = FepAttributes;

    ScriptTypeSpec note{};
    note.name = "quendal.Note";
    note.size = sizeof(NoteObject);
    note.weakListOffset = offsetof(NoteObject, weakList);
    note.collected = true;
    note.create = CreateNote;
    note.init = InitNote;
    note.release = ReleaseNote;
    note.traverse = TraverseNote;
    note.clear = ClearNote;
    note.truth = NoteTruth;
    note.compare = CompareNote;
    // Note is the only type here with attribute slots of its own, which let scripts keep values of
    // their own on a note.
    note.getAttribute = GetNoteAttribute;
    note.setAttribute = SetNoteAttribute;
    FillScriptType(&NoteType, note);
    NoteType.tp_methods = NoteMethods;
    NoteType.tp_getset = NoteAttributes;

    // Not a collected type: the one Python reference a Bar drops on release is that to its Fep.
    ScriptTypeSpec bar{};
    bar.name = "quendal.Bar";
    bar.size = sizeof(BarObject);
    bar.weakListOffset = offsetof(BarObject, weakList);
    bar.create = CreateBar;
    bar.init = InitBar;
    bar.release = ReleaseBar;
    bar.compare = CompareBar;
    FillScriptType(&BarType, bar);
    BarType.tp_methods = BarMethods;
    BarType.tp_getset = BarAttributes;

    ScriptTypeSpec group{};
    group.name = "quendal.NoteGroup";
    group.size = sizeof(NoteGroupObject);
    group.weakListOffset = offsetof(NoteGroupObject, weakList);
    group.collected = true;
    group.create = CreateNoteGroup;
    group.init = InitNoteGroup;
    group.release = ReleaseNoteGroup;
    group.traverse = TraverseNoteGroup;
    group.clear = ClearNoteGroup;
    // These two slots serve len() and iteration, which only NoteGroup has among the types filled
    // here.
    group.length = NoteGroupLength;
    group.iterate = NoteGroupIterate;
    FillScriptType(&NoteGroupType, group);
    NoteGroupType.tp_methods = NoteGroupMethods;
    NoteGroupType.tp_getset = NoteGroupAttributes;

    // Has no comparison, weak reference or collector slots. Adding weak references would need a
    // list field in the record, its offset here and a clearing step in ReleaseTimeRange.
    ScriptTypeSpec timeRange{};
    timeRange.name = "quendal.TimeRange";
    timeRange.size = sizeof(TimeRangeObject);
    timeRange.create = CreateTimeRange;
    timeRange.init = InitTimeRange;
    timeRange.release = ReleaseTimeRange;
    FillScriptType(&TimeRangeType, timeRange);
    TimeRangeType.tp_methods = TimeRangeMethods;
    TimeRangeType.tp_getset = TimeRangeAttributes;
}
