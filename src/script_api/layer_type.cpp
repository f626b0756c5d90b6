// quendal.Layer, one amplitude layer of a harmonic over the frames of the harmonic's slice range: its
// record slots (a layer the harmonic lacks is added, with the layers below it), its LayerSlices, the
// readings and setters of its pitch and volume, the internal adjustments the scripting library's value
// objects call, and the operations of layer_type.h. Relies on the harmonic part rules of
// script_api/harmonic_part_values.h, the body rebuild of document/harmonics/harmonic_layout.h and the value
// objects. Main thread, interpreter lock held; writes under the edit lock ScriptBeginTrackEdit takes.
#include "script_api/layer_type.h"

#include <algorithm>
#include <cstring>

#include "document/harmonics/harmonic_layout.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "document/notes/note_shape_records.h"
#include "script_api/script_shape_recording.h"
#include "script_api/harmonic_part_values.h"
#include "script_api/harmonic_type.h"
#include "script_api/note_body_values.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

// Represents one layer to scripts as a harmonic plus a zero-based index and keeps no amplitudes of
// its own. A getter validates the object and then reads the note through a HarmonicPart built for
// that call. A writer validates, checks its argument, begins the track edit and only then builds
// the part and changes it; the pitch writers create the note's edit copy in between. Constructing
// a Layer can itself edit the note, because missing record slots are added. The two registries
// made in InitLayer let frame shifts and moves reach the LayerSlices and groups handed out
// earlier. The type is empty until FillLayerType has run.
PyTypeObject LayerType{};

namespace {

// Stored amplitudes run up to this value while scripts see fractions of it, so 0.5 stands for
// 16383.5.
constexpr float kFullAmplitude = 32767.0f;

LayerObject* Of(PyObject* self) { return reinterpret_cast<LayerObject*>(self); }

bool Validate(PyObject* self) { return LayerValidate(self, nullptr); }

// Follows harmonic and slice range to the note and returns a borrowed pointer. The harmonic is
// null until InitLayer has filled it, so the callers here run Validate first.
NoteObject* NoteOf(const LayerObject* layer) { return layer->harmonic->sliceRange->note; }

// The layer's entries: layer l of harmonic h over the range's frames.
HarmonicPart PartOf(PyObject* self) {
    const LayerObject* layer = Of(self);
    // The range is read at each call and not remembered in the layer, so the part covers the
    // frames the harmonic's slice range holds at that moment.
    const IndexedRangeObject& frames = layer->harmonic->sliceRange->range;
    return HarmonicPartOf(NoteOf(layer), static_cast<uint32_t>(layer->harmonic->index), layer->index, frames.first,
                          frames.last);
}

// The callers return failure without setting an error of their own, so they count on
// ScriptBeginTrackEdit to have raised one.
bool BeginEdit(const LayerObject* layer) {
    return ScriptBeginTrackEdit(NoteOf(layer)->fep->fepId, NoteOf(layer)->index, false, false, 0, true);
}

bool IsPercussion(PyObject* self) { return NoteDataIsPercussion(ScriptNoteBody(NoteOf(Of(self)))); }

// ---- record slots

PyObject* CreateLayer(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<LayerObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("Layer");
        return nullptr;
    }
    // tp_alloc hands out zeroed memory, and 0 is a valid layer index, so an object not yet
    // initialised needs this separate mark. InitLayer tests it.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// Makes sure harmonic h of the validated harmonic's note has layer `index`, adding the layers up to it.
bool EnsureLayer(HarmonicObject* harmonic, uint32_t index) {
    NoteObject* note = harmonic->sliceRange->note;
    DLNote* record = ScriptNoteRecord(note);
    const auto h = static_cast<uint32_t>(harmonic->index);
    const uint32_t fepId = note->fep->fepId;
    // The tidy at the end of the script call may drop the layers of h that stay silent.
    DLNoteShapeRecord(fepId, record, kShapeLayerCounts, false);
    NoteShapeRecord* shape = NoteShapeRecordFind(record->part.body->id);
    // Comes before the early return, so a layer that already existed is left to the tidy in the
    // same way as one added below.
    if (shape != nullptr) shape->layerCounts[h] = 0;
    if (index < record->part.body->layerCounts[h]) return true;
    if (!ScriptBeginTrackEdit(fepId, note->index, false, false, 0, true)) return false;
    // Fetched again because the edit has begun since the first reading; the earlier pointer is not
    // used past this point.
    record = ScriptNoteRecord(note);
    DLNoteData* body = record->part.body;
    uint8_t counts[kMaxHarmonics];
    // The wanted counts go into a copy because the rebuild receives them beside the body that
    // still holds the old ones. Only h differs: with one layer present and index 3, counts[h]
    // becomes 4 and layers 1 to 3 are added.
    std::memcpy(counts, body->layerCounts, sizeof counts);
    counts[h] = static_cast<uint8_t>(index + 1);
    const double step = DLNoteTimeStep(record, note->fep->track);
    // The harmonic count is passed unchanged, so only layers are added. A result of 0 means
    // failure and becomes a Python error here.
    if (NoteDataRebuildHarmonics(body, kFramesOfBody, body->harmonicCount, counts, kKeepPercussion, step) == 0) {
        PyErr_SetString(PyExc_RuntimeError, "Could not access Harmonic layer due to a memory allocation problem");
        return false;
    }
    return true;
}

int InitLayer(PyObject* object, PyObject* arguments, PyObject* keywords) {
    LayerObject* self = Of(object);
    // Any one of the three fields being set shows that an earlier __init__ got through. One that
    // failed before the fields were assigned leaves them untouched, so it may be tried again.
    if (self->harmonic != nullptr || self->index != kScriptNoneIndex || self->slices != nullptr) {
        return RefuseSecondInit("Layer");
    }
    PyObject* owner = nullptr;
    unsigned int index = 0;
    double progress = kScriptNotGiven;
    // Empty names make the arguments positional only. The "I" format does no overflow check: -1
    // arrives as 4294967295 and is turned away by the range test below.
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I|d", const_cast<char**>(names), &HarmonicType, &owner,
                                     &index, &progress)) {
        return -1;
    }
    // The index counts from 0, so kMaxHarmonicLayers itself is already one too many.
    if (index >= kMaxHarmonicLayers) {
        PyErr_Format(PyExc_RuntimeError, "Harmonic layer must not be greater than %d",
                     static_cast<int>(kMaxHarmonicLayers));
        return -1;
    }
    if (!HarmonicValidate(owner, "Layer")) return -1;
    auto* harmonic = reinterpret_cast<HarmonicObject*>(owner);
    // Runs before any field is assigned, so a failed rebuild leaves the object uninitialised.
    if (!EnsureLayer(harmonic, index)) return -1;
    // The layer owns a reference to its harmonic, which keeps the chain used by NoteOf alive until
    // ReleaseLayer drops it.
    Py_INCREF(owner);
    self->harmonic = harmonic;
    self->index = static_cast<int32_t>(index);
    self->progress = progress;
    self->slices = new ScriptRegistry();
    self->sliceGroups = new ScriptDependents();
    // Registered last, so the harmonic never files a layer whose index or registries are still
    // missing.
    return HarmonicRegisterLayer(harmonic, object) ? 0 : -1;
}

