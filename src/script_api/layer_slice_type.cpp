// quendal.LayerSlice, one frame of one amplitude layer of one harmonic of a note: its record slots (a
// frame past the note lengthens it), its readings and setters of volume and pitch, its stereo phases
// and the internal adjustments the scripting library's value objects call. Old values are read from the
// note's reference body and new ones written into its own body (script_api/note_body_values.h). Relies
// on the note's records, the slice insertion of document/notes/slice_editing.h, the phase packing of
// document/notes/note_record.h and the value objects. Main thread, interpreter lock held; writes under the edit
// lock ScriptBeginTrackEdit takes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "script_api/script_shape_recording.h"
#include "script_api/harmonic_part_values.h"
#include "script_api/layer_type.h"
#include "script_api/note_body_values.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_track_edit.h"

// Exposes one frame of one layer of a harmonic to scripts as an object holding a counted reference
// to its layer and a zero-based frame index; the amplitudes, frequencies and phases stay in the
// note. Each access validates the slice first and then follows the chain from layer to note to
// find the entry. Writers open a track edit before they build the part they change, and pitch
// writers also create the note's edit copy in between. Volume, pitch and phase objects are cached
// in the slice, while the underscored methods work on the stored entry.
PyTypeObject LayerSliceType{};

namespace {

// The stored amplitude that stands for volume 1.0. Volumes are multiplied by it on writing and
// divided by it on reading, so 0.5 is stored as 16383 and reads back as about 0.49998.
constexpr float kFullAmplitude = 32767.0f;
// The range an assigned frequency is held to: 5 Hz to 48 times 2217 Hz.
constexpr float kLowestFrequency = 5.0f;
constexpr float kHighestFrequency = 48.0f * 2217.0f;

LayerSliceObject* Of(PyObject* self) { return reinterpret_cast<LayerSliceObject*>(self); }

NoteObject* NoteOf(const LayerSliceObject* slice) { return slice->layer->harmonic->sliceRange->note; }
uint32_t HarmonicOf(const LayerSliceObject* slice) { return static_cast<uint32_t>(slice->layer->harmonic->index); }
uint32_t LayerIndexOf(const LayerSliceObject* slice) { return static_cast<uint32_t>(slice->layer->index); }

// The slice's one entry: layer l of harmonic h at its frame.
HarmonicPart PartOf(PyObject* self) {
    // The entry is a span of one frame, hence the same index given twice. Writers call this after
    // BeginEdit and any NoteEditCopyCreate, so that the part is built on the note as those steps
    // leave it.
    const LayerSliceObject* slice = Of(self);
    return HarmonicPartOf(NoteOf(slice), HarmonicOf(slice), slice->layer->index, slice->index, slice->index);
}

// Opens the edit each writer needs before touching the note; on false the caller returns its
// failure value at once. The phase methods pass commit as true, volume and pitch changes as false.
bool BeginEdit(PyObject* self, bool commit) {
    const NoteObject* note = NoteOf(Of(self));
    return ScriptBeginTrackEdit(note->fep->fepId, note->index, commit, false, 0, true);
}

bool IsPercussion(PyObject* self) { return NoteDataIsPercussion(ScriptNoteBody(NoteOf(Of(self)))); }

// True when body has layer l of harmonic h at frame position t.
bool HasEntry(const DLNoteData* body, uint32_t h, uint32_t l, int32_t t) {
    return body != nullptr && h < body->harmonicCount && l < body->layerCounts[h] && body->harmonics[h] != nullptr &&
           t >= 0 && t < NoteDataFrameCount(body);
}

// ---- record slots

PyObject* CreateLayerSlice(PyTypeObject* type, PyObject*, PyObject*) {
    auto* self = reinterpret_cast<LayerSliceObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("LayerSlice");
        return nullptr;
    }
    // tp_alloc returns zeroed memory, which suits the pointers, but 0 is a real frame, so the
    // index needs its own unset marker. InitLayerSlice tests it to refuse a second call.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// Lengthens the validated layer's note with silent frames so that it holds frame `frame` (no time
// limit, the track's extent left as it is).
bool LengthenNoteTo(NoteObject* note, int32_t frame) {
    const int32_t frames = ScriptNoteFrameCount(note);
    if (frame < frames) return true;
    const uint32_t fepId = note->fep->fepId;
    if (!ScriptBeginTrackEdit(fepId, note->index, true, false, 0, true)) return false;
    DLNote* record = ScriptNoteRecord(note);
    DLNoteShapeRecord(fepId, record, 4, false);
    // A note of 10 frames asked for frame 12 needs 12 - 10 + 1 = 3 more, inserted at 10, right
    // behind its last frame. Fewer inserted than wanted counts as a failure.
    const int32_t wanted = frame - frames + 1;
    if (NoteInsertSlices(record, frames, wanted, false, note->fep->track, static_cast<int32_t>(fepId),
                         static_cast<uint32_t>(note->index)) < wanted) {
        return SetScriptError(PyExc_RuntimeError, "Could not create LayerSlice", ScriptSuffix::Recurrence);
    }
    return true;
}

int InitLayerSlice(PyObject* object, PyObject* arguments, PyObject* keywords) {
    LayerSliceObject* self = Of(object);
    if (self->layer != nullptr || self->index != kScriptNoneIndex || self->values.pitch != nullptr ||
        self->values.volume != nullptr) {
        return RefuseSecondInit("LayerSlice");
    }
    PyObject* owner = nullptr;
    int frame = 0;
    double progress = kScriptNotGiven;
    static const char* names[] = {"", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!i|d", const_cast<char**>(names), &LayerType, &owner, &frame,
                                     &progress)) {
        return -1;
    }
    frame = std::max(frame, 0);
    // Validation must come before the note is reached through the layer's pointers. The note is
    // lengthened before any field is set, so if that fails the slice is still fresh and may be
    // initialised again.
    if (!LayerValidate(owner, nullptr)) return -1;
    auto* layer = reinterpret_cast<LayerObject*>(owner);
    if (!LengthenNoteTo(layer->harmonic->sliceRange->note, frame)) return -1;
    Py_INCREF(owner);
    self->layer = layer;
    self->index = frame;
    self->progress = progress;
    // Registered last, with its fields set, so that the layer can move the slice's index when
    // frames of the note are inserted, removed or moved.
    return LayerRegisterSlice(layer, object) ? 0 : -1;
}

