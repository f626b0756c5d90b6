// quendal.Slice, one frame of a note, optionally narrowed to the harmonics a slice range selects: its
// record slots (a position past the note lengthens it), its readings of pitch, formant pitch, volume
// and panning, their setters and the internal adjustments the scripting library's value objects call.
// Old values are read from the note's reference body and new ones written into its own body
// (script_api/note_body_values.h). Relies on the note's records, the slice insertion of
// document/notes/slice_editing.h, the body readers and the value objects. Main thread, interpreter lock held;
// writes under the edit lock ScriptBeginTrackEdit takes.
#include <algorithm>
#include <cmath>

#include "document/notes/body_measurements.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "script_api/note_mean_pan.h"
#include "script_api/script_shape_recording.h"
#include "script_api/note_body_values.h"
#include "script_api/note_type.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_type_slots.h"
#include "script_api/script_validators.h"
#include "script_api/slice_harmonic_edits.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

// Gives scripts one frame of a note as a Python object that holds a note, a zero-based frame index
// and perhaps a slice range. The readers, setters and adjustments start with SliceValidate and
// then gather what they need into a Work. A writer opens the track edit and gathers a second Work
// afterwards, because pointers taken before the edit must not be written through. The attributes
// hand out value objects kept in the slice's values cache, while the underscore methods give the
// plain numbers. FillSliceType has to run before the type can be used, since SliceType starts out
// empty.
PyTypeObject SliceType{};

namespace {

// The longest a note may be made by lengthening it for a slice, in seconds.
constexpr int kLongestNoteSeconds = 30;
// Script volume 1.0 corresponds to this amplitude: readings are divided by it and SetVolume
// multiplies by it.
constexpr float kFullAmplitude = 32767.0f;

SliceObject* Of(PyObject* self) { return reinterpret_cast<SliceObject*>(self); }

// ---- record slots

PyObject* CreateSlice(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_alloc zero-fills the object, so note, sliceRange, weakList and the value cache start as
    // null. ReleaseSlice depends on that when InitSlice fails or never runs.
    auto* self = reinterpret_cast<SliceObject*>(type->tp_alloc(type, 0));
    if (self == nullptr) {
        SetAllocationError("Slice");
        return nullptr;
    }
    // Zero is a real frame, so the zero-filled index cannot mean "not initialised". InitSlice
    // looks for this marker to recognise a fresh object.
    self->index = kScriptNoneIndex;
    self->progress = kScriptNotGiven;
    return reinterpret_cast<PyObject*>(self);
}

// Lengthens the validated note with silent frames so that it holds frame `position`.
bool LengthenNoteTo(NoteObject* note, int32_t position) {
    // Frames are numbered from 0, so a note of 8 frames already holds positions 0 to 7 and returns
    // here without an edit.
    const int32_t frames = ScriptNoteFrameCount(note);
    if (position < frames) return true;
    const int32_t track = note->fep->track;
    const float step = DLNoteTimeStep(ScriptNoteRecord(note), track);
    // The test is on the length the note would have, position + 1 frames. With a step of 0.5
    // seconds, position 59 gives exactly 30 seconds and passes, while position 60 gives 30.5 and
    // is refused. It comes before the edit begins, so a refusal leaves the note as it was.
    if (step * static_cast<float>(position + 1) > static_cast<float>(kLongestNoteSeconds)) {
        PyErr_Format(PyExc_RuntimeError, "Slice 'at' time must not be greater than %d seconds", kLongestNoteSeconds);
        return false;
    }
    const uint32_t fepId = note->fep->fepId;
    if (!ScriptBeginTrackEdit(fepId, note->index, true, false, 0, true)) return false;
    // Looked up only once the edit has begun, so that no record pointer from before it is used for
    // the insertion.
    DLNote* record = ScriptNoteRecord(note);
    DLNoteShapeRecord(fepId, record, 4, false);
    // Counts the missing frames including the requested one: with 8 frames and position 10, three
    // are inserted, becoming frames 8, 9 and 10.
    const int32_t wanted = position - frames + 1;
    // Insertion starts at the old frame count, which is the end of the note. Getting fewer frames
    // than wanted counts as failure, because the requested position would still not exist.
    if (NoteInsertSlices(record, frames, wanted, false, track, static_cast<int32_t>(fepId),
                         static_cast<uint32_t>(note->index)) < wanted) {
        return SetScriptError(PyExc_RuntimeError, "Could not create Slice", ScriptSuffix::Recurrence);
    }
    // The record is fetched again after the insertion so that the track's extent is updated from
    // the lengthened note's end.
    DLTrackUpdateExtent(static_cast<uint16_t>(track), ScriptNoteRecord(note)->placementEnd);
    return true;
}

int InitSlice(PyObject* object, PyObject* arguments, PyObject* keywords) {
    SliceObject* self = Of(object);
    // Python code can call __init__ again on a live object. Overwriting the fields then would lose
    // the references already held, so a second call is refused.
    if (self->note != nullptr || self->sliceRange != nullptr || self->index != kScriptNoneIndex) {
        return RefuseSecondInit("Slice");
    }
    PyObject* note = nullptr;
    int position = 0;
    PyObject* sliceRange = nullptr;
    double progress = kScriptNotGiven;
    // Empty names make the arguments positional-only; passing one by keyword raises a TypeError.
    static const char* names[] = {"", "", "", "", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!i|O!d", const_cast<char**>(names), &NoteType, &note,
                                     &position, &SliceRangeType, &sliceRange, &progress)) {
        return -1;
    }
    // A negative position selects the first frame and is not an error.
    position = std::max(position, 0);
    if (!NoteValidate(note, nullptr)) return -1;
    if (sliceRange != nullptr && !SliceRangeValidate(sliceRange, nullptr)) return -1;
    auto* owner = reinterpret_cast<NoteObject*>(note);
    // Runs before any field is set, so if lengthening fails the object stays uninitialised and
    // holds no references.
    if (!LengthenNoteTo(owner, position)) return -1;
    // The parsed arguments are borrowed references. The slice takes its own on the note and on the
    // optional range, and ReleaseSlice gives them back.
    Py_INCREF(note);
    self->note = owner;
    Py_XINCREF(sliceRange);
    self->sliceRange = sliceRange;
    self->index = position;
    self->progress = progress;
    // Registration comes last, when the fields are complete. If it fails, the references already
    // stored are dropped by ReleaseSlice.
    return NoteRegisterSlice(self->note, object) ? 0 : -1;
}

