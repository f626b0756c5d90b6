// quendal.Harmonic, one harmonic of a note over the frames of a slice range: its record slots (a
// multiple the note lacks is added to it), its layers, the readings and setters of its pitch and
// volume over the range, the internal adjustments the scripting library's value objects call, and the
// operations of harmonic_type.h and note_harmonics.h. Relies on the harmonic part rules of
// script_api/harmonic_part_values.h, the body rebuild of document/harmonics/harmonic_layout.h and the value
// objects. Main thread, interpreter lock held; writes under the edit lock ScriptBeginTrackEdit takes.
#include "script_api/harmonic_type.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/harmonics/harmonic_layout.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "document/notes/note_shape_records.h"
#include "script_api/script_shape_recording.h"
#include "script_api/harmonic_part_values.h"
#include "script_api/layer_type.h"
#include "script_api/note_body_values.h"
#include "script_api/note_harmonics.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/slice_harmonic_edits.h"
#include "script_api/script_value_objects.h"
#include "script_api/slice_range_type.h"
#include "scripting/host/script_track_edit.h"

// Stays zeroed until FillHarmonicType gives it its slots, methods and attributes.
PyTypeObject HarmonicType{};

namespace {

// Stored amplitude that equals a script volume of 1.0; setters multiply by it and readings divide
// by it.
constexpr float kFullAmplitude = 32767.0f;

HarmonicObject* Of(PyObject* self) { return reinterpret_cast<HarmonicObject*>(self); }

bool Validate(PyObject* self) { return HarmonicValidate(self, nullptr); }

// The harmonic's entries: every layer of h over the range's frames.
HarmonicPart PartOf(PyObject* self) {
    // Follows sliceRange without a check, so self must have passed Validate first. The -1 in the
    // call below asks for every layer.
    const HarmonicObject* harmonic = Of(self);
    const IndexedRangeObject& frames = harmonic->sliceRange->range;
    return HarmonicPartOf(harmonic->sliceRange->note, static_cast<uint32_t>(harmonic->index), -1, frames.first,
                          frames.last);
}

NoteObject* NoteOf(PyObject* self) { return Of(self)->sliceRange->note; }

// Called before PartOf in each writer, so that the part's body pointers are looked up once the
// edit has begun. On false the caller returns its failure value and writes nothing.
bool BeginEdit(PyObject* self) {
    return ScriptBeginTrackEdit(NoteOf(self)->fep->fepId, NoteOf(self)->index, false, false, 0, true);
}

bool IsPercussion(PyObject* self) { return NoteDataIsPercussion(ScriptNoteBody(NoteOf(self))); }

// ---- record slots

PyObject* CreateHarmonic(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_alloc hands back zeroed memory, so the pointers InitHarmonic and ReleaseHarmonic test
    // start out null.
    auto* self = reinterpret_cast<HarmonicObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("Harmonic");
        return nullptr;
    }
    // Zero would be a valid index (the first multiple), so an unset one needs its own marker;
    // InitHarmonic uses it to recognise a fresh object.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

int InitHarmonic(PyObject* object, PyObject* arguments, PyObject* keywords) {
    HarmonicObject* self = Of(object);
    // One field set is enough to refuse. An init that failed in the argument checks or in
    // EnsureNoteHarmonic has set none of them, so it may be tried again.
    if (self->sliceRange != nullptr || self->index != kScriptNoneIndex || self->layers != nullptr) {
        return RefuseSecondInit("Harmonic");
    }
    PyObject* owner = nullptr;
    unsigned int index = 0;
    double progress = kScriptNotGiven;
    // Empty names make the three arguments positional only.
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!I|d", const_cast<char**>(names), &SliceRangeType, &owner,
                                     &index, &progress)) {
        return -1;
    }
    // The index counts from 0 and the message speaks of multiples: with a limit of 48, index 47 is
    // multiple 48 and is accepted, while index 48 is refused.
    if (index >= kMaxHarmonics) {
        PyErr_Format(PyExc_RuntimeError, "Harmonic multiple must not be greater than %d", static_cast<int>(kMaxHarmonics));
        return -1;
    }
    if (!SliceRangeValidate(owner, nullptr)) return -1;
    auto* range = reinterpret_cast<SliceRangeObject*>(owner);
    // May edit the note, so it runs after the owner has been validated and before the object takes
    // on any state.
    if (!EnsureNoteHarmonic(range->note, index)) return -1;
    // The Harmonic owns a reference to its slice range, which keeps sliceRange usable until
    // ReleaseHarmonic drops it.
    Py_INCREF(owner);
    self->sliceRange = range;
    self->index = static_cast<int32_t>(index);
    self->progress = progress;
    self->layers = new ScriptRegistry();
    self->layerGroups = new ScriptDependents();
    // Registration comes last, when index, layers and layerGroups are in place, so the range gets
    // a complete object.
    return SliceRangeRegisterHarmonic(range, object, self->index) ? 0 : -1;
}