// The cached Phase is made with this slice as its argument and so can refer back to it, a cycle
// that reference counting alone cannot free. The reference to the layer is not reported;
// ReleaseLayerSlice drops it.
int TraverseLayerSlice(PyObject* object, visitproc visit, void* arg) {
    Py_VISIT(Of(object)->phase);
    return VisitValueCache(&Of(object)->values, visit, arg);
}

int ClearLayerSlice(PyObject* object) {
    Py_CLEAR(Of(object)->phase);
    ClearValueCache(&Of(object)->values);
    return 0;
}

void ReleaseLayerSlice(PyObject* object) {
    // Untracked before anything is dropped, so that the collector does not visit a half-released
    // slice. Weak references go before the fields, since their callbacks can run Python code.
    PyObject_GC_UnTrack(object);
    LayerSliceObject* self = Of(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ClearLayerSlice(object);
    Py_CLEAR(self->layer);
    Py_TYPE(object)->tp_free(object);
}

// ---- attributes

PyObject* GetPosition(PyObject* self, void*) {
    if (!LayerSliceValidate(self)) return nullptr;
    return PyLong_FromLong(static_cast<long>(Of(self)->index) + 1);
}

PyObject* GetProgress(PyObject* self, void*) {
    if (!LayerSliceValidate(self)) return nullptr;
    // A slice made without the third argument has no progress, and reading it raises instead of
    // returning the marker.
    if (Of(self)->progress == kScriptNotGiven) {
        PyErr_SetString(PyExc_RuntimeError, "Progress of LayerSlice through a loop not available");
        return nullptr;
    }
    return PyFloat_FromDouble(Of(self)->progress);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!LayerSliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPitch(PyObject* self, void*) {
    if (!LayerSliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::Pitch);
}

// The library's Phase, made with the slice on first read and cached.
PyObject* GetPhase(PyObject* self, void*) {
    if (!LayerSliceValidate(self)) return nullptr;
    LayerSliceObject* slice = Of(self);
    if (slice->phase == nullptr) {
        if (ScriptingModule == nullptr) {
            SetScriptError(PyExc_RuntimeError, "The quendal module is not available", ScriptSuffix::Report);
            return nullptr;
        }
        PyObject* phaseClass = PyObject_GetAttrString(ScriptingModule, "Phase");
        if (phaseClass == nullptr) return nullptr;
        slice->phase = PyObject_CallFunctionObjArgs(phaseClass, self, nullptr);
        Py_DECREF(phaseClass);
        if (slice->phase == nullptr) return nullptr;
    }
    Py_INCREF(slice->phase);
    return slice->phase;
}

int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!LayerSliceValidate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A LayerSlice's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "LayerSlice", "volume", &amplitude, &unused)) return -1;
    // The two limits keep the later cast to 16 bits in range: a value of -0.2 would become 0 and
    // 2.0 would become 32767. The cast then drops the fraction.
    const float wanted = std::max(0.0f, static_cast<float>(amplitude * kFullAmplitude));
    if (!BeginEdit(self, false)) return -1;
    HarmonicPartSetAmplitudes(PartOf(self), static_cast<uint16_t>(std::min(wanted, kFullAmplitude)));
    // The cached Volume is rebound only after the amplitude is written, so an edit that cannot be
    // opened leaves the old one in place.
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!LayerSliceValidate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A LayerSlice's pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Pitch, value, "LayerSlice", "pitch", &hertz, &unused)) return -1;
    // A percussion note accepts the assignment without an error and changes nothing, the cached
    // Pitch included. The test stands after the value check, so a wrong type still raises.
    if (IsPercussion(self)) return 0;
    if (!BeginEdit(self, false)) return -1;
    NoteEditCopyCreate(NoteOf(Of(self))->fep->fepId, ScriptNoteRecord(NoteOf(Of(self))));
    const float pitch = std::clamp(static_cast<float>(hertz), kLowestFrequency, kHighestFrequency);
    // The ratio is 0, so the new frequency rests on the third argument and not on a multiple of
    // the old one. After the clamp above, 2 Hz arrives here as 5 and nothing exceeds 106416 Hz.
    HarmonicPartScaleFrequencies(PartOf(self), 0.0, pitch);
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::Pitch, value) ? 0 : -1;
}