// Only the cached value objects are shown to the collector. The harmonic is not visited; its
// reference goes in ReleaseLayer.
int TraverseLayer(PyObject* object, visitproc visit, void* arg) { return VisitValueCache(&Of(object)->values, visit, arg); }

int ClearLayer(PyObject* object) {
    ClearValueCache(&Of(object)->values);
    return 0;
}

void ReleaseLayer(PyObject* object) {
    // Untracked first, so that a collection started during the teardown cannot traverse a
    // half-released object.
    PyObject_GC_UnTrack(object);
    LayerObject* self = Of(object);
    // Weak references are cleared while the fields are still whole, because their callbacks may
    // run Python code.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptRegistryFree(self->slices);
    ScriptDependentsFree(self->sliceGroups);
    ClearValueCache(&self->values);
    Py_CLEAR(self->harmonic);
    Py_TYPE(object)->tp_free(object);
}

// ---- attributes

PyObject* GetSlices(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&LayerSliceGroupType), "O", self);
}

PyObject* GetNumber(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // Scripts count layers from 1 here although the constructor takes the index from 0: index 0
    // reads as number 1.
    return PyLong_FromLong(static_cast<long>(Of(self)->index) + 1);
}

PyObject* GetProgress(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // The progress exists only if the constructor was given its third argument. The mark is stored
    // unchanged, so an exact comparison is enough.
    if (Of(self)->progress == kScriptNotGiven) {
        PyErr_SetString(PyExc_RuntimeError, "Progress of Layer through a loop not available");
        return nullptr;
    }
    return PyFloat_FromDouble(Of(self)->progress);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPitch(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::Pitch);
}

int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