// Reports only the cached value objects to the garbage collector. The references to the note and
// the range are not visited.
int TraverseSlice(PyObject* object, visitproc visit, void* arg) {
    return VisitValueCache(&Of(object)->values, visit, arg);
}

// Empties the value cache to break cycles but leaves note and sliceRange in place; those go in
// ReleaseSlice.
int ClearSlice(PyObject* object) {
    ClearValueCache(&Of(object)->values);
    return 0;
}

// Untracking comes first so that the collector cannot traverse a half-dismantled object, and weak
// references are cleared while the fields are still intact. The clearing calls accept null, which
// covers a slice that was never initialised.
void ReleaseSlice(PyObject* object) {
    PyObject_GC_UnTrack(object);
    SliceObject* self = Of(object);
    if (self->weakList != nullptr) PyObject_ClearWeakRefs(object);
    ClearValueCache(&self->values);
    Py_CLEAR(self->sliceRange);
    Py_CLEAR(self->note);
    Py_TYPE(object)->tp_free(object);
}

// ---- what one operation works on

struct Work {
    // The pointers here are borrowed. A Work is a snapshot for one operation and must not be kept
    // across the start of an edit.
    SliceObject* slice;
    DLNote* record;
    DLNoteData* target;           // the note's own body, written
    const DLNoteData* reference;  // the body old values come from
    const uint8_t* mask;          // the slice range's harmonic mask, or null for every harmonic
    int32_t position;             // the frame position
};

// The slice must have been validated, as its note is dereferenced without a check. The mask
// belongs to the slice range, which the slice keeps alive.
Work WorkOf(PyObject* self) {
    SliceObject* slice = Of(self);
    DLNote* record = ScriptNoteRecord(slice->note);
    const NoteBodies bodies = NoteBodyAndReference(record);
    const uint8_t* mask =
        slice->sliceRange != nullptr ? reinterpret_cast<SliceRangeObject*>(slice->sliceRange)->harmonicMask : nullptr;
    return {slice, record, bodies.target, bodies.reference, mask, slice->index};
}

// The readers count frames from the body's first frame.
int32_t BodyFrame(const Work& work) { return work.target->firstFrame + work.position; }

// The Work passed in serves only to name the note; callers build a new one once this succeeds.
bool BeginEdit(const Work& work) {
    return ScriptBeginTrackEdit(work.slice->note->fep->fepId, work.slice->note->index, false, false, 0, true);
}