// ---- methods

PyObject* AdjustMidiNumber(PyObject* self, PyObject* arguments) {
    // Returns the new pitch in hertz, not the semitones applied, and 0.0 for percussion, which is
    // left untouched. The arguments are checked before the percussion test, so bad ones raise
    // there too.
    if (!LayerSliceValidate(self)) return nullptr;
    PyObject* by = nullptr;
    int formant = 0;
    if (!PyArg_ParseTuple(arguments, "O|p", &by, &formant)) return nullptr;
    if (formant != 0) {
        PyErr_SetString(PyExc_RuntimeError, "pitch could not be adjusted");
        return nullptr;
    }
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "pitch can only be adjusted by a number of semitones");
        return nullptr;
    }
    const double semitones = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (IsPercussion(self)) return PyFloat_FromDouble(0.0);
    if (!BeginEdit(self, false)) return nullptr;
    NoteEditCopyCreate(NoteOf(Of(self))->fep->fepId, ScriptNoteRecord(NoteOf(Of(self))));
    const HarmonicPart part = PartOf(self);
    const float current = HarmonicPartPitch(part);
    const float shifted = ShiftBySemitones(current, static_cast<float>(semitones));
    // A current pitch of 0 allows no ratio, so 0.0 is passed instead of dividing, together with a
    // fallback frequency. Going from 440 to 880 Hz gives a ratio of 2.
    const double ratio = current != 0.0f ? static_cast<double>(shifted) / current : 0.0;
    HarmonicPartScaleFrequencies(part, ratio, FallbackFrequency(part.target, part.harmonic, shifted));
    return PyFloat_FromDouble(shifted);
}