// Where the reference lacks the layer (one added after the note's edits were started) the wanted
// amplitude itself is stored rather than silence.
int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!Validate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Layer's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "Layer", "volume", &amplitude, &unused)) return -1;
    // Negative amplitudes become 0, and so does NaN, since std::max keeps its first argument when
    // the comparison fails. The top is left open here: 1.5 gives a wanted 49150.5, which serves
    // for the ratio, while capped stops at 32767.
    const float wanted = std::max(0.0f, static_cast<float>(amplitude) * kFullAmplitude);
    if (!BeginEdit(Of(self))) return -1;
    const HarmonicPart part = PartOf(self);
    const double current = HarmonicPartVolume(part);
    const auto capped = static_cast<uint16_t>(std::min(kFullAmplitude, wanted));
    // Silence cannot be scaled to a level, and the ratio would divide by zero, so the amplitude is
    // stored directly.
    if (current == 0.0) {
        HarmonicPartSetAmplitudes(part, capped);
    } else {
        // Scaling keeps the course of the amplitudes over the frames: from a current 8191.75 to a
        // wanted 16383.5 the ratio is 2. A ratio of exactly 1 writes nothing, yet the value is
        // still rebound below.
        const float ratio = wanted / static_cast<float>(current);
        const DLNoteData* reference = part.reference;
        // The harmonic count is tested first, so layerCounts is not read for a harmonic the
        // reference lacks.
        const bool referenceHas = part.harmonic < reference->harmonicCount &&
                                  static_cast<uint32_t>(part.layer) < reference->layerCounts[part.harmonic];
        if (ratio != 1.0f && referenceHas) {
            HarmonicPartScaleAmplitudes(part, ratio);
        } else if (ratio != 1.0f) {
            HarmonicPartSetAmplitudes(part, capped);
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!Validate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Layer's pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Pitch, value, "Layer", "pitch", &hertz, &unused)) return -1;
    // Percussion notes accept the assignment and stay unchanged. The value has been checked by
    // then, so a wrong type still raises.
    if (IsPercussion(self)) return 0;
    const float pitch = ClampHarmonicPitch(static_cast<float>(hertz));
    if (!BeginEdit(Of(self))) return -1;
    NoteEditCopyCreate(NoteOf(Of(self))->fep->fepId, ScriptNoteRecord(NoteOf(Of(self))));
    const HarmonicPart part = PartOf(self);
    const float current = HarmonicPartPitch(part);
    // From 220 Hz to 440 Hz the ratio is 2. A current pitch of 0 allows no division, so the ratio
    // is 0 and the wanted pitch handed on beside it is what remains to work from.
    const double ratio = current != 0.0f ? static_cast<double>(pitch) / current : 0.0;
    HarmonicPartScaleFrequencies(part, ratio, pitch);
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::Pitch, value) ? 0 : -1;
}

// ---- methods

PyObject* SliceMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!Validate(self)) return nullptr;
    unsigned int position = 0;
    static const char* names[] = {"position", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &position)) return nullptr;
    // Positions count from 1 for scripts and from 0 for LayerSlice. Without this test, 0 - 1 would
    // wrap round to 4294967295. No upper limit is tested here.
    if (position == 0) {
        PyErr_SetString(PyExc_ValueError, "'position' must be at least 1");
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&LayerSliceType), "OI", self, position - 1);
}

PyObject* InternalPitch(PyObject* self, PyObject*) {
    if (!Validate(self)) return nullptr;
    return Py_BuildValue("dO", static_cast<double>(HarmonicPartPitch(PartOf(self))), Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    if (!Validate(self)) return nullptr;
    return PyFloat_FromDouble(HarmonicPartVolume(PartOf(self)) / kFullAmplitude);
}

PyObject* AdjustMidiNumber(PyObject* self, PyObject* arguments) {
    if (!Validate(self)) return nullptr;
    PyObject* by = nullptr;
    int formant = 0;
    if (!PyArg_ParseTuple(arguments, "Op", &by, &formant)) return nullptr;
    // The flag is part of the call's signature, but a layer refuses it before anything is edited.
    if (formant != 0) {
        PyErr_SetString(PyExc_RuntimeError, "pitch could not be adjusted");
        return nullptr;
    }
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "pitch can only be adjusted by a number of semitones");
        return nullptr;
    }
    const double semitones = ScriptNumberValue(by);
    // Any double may be a legitimate result, so only the pending error tells a failed conversion.
    // It is tested before the edit begins.
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (IsPercussion(self)) return PyFloat_FromDouble(0.0);
    if (!BeginEdit(Of(self))) return nullptr;
    NoteEditCopyCreate(NoteOf(Of(self))->fep->fepId, ScriptNoteRecord(NoteOf(Of(self))));
    const HarmonicPart part = PartOf(self);
    const float current = HarmonicPartPitch(part);
    // Twelve semitones up from 220 Hz give 440 Hz and a ratio of 2. The shifted frequency, not the
    // interval, is returned to the caller.
    const float shifted = ShiftBySemitones(current, static_cast<float>(semitones));
    const float ratio = current != 0.0f ? shifted / current : 0.0f;
    HarmonicPartScaleFrequencies(part, ratio, FallbackFrequency(part.target, part.harmonic, shifted));
    return PyFloat_FromDouble(shifted);
}