// Harmonic h of the target is selected: no mask or its mask entry set, and it has layers.
bool Selected(const Work& work, uint32_t h) {
    // The count is compared first because it bounds the arrays read after it. The null check lets
    // callers dereference harmonics[h] without testing it again.
    return h < work.target->harmonicCount && (work.mask == nullptr || work.mask[h] != 0) &&
           work.target->layerCounts[h] != 0 && work.target->harmonics[h] != nullptr;
}

// The reference body can differ in shape from the target, so harmonic, layer and frame are each
// checked against its own counts. With 8 reference frames, position 10 has no old value.
bool ReferenceHas(const Work& work, uint32_t h, uint32_t l) {
    const DLNoteData* body = work.reference;
    return h < body->harmonicCount && l < body->layerCounts[h] && body->harmonics[h] != nullptr &&
           work.position < NoteDataFrameCount(body);
}

// Runs write(h, l, index into the harmonic's frame arrays) for every selected harmonic and layer.
template <typename Write>
void ForEachSelectedEntry(const Work& work, Write write) {
    // Each harmonic's arrays hold all frames of layer 0, then all of layer 1, and so on. With 100
    // frames, layer 2 at position 7 is entry 207. The index fits the target only; the reference
    // needs its own frame count.
    const int32_t frames = NoteDataFrameCount(work.target);
    for (uint32_t h = 0; h < work.target->harmonicCount; ++h) {
        if (!Selected(work, h)) continue;
        for (uint32_t l = 0; l < work.target->layerCounts[h]; ++l) write(h, l, size_t{l} * frames + work.position);
    }
}

// The curve value of the reference at the position; 0 where it has none.
float ReferenceCurve(const Work& work, bool formant) {
    // Curves are bounded by the pitch frame count, not by the frame count used for amplitude and
    // pan.
    const float* curve = formant ? work.reference->formant : work.reference->pitch;
    if (curve == nullptr || work.position >= NoteDataPitchFrameCount(work.reference)) return 0.0f;
    return curve[work.position];
}

// The harmonic frequencies at the position follow a pitch change by ratio to the fundamental f0.
void FollowFrequencies(const Work& work, double ratio, float f0) {
    // Frequency arrays are laid out by pitch frames, so the index from ForEachSelectedEntry would
    // not fit them and this loop computes its own.
    const int32_t pitchFrames = NoteDataPitchFrameCount(work.target);
    for (uint32_t h = 0; h < work.target->harmonicCount; ++h) {
        if (!Selected(work, h)) continue;
        // The fallback is derived from the new fundamental and handed to ScaledFrequency with the
        // ratio. Both callers pass a ratio of 0 when the old pitch was 0 and no proportion exists.
        const float fallback = FallbackFrequency(work.target, h, f0);
        for (uint32_t l = 0; l < work.target->layerCounts[h]; ++l) {
            work.target->harmonics[h]->frequency[size_t{l} * pitchFrames + work.position] =
                ScaledFrequency(work.reference, h, l, static_cast<uint32_t>(work.position), ratio, fallback);
        }
    }
}

// Passes the same frame as first and last, so the reading covers this frame alone. It goes through
// the record and the mask, unlike ReferenceCurve, which takes the curve value directly.
float CurrentPitch(const Work& work, bool formant) {
    return HarmonicPitchAtFrame(work.record, formant, BodyFrame(work), BodyFrame(work), work.mask, -1, true);
}

double CurrentVolume(const Work& work) {
    return HarmonicVolumeAtFrame(work.record, BodyFrame(work), BodyFrame(work), work.mask, -1, true);
}

int32_t CurrentPan(const Work& work) {
    return DLNoteMeanPan(work.record, BodyFrame(work), BodyFrame(work), work.mask, -1, true);
}

// ---- readings

PyObject* InternalPitch(PyObject* self, PyObject*) {
    if (!SliceValidate(self)) return nullptr;
    return Py_BuildValue("dO", static_cast<double>(CurrentPitch(WorkOf(self), false)), Py_True);
}