PyObject* AdjustDb(PyObject* self, PyObject* by) {
    if (!LayerSliceValidate(self)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Volume can only be adjusted by a number of decibels");
        return nullptr;
    }
    const double decibels = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (!BeginEdit(self, false)) return nullptr;
    // Exactly 0 dB takes the gain 1 directly, free of any rounding in the conversion. The
    // amplitude reported by the scaling is returned on the volume scale, divided by 32767.
    const float gain = decibels == 0.0 ? 1.0f : DecibelsToGain(static_cast<float>(decibels));
    return PyFloat_FromDouble(HarmonicPartScaleAmplitudes(PartOf(self), gain) / kFullAmplitude);
}

// The half of the phase pair a Channel stands for (0 the low, 1 the high half); -1 with the TypeError
// when channel is not a Channel of the library.
int ChannelHalf(PyObject* channel) {
    // A missing module, a missing class, a foreign object and a value other than 0 or 1 all end in
    // this one TypeError, with any earlier error cleared first. Only an error raised by the
    // instance check itself is passed on unchanged.
    constexpr const char* kNotChannel = "'channel' must be CHANNEL_LEFT or CHANNEL_RIGHT";
    PyObject* channelClass = ScriptingModule != nullptr ? PyObject_GetAttrString(ScriptingModule, "Channel") : nullptr;
    if (channelClass == nullptr) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, kNotChannel);
        return -1;
    }
    const int instance = PyObject_IsInstance(channel, channelClass);
    Py_DECREF(channelClass);
    if (instance < 0) return -1;
    const long half = instance == 1 ? PyLong_AsLong(channel) : -1;
    if (half != 0 && half != 1) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, kNotChannel);
        return -1;
    }
    return static_cast<int>(half);
}

PyObject* GetPhaseMethod(PyObject* self, PyObject* channel) {
    if (!LayerSliceValidate(self)) return nullptr;
    const int half = ChannelHalf(channel);
    if (half < 0) return nullptr;
    // An edit is opened for this read only when edit copies are pending; otherwise the phase is
    // read without one. The part is built afterwards, so it reflects the committed state.
    NoteObject* note = NoteOf(Of(self));
    // Phases follow earlier pitch edits only once the note's pending edit copies are committed.
    if (NoteEditCopyExists(note->fep->fepId, ScriptNoteRecord(note)) != 0 && !BeginEdit(self, true)) return nullptr;
    const HarmonicPart part = PartOf(self);
    const uint32_t l = LayerIndexOf(Of(self));
    const int32_t t = Of(self)->index;
    if (!HasEntry(part.reference, part.harmonic, l, t)) return PyFloat_FromDouble(0.0);
    // Layers lie one after another, each as long as the body's frame count: layer 2, frame 7 in a
    // body of 100 frames is element 207. The count must come from the same body as the array,
    // because the part carries two bodies.
    const uint32_t packed = part.reference->harmonics[part.harmonic]->phase[size_t{l} * NoteDataFrameCount(part.reference) + t];
    double left = 0.0;
    double right = 0.0;
    DLUnpackPhasePair(packed, &left, &right);
    return PyFloat_FromDouble((half == 0 ? left : right) * 180.0 / std::numbers::pi);
}

