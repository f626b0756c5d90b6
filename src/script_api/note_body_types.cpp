// The record slots of quendal.Harmonic, quendal.Layer and quendal.LayerSlice, the objects that stand
// for a harmonic of a slice range, a layer of a harmonic and one frame of a layer: creation,
// initialisation (owner validated, object filed in the owner's registry), release and the collector
// slots of their cached values, and the making of a harmonic a note lacks. Relies on the validators,
// registries and the script edit guard. Main thread, interpreter lock held.
#include "document/harmonic_layout.h"
#include "document/note_access.h"
#include "document/note_data.h"
#include "script_api/note_harmonics.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/slice_range_type.h"
#include "scripting/host/script_track_edit.h"

// Fills three Python types whose objects form a chain: a layer slice holds a reference to its
// layer, a layer to its harmonic and a harmonic to its slice range. Creation only marks an object
// as unset. Its init function then parses the arguments, checks the owner, takes the reference and
// files the object under its index with that owner. Release runs the other way and drops the owner
// last, which can in turn free the next object up the chain. FillNoteBodyTypes wires these
// functions into the type objects, while EnsureNoteHarmonic works on the note's model data and
// touches none of the three types.
PyTypeObject HarmonicType{};
PyTypeObject LayerType{};
PyTypeObject LayerSliceType{};

namespace {

// Creation shared by the three records, which all begin with the owner, the index and the progress
// after the object header.
template <typename Record>
PyObject* CreateBodyObject(PyTypeObject* type, const char* shortName) {
    // tp_alloc hands back zeroed memory, so the owner pointer and the registries start out null
    // without being set here. Release can therefore meet null fields when init never ran or failed
    // early.
    auto* self = reinterpret_cast<Record*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError(shortName);
        return nullptr;
    }
    // Together with the null owner this index marks an object that has not been initialised; the
    // init functions test both.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// The constructor arguments are ignored here because Python passes the same ones on to the init
// slot, which parses them.
PyObject* CreateHarmonic(PyTypeObject* type, PyObject*, PyObject*) {
    return CreateBodyObject<HarmonicObject>(type, "Harmonic");
}
PyObject* CreateLayer(PyTypeObject* type, PyObject*, PyObject*) {
    return CreateBodyObject<LayerObject>(type, "Layer");
}
PyObject* CreateLayerSlice(PyTypeObject* type, PyObject*, PyObject*) {
    return CreateBodyObject<LayerSliceObject>(type, "LayerSlice");
}

// Parses (owner of ownerType, index, optional progress). False with the interpreter's error.
bool ParseOwnerIndex(PyObject* arguments, PyObject* keywords, PyTypeObject* ownerType, bool indexSigned,
                     PyObject** owner, int32_t* index, double* progress) {
    // Empty names make the arguments positional-only, so a script cannot pass them by keyword. The
    // progress keeps the value the caller preset when the third argument is left out.
    static const char* names[] = {"", "", "", nullptr};
    // The signed form is requested for layer slices only. Its i format raises OverflowError for a
    // value that does not fit an int.
    if (indexSigned) {
        int value = 0;
        if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!i|d", const_cast<char**>(names), ownerType, owner,
                                         &value, progress)) {
            return false;
        }
        *index = value;
        return true;
    }
    unsigned int value = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I|d", const_cast<char**>(names), ownerType, owner,
                                     &value, progress)) {
        return false;
    }
    *index = static_cast<int32_t>(value);
    return true;
}

int InitHarmonic(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<HarmonicObject*>(object);
    // A script can call __init__ again on a finished object. Going on would overwrite the owner
    // reference and both registries without releasing them.
    if (self->sliceRange != nullptr || self->index != kScriptNoneIndex) return RefuseSecondInit("Harmonic");
    PyObject* owner = nullptr;
    int32_t index = 0;
    double progress = kScriptNotGiven;
    if (!ParseOwnerIndex(arguments, keywords, &SliceRangeType, false, &owner, &index, &progress)) return -1;
    // Parsing and validation work on local variables, so a failure up to this point leaves the
    // object unset and it can still be initialised later.
    if (!SliceRangeValidate(owner, nullptr)) return -1;
    // The parser returns a borrowed pointer, so the object takes its own reference here, which
    // ReleaseHarmonic gives back.
    Py_INCREF(owner);
    self->sliceRange = reinterpret_cast<SliceRangeObject*>(owner);
    self->index = index;
    self->progress = progress;
    // InitLayer files new layers in this registry, so it has to exist before the harmonic can
    // serve as an owner.
    self->layers = new ScriptRegistry();
    self->layerGroups = new ScriptDependents();
    // The object is filed last, when all its fields are set. If filing fails, the fields stay set
    // and release cleans them up.
    return SliceRangeRegisterHarmonic(self->sliceRange, object, index) ? 0 : -1;
}

// Follows the same steps as InitHarmonic with a harmonic as owner, but files the object directly
// in the harmonic's layers registry.
int InitLayer(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<LayerObject*>(object);
    if (self->harmonic != nullptr || self->index != kScriptNoneIndex) return RefuseSecondInit("Layer");
    PyObject* owner = nullptr;
    int32_t index = 0;
    double progress = kScriptNotGiven;
    if (!ParseOwnerIndex(arguments, keywords, &HarmonicType, false, &owner, &index, &progress)) return -1;
    if (!HarmonicValidate(owner, nullptr)) return -1;
    Py_INCREF(owner);
    self->harmonic = reinterpret_cast<HarmonicObject*>(owner);
    self->index = index;
    self->progress = progress;
    self->slices = new ScriptRegistry();
    self->sliceGroups = new ScriptDependents();
    return ScriptRegistryAdd(self->harmonic->layers, index, object) ? 0 : -1;
}