// Shows the collector the cached value objects, the same references ClearHarmonic drops.
int TraverseHarmonic(PyObject* object, visitproc visit, void* arg) {
    return VisitValueCache(&Of(object)->values, visit, arg);
}

int ClearHarmonic(PyObject* object) {
    ClearValueCache(&Of(object)->values);
    return 0;
}

void ReleaseHarmonic(PyObject* object) {
    // Untracking comes first so that the collector cannot traverse an object whose fields are
    // being torn down.
    PyObject_GC_UnTrack(object);
    HarmonicObject* self = Of(object);
    // Weak references are cleared while the fields are still intact, since their callbacks may run
    // Python code.
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ScriptRegistryFree(self->layers);
    ScriptDependentsFree(self->layerGroups);
    ClearValueCache(&self->values);
    Py_CLEAR(self->sliceRange);
    Py_TYPE(object)->tp_free(object);
}

// ---- attributes

PyObject* GetLayers(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // Builds a new group on each read; nothing is cached here.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&LayerGroupType), "O", self);
}

PyObject* GetNumberOfLayers(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    const DLNoteData* body = ScriptNoteBody(NoteOf(self));
    // A note without a body reports 0 layers instead of raising.
    return PyLong_FromLong(body == nullptr ? 0 : body->layerCounts[Of(self)->index]);
}

PyObject* GetMultiple(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return PyLong_FromLong(static_cast<long>(Of(self)->index) + 1);
}

PyObject* GetProgress(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // Progress is set only when the creator passed the optional third argument; otherwise reading
    // it raises.
    if (Of(self)->progress == kScriptNotGiven) {
        PyErr_SetString(PyExc_RuntimeError, "Progress of Harmonic through a loop not available");
        return nullptr;
    }
    return PyFloat_FromDouble(Of(self)->progress);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // Each Harmonic has one cache slot for its volume and one for its pitch; SetVolume and
    // SetPitch rebind the same slots after writing.
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPitch(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::Pitch);
}

// Gives -1 because that is how a Python attribute setter reports a raised exception.
int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

// Turns the wanted volume into a ratio against the present mean and scales each entry by it, which
// keeps the balance between layers and frames. All checks that can refuse the value run before the
// edit begins.
int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!Validate(self)) return -1;
    // Python passes a null value for "del harmonic.volume".
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Harmonic's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "Harmonic", "volume", &amplitude, &unused)) return -1;
    // Negative amplitudes become 0. A volume of 0.5 gives 16383.5 on the stored scale.
    const float wanted = std::max(0.0f, static_cast<float>(amplitude) * kFullAmplitude);
    if (!BeginEdit(self)) return -1;
    const HarmonicPart part = PartOf(self);
    const double current = HarmonicPartVolume(part);
    // Silence cannot be scaled up, so the wanted level is shared equally among the layers instead.
    // The volume is a sum over layers: 16383.5 on 2 layers is 8191.75 each, stored as 8191. The
    // cap keeps the value within the amplitude range before it is cast.
    if (current == 0.0) {
        const uint32_t layers = HarmonicPartLayers(part);
        if (layers > 0) {
            HarmonicPartSetAmplitudes(part,
                                      static_cast<uint16_t>(std::min(kFullAmplitude, wanted / static_cast<float>(layers))));
        }
    } else {
        // A present mean of 8000 and a wanted 16000 give ratio 2. A ratio of exactly 1 writes
        // nothing.
        const float ratio = wanted / static_cast<float>(current);
        if (ratio != 1.0f) HarmonicPartScaleAmplitudes(part, ratio);
    }
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