PyObject* SetPhaseMethod(PyObject* self, PyObject* arguments) {
    if (!LayerSliceValidate(self)) return nullptr;
    PyObject* channel = nullptr;
    double degrees = 0.0;
    if (!PyArg_ParseTuple(arguments, "Od", &channel, &degrees)) return nullptr;
    const int half = ChannelHalf(channel);
    if (half < 0) return nullptr;
    if (!BeginEdit(self, true)) return nullptr;
    const HarmonicPart part = PartOf(self);
    const uint32_t l = LayerIndexOf(Of(self));
    const int32_t t = Of(self)->index;
    if (HasEntry(part.target, part.harmonic, l, t)) {
        uint32_t& packed = part.target->harmonics[part.harmonic]->phase[size_t{l} * NoteDataFrameCount(part.target) + t];
        double left = 0.0;
        double right = 0.0;
        // Both channels share one packed number, so the pair is unpacked, one half replaced and
        // both written back; packing one alone would lose the other. 90 degrees becomes pi / 2.
        DLUnpackPhasePair(packed, &left, &right);
        (half == 0 ? left : right) = degrees * std::numbers::pi / 180.0;
        DLPackPhasePair(&packed, left, right);
    }
    Py_RETURN_NONE;
}

// A percussion body keeps one frequency per layer.
PyObject* InternalPitch(PyObject* self, PyObject*) {
    if (!LayerSliceValidate(self)) return nullptr;
    const HarmonicPart part = PartOf(self);
    const uint32_t l = LayerIndexOf(Of(self));
    const DLNoteData* source = part.reference;
    double value = 0.0;
    if (source != nullptr && part.harmonic < source->harmonicCount && l < source->layerCounts[part.harmonic] &&
        source->harmonics[part.harmonic] != nullptr) {
        // HasEntry is not used here because it tests the frame count, while frequencies have a
        // count of their own. With n = 1, each frame of layer 2 reads element 0 + 2 * 1 = 2; with
        // n = 100, frame 7 reads element 207. The n > 0 test keeps n - 1 from giving a negative
        // index.
        const int32_t n = NoteDataPitchFrameCount(source);
        if (n > 0) value = source->harmonics[part.harmonic]->frequency[std::min(Of(self)->index, n - 1) + size_t{l} * n];
    }
    return Py_BuildValue("dO", value, Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    if (!LayerSliceValidate(self)) return nullptr;
    const HarmonicPart part = PartOf(self);
    const uint32_t l = LayerIndexOf(Of(self));
    const int32_t t = Of(self)->index;
    if (!HasEntry(part.reference, part.harmonic, l, t)) return PyFloat_FromDouble(0.0);
    const uint16_t amplitude =
        part.reference->harmonics[part.harmonic]->amplitude[size_t{l} * NoteDataFrameCount(part.reference) + t];
    return PyFloat_FromDouble(amplitude / kFullAmplitude);
}

// METH_O hands over the bare argument and METH_VARARGS a tuple, so each flag must match how its
// function reads the second parameter.
PyMethodDef layerSliceMethods[] = {
    {"_adjust_midi_number", AdjustMidiNumber, METH_VARARGS, nullptr},
    {"_adjust_db", AdjustDb, METH_O, nullptr},
    {"_get_phase", GetPhaseMethod, METH_O, nullptr},
    {"_set_phase", SetPhaseMethod, METH_VARARGS, nullptr},
    {"_internal_pitch", InternalPitch, METH_NOARGS, nullptr},
    {"_internal_volume", InternalVolume, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes position, progress and phase read-only; single phase values are changed
// through _set_phase.
PyGetSetDef layerSliceAttributes[] = {
    {"position", GetPosition, nullptr, ":rtype: int", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr},
    {"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr},
    {"phase", GetPhase, nullptr, ":rtype: quendal.Phase", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void FillLayerSliceType() {
    ScriptTypeSpec spec{};
    // This flag belongs with the traverse and clear slots below, and it must stay true because
    // ReleaseLayerSlice untracks the object without testing it.
    spec.collected = true;
    spec.name = "quendal.LayerSlice";
    spec.size = sizeof(LayerSliceObject);
    spec.weakListOffset = offsetof(LayerSliceObject, weakList);
    spec.create = CreateLayerSlice;
    spec.init = InitLayerSlice;
    spec.release = ReleaseLayerSlice;
    spec.traverse = TraverseLayerSlice;
    spec.clear = ClearLayerSlice;
    FillScriptType(&LayerSliceType, spec);
    LayerSliceType.tp_methods = layerSliceMethods;
    LayerSliceType.tp_getset = layerSliceAttributes;
}