// Layer slices end the chain, so this init makes no registries of its own.
int InitLayerSlice(PyObject* object, PyObject* arguments, PyObject* keywords) {
    auto* self = reinterpret_cast<LayerSliceObject*>(object);
    if (self->layer != nullptr || self->index != kScriptNoneIndex) return RefuseSecondInit("LayerSlice");
    PyObject* owner = nullptr;
    int32_t index = 0;
    double progress = kScriptNotGiven;
    if (!ParseOwnerIndex(arguments, keywords, &LayerType, true, &owner, &index, &progress)) return -1;
    if (!LayerValidate(owner, nullptr)) return -1;
    Py_INCREF(owner);
    self->layer = reinterpret_cast<LayerObject*>(owner);
    self->index = index;
    self->progress = progress;
    return ScriptRegistryAdd(self->layer->slices, index, object) ? 0 : -1;
}

template <typename Record>
int TraverseValues(PyObject* object, visitproc visit, void* arg) {
    return VisitValueCache(&reinterpret_cast<Record*>(object)->values, visit, arg);
}

// Breaks reference cycles that run through cached values. The owner reference is left alone here
// and lasts until release.
template <typename Record>
int ClearValues(PyObject* object) {
    ClearValueCache(&reinterpret_cast<Record*>(object)->values);
    return 0;
}

// Untracking comes first so that the collector cannot traverse a half-dismantled object.
void ReleaseHarmonic(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<HarmonicObject*>(object);
    // Weak references are cleared while the fields are still intact, because their callbacks can
    // run Python code.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    // An initialised layer holds a reference to its harmonic, so no such layer still points here
    // when its registry is freed.
    ScriptRegistryFree(self->layers);
    ScriptDependentsFree(self->layerGroups);
    ClearValueCache(&self->values);
    // Dropping the owner may free it and run its release function at once, so nothing after this
    // line uses the owner.
    Py_CLEAR(self->sliceRange);
    Py_TYPE(object)->tp_free(object);
}

void ReleaseLayer(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<LayerObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    // As with a harmonic's layers, slices made from this layer keep it alive, so the registry is
    // freed only after they have let go.
    ScriptRegistryFree(self->slices);
    ScriptDependentsFree(self->sliceGroups);
    ClearValueCache(&self->values);
    Py_CLEAR(self->harmonic);
    Py_TYPE(object)->tp_free(object);
}

void ReleaseLayerSlice(PyObject* object) {
    PyObject_GC_UnTrack(object);
    auto* self = reinterpret_cast<LayerSliceObject*>(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ClearValueCache(&self->values);
    Py_CLEAR(self->layer);
    Py_TYPE(object)->tp_free(object);
}

}  // namespace

// Interim: the harmonic, layer and layer-slice types have no methods or attributes of their own yet.
bool EnsureNoteHarmonic(NoteObject* note, uint32_t harmonic) {
    const DLNoteData* body = ScriptNoteBody(note);
    // The index is 0-based: with a harmonicCount of 3, harmonic 2 returns here and harmonic 3 goes
    // on to be made. True is also returned for a note without a body and for an index at or above
    // the limit, so it does not prove that the harmonic exists.
    if (body == nullptr || harmonic >= kMaxHarmonics || body->harmonicCount > harmonic) return true;
    // Interim: the body only grows its harmonic count; the Harmonic type's own making of a harmonic
    // (frequencies and levels from the note's others) comes with that type's methods.
    if (!ScriptBeginTrackEdit(note->fep->fepId, note->index, false, false, 0, true)) return false;
    // Read again after the edit is opened, so that the change goes to the body the note has now.
    DLNoteData* grown = ScriptNoteBody(note);
    const float step = DLNoteTimeStep(ScriptNoteRecord(note), note->fep->track);
    NoteDataEnsureHarmonic(grown, harmonic, step);
    return true;
}

// One spec is reused for all three types. Each block must overwrite every field that differs
// before calling FillScriptType, or the type would inherit the previous one's function or size.
// Only collected carries over.
void FillNoteBodyTypes() {
    ScriptTypeSpec spec{};
    spec.collected = true;
    spec.name = "quendal.Harmonic";
    spec.size = sizeof(HarmonicObject);
    // Tells the interpreter where the weak reference list sits, the same field that release
    // checks.
    spec.weakListOffset = offsetof(HarmonicObject, weakList);
    spec.create = CreateHarmonic;
    spec.init = InitHarmonic;
    spec.release = ReleaseHarmonic;
    spec.traverse = TraverseValues<HarmonicObject>;
    spec.clear = ClearValues<HarmonicObject>;
    FillScriptType(&HarmonicType, spec);

    spec.name = "quendal.Layer";
    spec.size = sizeof(LayerObject);
    spec.weakListOffset = offsetof(LayerObject, weakList);
    spec.create = CreateLayer;
    spec.init = InitLayer;
    spec.release = ReleaseLayer;
    spec.traverse = TraverseValues<LayerObject>;
    spec.clear = ClearValues<LayerObject>;
    FillScriptType(&LayerType, spec);

    spec.name = "quendal.LayerSlice";
    spec.size = sizeof(LayerSliceObject);
    spec.weakListOffset = offsetof(LayerSliceObject, weakList);
    spec.create = CreateLayerSlice;
    spec.init = InitLayerSlice;
    spec.release = ReleaseLayerSlice;
    spec.traverse = TraverseValues<LayerSliceObject>;
    spec.clear = ClearValues<LayerSliceObject>;
    FillScriptType(&LayerSliceType, spec);
}