// Returns a pair in the same form as _internal_pitch, read from the formant curve.
PyObject* InternalFormantPitch(PyObject* self, PyObject*) {
    if (!SliceValidate(self)) return nullptr;
    return Py_BuildValue("dO", static_cast<double>(CurrentPitch(WorkOf(self), true)), Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    if (!SliceValidate(self)) return nullptr;
    // Scales to script units: an amplitude of 32767 reads as 1.0.
    return PyFloat_FromDouble(CurrentVolume(WorkOf(self)) / kFullAmplitude);
}

PyObject* InternalPanning(PyObject* self, PyObject*) {
    if (!SliceValidate(self)) return nullptr;
    // The second number is the panning distance. It is fixed at 1.0, the one distance SetPanning
    // accepts.
    return Py_BuildValue("dd", PanToAngle(CurrentPan(WorkOf(self))), 1.0);
}

PyObject* GetPosition(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    // Scripts see positions counted from 1 although the constructor takes them from 0: a slice
    // created with 0 reports 1.
    return PyLong_FromLong(static_cast<long>(Of(self)->index) + 1);
}

PyObject* GetProgress(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    // The marker is stored unchanged by CreateSlice or InitSlice, so an exact floating-point
    // comparison is enough to recognise it.
    if (Of(self)->progress == kScriptNotGiven) {
        PyErr_SetString(PyExc_RuntimeError, "Progress of Slice through a loop not available");
        return nullptr;
    }
    return PyFloat_FromDouble(Of(self)->progress);
}

// ---- adjustments

PyObject* AdjustMidiNumber(PyObject* self, PyObject* arguments) {
    if (!SliceValidate(self)) return nullptr;
    PyObject* by = nullptr;
    int formant = 0;
    if (!PyArg_ParseTuple(arguments, "Op", &by, &formant)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Pitch can only be adjusted by a number of semitones");
        return nullptr;
    }
    const double semitones = ScriptNumberValue(by);
    // Any double can be a valid result, so a failed conversion is recognised by the pending Python
    // error.
    if (PyErr_Occurred() != nullptr) return nullptr;
    // Percussion has no pitch to shift here; the call answers 0.0 without opening an edit.
    if (NoteDataIsPercussion(WorkOf(self).target)) return PyFloat_FromDouble(0.0);
    if (!BeginEdit(WorkOf(self))) return nullptr;
    const Work work = WorkOf(self);
    if (formant != 0) {
        // Shifts the reference's formant value, so the result does not start from what the target
        // holds. The harmonic frequencies are left alone on this path.
        const float shifted = ShiftBySemitones(ReferenceCurve(work, true), static_cast<float>(semitones));
        // A body without a formant curve is not given one; the shifted value is still returned.
        if (work.target->formant != nullptr) work.target->formant[work.position] = shifted;
        return PyFloat_FromDouble(shifted);
    }
    // Made before the pitch and frequencies are overwritten, as in SetPitch. The formant paths do
    // not make this copy.
    NoteEditCopyCreate(work.slice->note->fep->fepId, work.record);
    const float old = ReferenceCurve(work, false);
    const float shifted = ShiftBySemitones(old, static_cast<float>(semitones));
    // An old pitch of 200 shifted to 300 gives 1.5, which FollowFrequencies applies to the
    // selected harmonics. The ratio uses the shifted value actually stored, and an old pitch of 0
    // yields 0 in place of a division by zero.
    const double ratio = old != 0.0f ? static_cast<double>(shifted) / old : 0.0;
    work.target->pitch[work.position] = shifted;
    FollowFrequencies(work, ratio, shifted);
    return PyFloat_FromDouble(shifted);
}

PyObject* AdjustDb(PyObject* self, PyObject* by) {
    if (!SliceValidate(self)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Volume can only be adjusted by a number of decibels");
        return nullptr;
    }
    const double decibels = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    if (!BeginEdit(WorkOf(self))) return nullptr;
    const Work work = WorkOf(self);
    // Zero decibels gives a gain of exactly 1, with no rounding from the conversion.
    const float gain = decibels == 0.0 ? 1.0f : DecibelsToGain(static_cast<float>(decibels));
    // Adds up the amplitudes as written, after ScaledAmplitude has produced 16-bit values. Two
    // entries of 8000 and 4000 return 12000 / 32767, about 0.366.
    double sum = 0.0;
    ForEachSelectedEntry(work, [&](uint32_t h, uint32_t l, size_t at) {
        const uint16_t amplitude = ScaledAmplitude(work.reference, h, l, static_cast<uint32_t>(work.position), gain);
        work.target->harmonics[h]->amplitude[at] = amplitude;
        sum += amplitude;
    });
    return PyFloat_FromDouble(sum / kFullAmplitude);
}

// ---- value attributes

PyObject* GetPitch(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::Pitch);
}