// Scales each frequency by wanted over present mean pitch, so differences between layers and over
// time keep their proportions instead of being flattened to one value.
int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!Validate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Harmonic's pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Pitch, value, "Harmonic", "pitch", &hertz, &unused)) return -1;
    // Percussion bodies have no frequencies to write, so the assignment succeeds without effect.
    // It still comes after the value check, so a wrong type raises for them too.
    if (IsPercussion(self)) return 0;
    const float pitch = ClampHarmonicPitch(static_cast<float>(hertz));
    if (!BeginEdit(self)) return -1;
    // Made after the edit has begun and before PartOf, which looks up target and reference afresh;
    // a part taken earlier would hold the bodies found before this step.
    NoteEditCopyCreate(NoteOf(self)->fep->fepId, ScriptNoteRecord(NoteOf(self)));
    const HarmonicPart part = PartOf(self);
    const float current = HarmonicPartPitch(part);
    // From 220 to 440 the ratio is 2. A present pitch of 0 gives ratio 0, which avoids the
    // division and makes the scaling rule write the fallback, the wanted pitch itself.
    const double ratio = current != 0.0f ? static_cast<double>(pitch) / current : 0.0;
    HarmonicPartScaleFrequencies(part, ratio, pitch);
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::Pitch, value) ? 0 : -1;
}

// ---- methods

PyObject* LayerMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!Validate(self)) return nullptr;
    // Parsing is left to the shared helper, which is handed the Layer type and this harmonic as
    // the owner.
    return ParseNumberArgument(arguments, keywords, "number", &LayerType, self);
}

PyObject* InternalPitch(PyObject* self, PyObject*) {
    if (!Validate(self)) return nullptr;
    // Gives a pair, the mean frequency and a constant True, whereas _internal_volume gives a bare
    // float.
    return Py_BuildValue("dO", static_cast<double>(HarmonicPartPitch(PartOf(self))), Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    if (!Validate(self)) return nullptr;
    // Back to the script's scale: a mean of 16383.5 reads as 0.5.
    return PyFloat_FromDouble(HarmonicPartVolume(PartOf(self)) / kFullAmplitude);
}

// Shifts the mean pitch by a number of semitones, scales the entries by the resulting ratio as
// SetPitch does, and returns the new pitch in hertz.
PyObject* AdjustMidiNumber(PyObject* self, PyObject* arguments) {
    if (!Validate(self)) return nullptr;
    PyObject* by = nullptr;
    int formant = 0;
    if (!PyArg_ParseTuple(arguments, "Op", &by, &formant)) return nullptr;
    // Any true second argument is refused before anything is touched; only the plain shift exists
    // for a single harmonic.
    if (formant != 0) {
        PyErr_SetString(PyExc_RuntimeError, "pitch could not be adjusted");
        return nullptr;
    }
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "pitch can only be adjusted by a number of semitones");
        return nullptr;
    }
    const double semitones = ScriptNumberValue(by);
    // The conversion returns a plain double, so a failure shows only as a pending exception.
    if (PyErr_Occurred() != nullptr) return nullptr;
    // Percussion has no pitch to move: 0.0 is returned and no edit begins.
    if (IsPercussion(self)) return PyFloat_FromDouble(0.0);
    if (!BeginEdit(self)) return nullptr;
    NoteEditCopyCreate(NoteOf(self)->fep->fepId, ScriptNoteRecord(NoteOf(self)));
    const HarmonicPart part = PartOf(self);
    const float current = HarmonicPartPitch(part);
    // A mean of 220 shifted by 12 semitones becomes 440, ratio 2. When the mean is 0 the ratio is
    // 0 too, so every entry takes the fallback.
    const float shifted = ShiftBySemitones(current, static_cast<float>(semitones));
    const float ratio = current != 0.0f ? shifted / current : 0.0f;
    // Unlike SetPitch, the fallback is derived from the body and the harmonic as well as the
    // shifted pitch.
    HarmonicPartScaleFrequencies(part, ratio, FallbackFrequency(part.target, part.harmonic, shifted));
    // This is the computed target, not a fresh reading of the body.
    return PyFloat_FromDouble(shifted);
}