PyObject* AdjustDb(PyObject* self, PyObject* by) {
    if (!Validate(self)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Volume can only be adjusted by a number of decibels");
        return nullptr;
    }
    const double decibels = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (!BeginEdit(Of(self))) return nullptr;
    const HarmonicPart part = PartOf(self);
    const int32_t frames = HarmonicPartFrames(part);
    // Protects the division by the frame count below; a range without frames reports 0.
    if (frames == 0) return PyFloat_FromDouble(0.0);
    const float gain = decibels == 0.0 ? 1.0f : DecibelsToGain(static_cast<float>(decibels));
    // The scaling result is treated as a sum over the frames: 65534 over 4 frames is a mean of
    // 16383.5, returned as 0.5.
    return PyFloat_FromDouble(HarmonicPartScaleAmplitudes(part, gain) / frames / kFullAmplitude);
}

// The interpreter learns the three-argument form from METH_KEYWORDS. Passing through void (*)()
// avoids the compiler's warning about casting between unlike function types.
PyCFunction Keywords(PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyMethodDef layerMethods[] = {
    {"slice", Keywords(SliceMethod), METH_VARARGS | METH_KEYWORDS, ":param int position:\n:rtype: quendal.LayerSlice"},
    {"_adjust_midi_number", AdjustMidiNumber, METH_VARARGS, nullptr},
    {"_adjust_db", AdjustDb, METH_O, nullptr},
    {"_internal_pitch", InternalPitch, METH_NOARGS, nullptr},
    {"_internal_volume", InternalVolume, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes an attribute read-only. The setters given here are also called for del, with
// a null value, which they refuse.
PyGetSetDef layerAttributes[] = {
    {"slices", GetSlices, nullptr, ":rtype: quendal.LayerSliceGroup", nullptr},
    {"number", GetNumber, nullptr, ":rtype: int", nullptr},
    {"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr},
    {"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The cast is unchecked, so the caller must pass a LayerSlice whose index is already set, since
// that index is the key.
bool LayerRegisterSlice(LayerObject* layer, PyObject* layerSlice) {
    return ScriptRegistryAdd(layer->slices, reinterpret_cast<LayerSliceObject*>(layerSlice)->index, layerSlice);
}

bool LayerAddDependent(LayerObject* layer, PyObject* sliceGroup) {
    return ScriptDependentsAdd(layer->sliceGroups, sliceGroup);
}

// Slices and groups are passed together so that both follow the same change. With position 5 and
// count 2, slice 7 becomes 9; with count -2, slices 5 and 6 are gone and 7 becomes 5.
void LayerShiftFrames(LayerObject* layer, int32_t position, int32_t count) {
    ScriptRegistryShift(layer->slices, layer->sliceGroups, position, count);
}

// With from 2, to 5 and count 3, slice 2 becomes 5 and slice 4 becomes 7.
void LayerMoveFrames(LayerObject* layer, int32_t from, int32_t to, int32_t count) {
    ScriptRegistryMove(layer->slices, layer->sliceGroups, from, to, count);
}

void FillLayerType() {
    ScriptTypeSpec spec{};
    // Goes with the traverse and clear functions below and with the untracking in ReleaseLayer.
    spec.collected = true;
    spec.name = "quendal.Layer";
    spec.size = sizeof(LayerObject);
    // Needed for weak references to a Layer; ReleaseLayer clears the list kept at this offset.
    spec.weakListOffset = offsetof(LayerObject, weakList);
    spec.create = CreateLayer;
    spec.init = InitLayer;
    spec.release = ReleaseLayer;
    spec.traverse = TraverseLayer;
    spec.clear = ClearLayer;
    FillScriptType(&LayerType, spec);
    LayerType.tp_methods = layerMethods;
    LayerType.tp_getset = layerAttributes;
}