// Passes the address of this attribute's own cache slot; ClearSlice and ReleaseSlice empty the
// slots again.
PyObject* GetFormantPitch(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPanning(PyObject* self, void*) {
    if (!SliceValidate(self)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.panning, ScriptValueKind::Panning);
}

// Sets the Python error and returns the -1 a setter must give, so callers can refuse in one
// statement.
int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!SliceValidate(self)) return -1;
    // Python calls a setter with a null value for "del", so this must be tested before the value
    // is used.
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Slice's pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Pitch, value, "Slice", "pitch", &hertz, &unused)) return -1;
    // Assigning a pitch to percussion succeeds without changing the note or the cached value
    // object.
    if (NoteDataIsPercussion(WorkOf(self).target)) return 0;
    if (!BeginEdit(WorkOf(self))) return -1;
    const Work work = WorkOf(self);
    NoteEditCopyCreate(work.slice->note->fep->fepId, work.record);
    const float pitch = ClampSlicePitch(static_cast<float>(hertz));
    // Read before the new pitch is written, since it is the base of the ratio. Setting 440 over a
    // current 220 gives 2, and the selected harmonics follow by that factor.
    const float current = CurrentPitch(work, false);
    const double ratio = current != 0.0f ? static_cast<double>(pitch) / current : 0.0;
    work.target->pitch[work.position] = pitch;
    // With an unchanged pitch the frequencies are not rewritten.
    if (ratio != 1.0) FollowFrequencies(work, ratio, pitch);
    // The value object is rebound only after the note has been written. If rebinding fails the
    // setter reports an error, but the note keeps its new pitch.
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::Pitch, value) ? 0 : -1;
}

// Changes a single point of the formant curve; the harmonic frequencies do not depend on it here,
// so there is no ratio to compute.
int SetFormantPitch(PyObject* self, PyObject* value, void*) {
    if (!SliceValidate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Slice's format_pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::FormantPitch, value, "Slice", "formant_pitch", &hertz, &unused)) return -1;
    if (NoteDataIsPercussion(WorkOf(self).target)) return 0;
    if (!BeginEdit(WorkOf(self))) return -1;
    const Work work = WorkOf(self);
    if (work.target->formant != nullptr) {
        work.target->formant[work.position] = ClampSlicePitch(static_cast<float>(hertz));
    }
    return ScriptValueRebind(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch, value) ? 0 : -1;
}

int SetPanning(PyObject* self, PyObject* value, void*) {
    if (!SliceValidate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Slice's panning cannot be deleted");
    double angle = 0.0;
    double distance = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Panning, value, "Slice", "panning", &angle, &distance)) return -1;
    const auto angleF = static_cast<float>(angle);
    // Both ends are allowed. This and the distance check come before BeginEdit, so a refused value
    // opens no edit.
    if (angleF < -45.0f || angleF > 45.0f) {
        return Refuse(PyExc_TypeError, "Panning angle must currently be between -45 (left) and 45 degrees (right)");
    }
    if (distance != 1.0) return Refuse(PyExc_TypeError, "Panning distance must currently be set to 1");
    if (!BeginEdit(WorkOf(self))) return -1;
    const Work work = WorkOf(self);
    // Works as an offset from the current mean, which keeps the spread between harmonics. With a
    // mean of 1000 and a wanted 3000, entries of 500 and 1500 become 2500 and 3500.
    const int32_t delta = AngleToPan(angle) - CurrentPan(work);
    if (delta != 0) {
        // This count indexes the reference's pan arrays; the target is written through "at", which
        // was computed from its own count.
        const int32_t frames = NoteDataFrameCount(work.reference);
        ForEachSelectedEntry(work, [&](uint32_t h, uint32_t l, size_t at) {
            // The sum is formed as a double so it cannot overflow before being clamped to the
            // 16-bit range. Where the reference lacks the entry, the old pan counts as 0 and the
            // offset alone is stored.
            double pan = delta;
            if (ReferenceHas(work, h, l)) pan += work.reference->harmonics[h]->pan[size_t{l} * frames + work.position];
            work.target->harmonics[h]->pan[at] = static_cast<int16_t>(std::lround(std::clamp(pan, -32767.0, 32767.0)));
        });
    }
    return ScriptValueRebind(self, &Of(self)->values.panning, ScriptValueKind::Panning, value) ? 0 : -1;
}