// Registered with METH_O, so by is the argument itself and not a tuple.
PyObject* AdjustDb(PyObject* self, PyObject* by) {
    if (!Validate(self)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Volume can only be adjusted by a number of decibels");
        return nullptr;
    }
    const double decibels = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (!BeginEdit(self)) return nullptr;
    const HarmonicPart part = PartOf(self);
    // Zero decibels uses exactly 1, free of rounding in the conversion. The scaling still runs,
    // because the return value needs the sum it gives back.
    const float gain = decibels == 0.0 ? 1.0f : DecibelsToGain(static_cast<float>(decibels));
    const double sum = HarmonicPartScaleAmplitudes(part, gain);
    const int32_t frames = HarmonicPartFrames(part);
    // Mean volume on the script's scale: 2 layers of 8000 over 4 frames sum to 64000, which is
    // 16000 a frame and about 0.488. The test on frames keeps an empty range from dividing by 0.
    return PyFloat_FromDouble(frames == 0 ? 0.0 : sum / frames / kFullAmplitude);
}

// The step through void (*)() lets a three-argument function sit in a PyCFunction field without a
// cast warning. Such an entry must carry METH_KEYWORDS, or Python would call it with two
// arguments.
PyCFunction Keywords(PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyMethodDef harmonicMethods[] = {
    {"layer", Keywords(LayerMethod), METH_VARARGS | METH_KEYWORDS, ":param int number:\n:rtype: quendal.Layer"},
    {"copy_to", Keywords(HarmonicCopyToMethod), METH_VARARGS | METH_KEYWORDS,
     ":param note:\n:type: quendal.Note or None\n:param time:\n:type: float or None\n:rtype: quendal.Harmonic"},
    {"_adjust_midi_number", AdjustMidiNumber, METH_VARARGS, nullptr},
    {"_adjust_db", AdjustDb, METH_O, nullptr},
    {"_internal_pitch", InternalPitch, METH_NOARGS, nullptr},
    {"_internal_volume", InternalVolume, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes an attribute read-only; only volume and pitch can be assigned.
PyGetSetDef harmonicAttributes[] = {
    {"layers", GetLayers, nullptr, ":rtype: quendal.LayerGroup", nullptr},
    {"number_of_layers", GetNumberOfLayers, nullptr, ":rtype: int", nullptr},
    {"multiple", GetMultiple, nullptr, ":rtype: int", nullptr},
    {"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr},
    {"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// New references to the harmonic's live Layers (the walks may release objects).
std::vector<LayerObject*> LiveLayers(const HarmonicObject* harmonic) {
    // The caller must Py_DECREF every Layer it gets. A null harmonic or one without a registry
    // gives an empty list, and entries whose Layer is gone are skipped.
    std::vector<LayerObject*> layers;
    if (harmonic == nullptr || harmonic->layers == nullptr) return layers;
    for (const auto& entry : *harmonic->layers) {
        PyObject* object = ScriptWeakTarget(entry.second);
        if (object == nullptr || !PyObject_TypeCheck(object, &LayerType)) continue;
        Py_INCREF(object);
        layers.push_back(reinterpret_cast<LayerObject*>(object));
    }
    return layers;
}

}  // namespace

// Makes sure the note's body has the harmonic of this index, adding it with one layer if needed. A
// note without record or body, or an index beyond the limit, counts as success with nothing done.
bool EnsureNoteHarmonic(NoteObject* note, uint32_t harmonic) {
    DLNote* record = ScriptNoteRecord(note);
    if (record == nullptr || record->part.body == nullptr || harmonic >= kMaxHarmonics) return true;
    const uint32_t fepId = note->fep->fepId;
    // The tidy at the end of the script call may drop harmonics left without layers.
    DLNoteShapeRecord(fepId, record, kShapeHarmonicCount, false);
    // Sits before the early return below, so the recorded count is reset even when the harmonic
    // already exists and nothing is added.
    NoteShapeRecord* shape = NoteShapeRecordFind(record->part.body->id);
    if (shape != nullptr) shape->harmonicCount = 0;
    // The count is one past the last index: with 4 harmonics, index 3 exists and index 4 has to be
    // added.
    if (record->part.body->harmonicCount > harmonic) return true;
    if (!ScriptBeginTrackEdit(fepId, note->index, false, false, 0, true)) return false;
    // Fetched again because beginning the edit may have changed what the earlier pointer referred
    // to.
    record = ScriptNoteRecord(note);
    DLNoteData* body = record->part.body;
    // The new counts are prepared in a copy, so the body's own stay untouched until the rebuild
    // compares and replaces them.
    uint8_t counts[kMaxHarmonics];
    std::memcpy(counts, body->layerCounts, sizeof counts);
    // Raises a count of 0 to 1 and leaves higher counts alone. For index 5 on a body of 3
    // harmonics the total below becomes 6, while the counts of indexes 3 and 4 are passed on as
    // the body had them.
    counts[harmonic] = std::max<uint8_t>(counts[harmonic], 1);
    const uint32_t harmonics = std::max<uint32_t>(harmonic + 1, body->harmonicCount);
    const double step = DLNoteTimeStep(record, note->fep->track);
    // A result of 0 means the rebuild failed and is turned into a Python exception; InitHarmonic
    // then gives up before setting any field.
    if (NoteDataRebuildHarmonics(body, kFramesOfBody, harmonics, counts, kKeepPercussion, step) == 0) {
        PyErr_SetString(PyExc_RuntimeError, "Could not access Harmonic multiple due to a memory allocation problem");
        return false;
    }
    return true;
}

// The layer's index is the registry key, so it must be set before this call, just as InitHarmonic
// sets its own before registering with the range.
bool HarmonicRegisterLayer(HarmonicObject* harmonic, PyObject* layer) {
    return ScriptRegistryAdd(harmonic->layers, reinterpret_cast<LayerObject*>(layer)->index, layer);
}

bool HarmonicAddDependent(HarmonicObject* harmonic, PyObject* layerGroup) {
    return ScriptDependentsAdd(harmonic->layerGroups, layerGroup);
}

void HarmonicShiftLayerFrames(HarmonicObject* harmonic, int32_t position, int32_t count) {
    if (count == 0) return;
    // Each Layer is held by its own reference during the call and released straight after, so a
    // Layer dropped along the way cannot vanish under the loop.
    for (LayerObject* layer : LiveLayers(harmonic)) {
        LayerShiftFrames(layer, position, count);
        Py_DECREF(layer);
    }
}

void HarmonicMoveLayerFrames(HarmonicObject* harmonic, int32_t from, int32_t to, int32_t count) {
    // A block moved onto itself or a block without frames changes no position, so the Layers are
    // left alone.
    if (from == to || count < 1) return;
    for (LayerObject* layer : LiveLayers(harmonic)) {
        LayerMoveFrames(layer, from, to, count);
        Py_DECREF(layer);
    }
}

void FillHarmonicType() {
    ScriptTypeSpec spec{};
    // Collection needs the traverse and clear slots set below, and goes with the untracking in
    // ReleaseHarmonic.
    spec.collected = true;
    spec.name = "quendal.Harmonic";
    spec.size = sizeof(HarmonicObject);
    // Makes the type weakly referenceable through the weakList field, which ReleaseHarmonic
    // clears.
    spec.weakListOffset = offsetof(HarmonicObject, weakList);
    spec.create = CreateHarmonic;
    spec.init = InitHarmonic;
    spec.release = ReleaseHarmonic;
    spec.traverse = TraverseHarmonic;
    spec.clear = ClearHarmonic;
    FillScriptType(&HarmonicType, spec);
    HarmonicType.tp_methods = harmonicMethods;
    HarmonicType.tp_getset = harmonicAttributes;
}