int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!SliceValidate(self)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Slice's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "Slice", "volume", &amplitude, &unused)) return -1;
    // Negative volumes become silence. There is no upper limit at this point.
    const float wanted = std::max(0.0f, static_cast<float>(amplitude) * kFullAmplitude);
    if (!BeginEdit(WorkOf(self))) return -1;
    const Work work = WorkOf(self);
    const double current = CurrentVolume(work);
    // A silent frame has no proportions to scale, so the wanted amplitude is shared equally among
    // the selected layers.
    if (current == 0.0) {
        uint32_t layers = 0;
        for (uint32_t h = 0; h < work.target->harmonicCount; ++h) layers += Selected(work, h) ? work.target->layerCounts[h] : 0;
        if (layers > 0) {
            // Volume 0.5 over 4 layers is 16383.5 / 4, stored as 4095 after truncation. The cap
            // keeps the value within range for the cast, and the layer test above rules out a
            // division by zero.
            const auto spread = static_cast<uint16_t>(std::min(kFullAmplitude, wanted / static_cast<float>(layers)));
            ForEachSelectedEntry(work, [&](uint32_t h, uint32_t, size_t at) { work.target->harmonics[h]->amplitude[at] = spread; });
        }
    } else {
        // Scaling by one factor keeps the balance between harmonics: going from 8000 to 16000
        // doubles each reference amplitude. A wanted volume of 0 gives a ratio of 0.
        const float ratio = wanted / static_cast<float>(current);
        if (ratio != 1.0f) {
            ForEachSelectedEntry(work, [&](uint32_t h, uint32_t l, size_t at) {
                work.target->harmonics[h]->amplitude[at] =
                    ScaledAmplitude(work.reference, h, l, static_cast<uint32_t>(work.position), ratio);
            });
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

// Keyword methods take three arguments, so they are cast through a plain function pointer to fit
// PyCFunction; the METH_ flags tell Python how to call them. _adjust_db receives its argument
// directly, while _adjust_midi_number unpacks a tuple. The null entry ends the table.
PyMethodDef sliceMethods[] = {
    {"delete", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SliceDeleteMethod)), METH_VARARGS | METH_KEYWORDS, ":rtype: None"},
    {"move_to", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SliceMoveToMethod)), METH_VARARGS | METH_KEYWORDS,
     ":param note:\n:type: quendal.Note or None\n:param time:\n:type: float or None\n:rtype: quendal.Slice"},
    {"copy_to", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(SliceCopyToMethod)), METH_VARARGS | METH_KEYWORDS,
     ":param note:\n:type: quendal.Note or None\n:param time:\n:type: float or None\n:rtype: quendal.Slice"},
    {"_adjust_midi_number", AdjustMidiNumber, METH_VARARGS, nullptr},
    {"_adjust_db", AdjustDb, METH_O, nullptr},
    {"_internal_pitch", InternalPitch, METH_NOARGS, nullptr},
    {"_internal_formant_pitch", InternalFormantPitch, METH_NOARGS, nullptr},
    {"_internal_volume", InternalVolume, METH_NOARGS, nullptr},
    {"_internal_panning", InternalPanning, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Entries without a setter are read-only, and assigning to them raises AttributeError. Python
// stops at the null entry.
PyGetSetDef sliceAttributes[] = {
    {"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr},
    {"formant_pitch", GetFormantPitch, SetFormantPitch, ":rtype: quendal.Pitch", nullptr},
    {"panning", GetPanning, SetPanning, ":rtype: quendal.Panning", nullptr},
    {"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr},
    {"position", GetPosition, nullptr, ":rtype: int", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// A collected type must supply traverse, and clear lets the collector break cycles through the
// value cache. The weakList offset is what makes weak references to a slice possible. The type
// keeps pointers to the two tables, so they must have static lifetime.
void FillSliceType() {
    ScriptTypeSpec slice{};
    slice.name = "quendal.Slice";
    slice.size = sizeof(SliceObject);
    slice.weakListOffset = offsetof(SliceObject, weakList);
    slice.collected = true;
    slice.create = CreateSlice;
    slice.init = InitSlice;
    slice.release = ReleaseSlice;
    slice.traverse = TraverseSlice;
    slice.clear = ClearSlice;
    FillScriptType(&SliceType, slice);
    SliceType.tp_methods = sliceMethods;
    SliceType.tp_getset = sliceAttributes;
}
