// The value attributes and adjustments of quendal.SliceRange (see slice_range_values.h). Old values are
// read from the note's reference body (its started edit copy, else the body itself) and new ones written
// into the note's own body, frame by frame over first..last and, for harmonic values, over the harmonics
// the range's mask selects that have layers. Relies on the shared value rules of
// script_api/note_body_values.h, the body readers of document/notes/body_measurements.h and the value objects.
// Main thread, interpreter lock held; writes under the edit lock ScriptBeginTrackEdit takes.
#include "script_api/slice_range_values.h"

#include <algorithm>
#include <cmath>

#include "document/notes/body_measurements.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "script_api/note_mean_pan.h"
#include "script_api/note_body_values.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

namespace {

// The range a pitch or formant pitch worked out from a ratio, or assigned, is held to (Hz).
constexpr float kLowestPitch = 33.0f;
constexpr float kHighestPitch = 2217.0f;
// Divides stored amplitudes to give script volumes and multiplies script volumes to give stored
// ones: 0.5 corresponds to 16383.5.
constexpr float kFullAmplitude = 32767.0f;

// An unchecked cast, so the methods below run SliceRangeValidate on self before they use the
// result.
SliceRangeObject* Of(PyObject* self) { return reinterpret_cast<SliceRangeObject*>(self); }

// Results outside the limits are moved to the nearer one: 1500 Hz doubled is 3000 and becomes
// 2217, and a product of 0 becomes 33.
float ClampPitch(float hertz) { return std::clamp(hertz, kLowestPitch, kHighestPitch); }

// What one operation works on: the validated range's note, its two bodies and its frames.
struct Work {
    SliceRangeObject* range;
    DLNote* record;
    DLNoteData* target;           // the note's own body, written
    const DLNoteData* reference;  // the body old values come from
    int32_t first;                // frame positions, first > last for the empty range
    int32_t last;
};

// A snapshot of pointers and frame numbers that does not follow later changes. Code that edits
// takes it again after BeginEdit has succeeded, so that it writes to the body the note has by
// then.
Work WorkOf(PyObject* self) {
    SliceRangeObject* range = Of(self);
    DLNote* record = ScriptNoteRecord(range->note);
    const NoteBodies bodies = NoteBodyAndReference(record);
    return {range, record, bodies.target, bodies.reference, range->range.first, range->range.last};
}

// A negative first counts as empty too, which keeps negative positions out of the array indexes
// worked out below.
bool IsEmpty(const Work& work) { return work.first > work.last || work.first < 0; }

// Body frame numbers of the range for the readers, which count from the body's first frame.
int32_t BodyFrame(const Work& work, int32_t position) { return work.target->firstFrame + position; }

bool IsPercussion(const Work& work) { return NoteDataIsPercussion(work.target); }

// Callers return their failure value at once on false and set no error themselves; they rely on
// the guard having set one.
bool BeginEdit(const Work& work, bool commit) {
    return ScriptBeginTrackEdit(work.range->note->fep->fepId, work.range->note->index, commit, false, 0, true);
}

// Harmonic h of the target is changed: the mask selects it and it has layers.
bool Chosen(const Work& work, uint32_t h) {
    // The harmonic count is tested before the per-harmonic arrays are indexed. The mask index is
    // capped at 48, so harmonics from 48 up are left unchanged whatever the body holds.
    return h < work.target->harmonicCount && h < 48 && work.range->harmonicMask[h] != 0 &&
           work.target->layerCounts[h] != 0 && work.target->harmonics[h] != nullptr;
}

// Source and target can differ in harmonics and layers, so an entry chosen in the target needs
// this separate test before its old value is read. A null body has nothing.
bool SourceHas(const DLNoteData* body, uint32_t h, uint32_t l) {
    return body != nullptr && h < body->harmonicCount && l < body->layerCounts[h] && body->harmonics[h] != nullptr;
}

// The readers over the range; 0 for the empty range.
float RangePitch(const Work& work, bool formant) {
    // Without this test the reader would be given a reversed or negative span.
    if (IsEmpty(work)) return 0.0f;
    // The reader gets the note record and body frame numbers, not positions: with firstFrame 10, a
    // range of 0..4 is read as 10..14.
    return HarmonicPitchAtFrame(work.record, formant, BodyFrame(work, work.first), BodyFrame(work, work.last),
                                work.range->harmonicMask, -1, true);
}

// The result is in stored amplitude units. InternalVolume divides it by kFullAmplitude, while
// SetVolume compares it with a wanted value already multiplied by that constant.
double RangeVolume(const Work& work) {
    if (IsEmpty(work)) return 0.0;
    return HarmonicVolumeAtFrame(work.record, BodyFrame(work, work.first), BodyFrame(work, work.last),
                                 work.range->harmonicMask, -1, true);
}

// The result is in stored pan units; PanToAngle turns it into degrees for scripts.
int32_t RangePan(const Work& work) {
    if (IsEmpty(work)) return 0;
    return DLNoteMeanPan(work.record, BodyFrame(work, work.first), BodyFrame(work, work.last),
                         work.range->harmonicMask, -1, true);
}

// The pitch-frame positions of the range: the frames themselves on a pitched body, the one pitch frame
// of a percussion body. Empty (first > last) for the empty range.
struct PitchSpan {
    int32_t first;
    int32_t last;
};
PitchSpan PitchFramesOf(const Work& work) {
    // With last below first, the loops over the span run zero times, so their callers need no
    // empty test of their own.
    if (IsEmpty(work)) return {0, -1};
    const int32_t frames = NoteDataPitchFrameCount(work.target);
    // With a single pitch frame, a range of 3..9 becomes 0..0 and the pitch is changed once, not
    // once per frame of the range. With 8 pitch frames, 3..9 becomes 3..7.
    return {std::min(work.first, frames - 1), std::min(work.last, frames - 1)};
}

// A per-pitch-frame curve value of a body at position t; 0 where it has none.
float CurveAt(const DLNoteData* body, bool formant, int32_t t) {
    const float* curve = formant ? body->formant : body->pitch;
    const int32_t frames = NoteDataPitchFrameCount(body);
    // The 0 means "no old value" to the setters, which then write the assigned pitch itself in
    // place of a scaled one.
    if (curve == nullptr || t < 0 || t >= frames) return 0.0f;
    return curve[t];
}

// The harmonics' frequencies at pitch frame t follow a pitch change by ratio (nothing for exactly 1);
// fundamental: the new pitch their fallback frequencies are computed from.
void FollowFrequencies(const Work& work, int32_t t, double ratio, float fundamental) {
    // Only an exact 1 is skipped. The 0 that SetPitch passes when the range has no current pitch
    // still goes through the loop.
    if (ratio == 1.0) return;
    // Frequencies are stored per pitch frame, unlike amplitude and pan, which are stored per body
    // frame. Using the body's frame count as the stride here would address the wrong entries on a
    // percussion body.
    const int32_t frames = NoteDataPitchFrameCount(work.target);
    for (uint32_t h = 0; h < work.target->harmonicCount; ++h) {
        if (!Chosen(work, h)) continue;
        const float fallback = FallbackFrequency(work.target, h, fundamental);
        float* frequency = work.target->harmonics[h]->frequency;
        for (uint32_t l = 0; l < work.target->layerCounts[h]; ++l) {
            // Layers lie one after another, each as long as the pitch-frame count: with 100
            // frames, layer 2 at frame 5 is entry 205. Widening l first keeps the product out of
            // 32-bit arithmetic.
            frequency[size_t{l} * frames + t] =
                ScaledFrequency(work.reference, h, l, static_cast<uint32_t>(t), ratio, fallback);
        }
    }
}

// The pitch change by a ratio: each pitch frame becomes ratio x its old value, held to the pitch range.
void ChangePitch(const Work& work, float ratio) {
    const PitchSpan span = PitchFramesOf(work);
    for (int32_t t = span.first; t <= span.last; ++t) {
        // The old value is read before the same entry is written, and no later pass reads that
        // entry as an old pitch, so this also works when reference and target are one body.
        const float pitch = ClampPitch(ratio * CurveAt(work.reference, false, t));
        work.target->pitch[t] = pitch;
        FollowFrequencies(work, t, ratio, pitch);
    }
}

// The formant change by a ratio; the harmonics are untouched.
void ChangeFormant(const Work& work, float ratio) {
    // A body without a formant curve has nothing to scale, and none is created here.
    if (work.target->formant == nullptr) return;
    const PitchSpan span = PitchFramesOf(work);
    for (int32_t t = span.first; t <= span.last; ++t) {
        work.target->formant[t] = ClampPitch(ratio * CurveAt(work.reference, true, t));
    }
}

// Runs write(h, l, index into the harmonic's frame arrays, position) for every chosen harmonic, layer and
// frame of the range.
template <typename Write>
void ForEachChosenEntry(const Work& work, Write write) {
    // The loop's own bounds would already skip a reversed range, but not one with a negative
    // first, which would index before the arrays.
    if (IsEmpty(work)) return;
    const int32_t frames = NoteDataFrameCount(work.target);
    for (uint32_t h = 0; h < work.target->harmonicCount; ++h) {
        if (!Chosen(work, h)) continue;
        for (uint32_t l = 0; l < work.target->layerCounts[h]; ++l) {
            // The range may reach past the body's end; positions there are skipped, since running
            // on would write into the next layer's entries.
            for (int32_t t = work.first; t <= work.last && t < frames; ++t) {
                // The flat index fits the target's arrays only. The position is passed as well so
                // that a source with a different frame count can be indexed with its own stride.
                write(h, l, size_t{l} * frames + t, t);
            }
        }
    }
}

// The volume change by a gain (0 where the source lacks the harmonic or layer); the sum written.
double ChangeVolume(const Work& work, float gain) {
    // The sum covers the rounded amplitudes actually stored, over the chosen harmonics, layers and
    // frames. AdjustDb turns it into the volume it returns; the other callers ignore it.
    double sum = 0.0;
    ForEachChosenEntry(work, [&](uint32_t h, uint32_t l, size_t at, int32_t t) {
        const uint16_t amplitude = ScaledAmplitude(work.reference, h, l, static_cast<uint32_t>(t), gain);
        work.target->harmonics[h]->amplitude[at] = amplitude;
        sum += amplitude;
    });
    return sum;
}

// The source's pan entry, or null where it lacks the harmonic or layer.
const int16_t* SourcePan(const Work& work, uint32_t h, uint32_t l, int32_t t) {
    if (!SourceHas(work.reference, h, l)) return nullptr;
    // The stride is the source's own. If the target has 120 frames and the source 100, layer 1 at
    // frame 5 is entry 125 in the target but 105 here.
    const int32_t frames = NoteDataFrameCount(work.reference);
    // The target may have grown longer than the source, and a later frame would otherwise read
    // from the next layer.
    if (t >= frames) return nullptr;
    return &work.reference->harmonics[h]->pan[size_t{l} * frames + t];
}

// Clamping comes before the narrowing, so a sum such as 30000 + 5000 is stored as 32767 and does
// not wrap to a negative pan. The limits are symmetric, so -32768 is not produced.
int16_t PanValue(double pan) { return static_cast<int16_t>(std::lround(std::clamp(pan, -32767.0, 32767.0))); }

// ---- readings

PyObject* InternalPitch(PyObject* self, PyObject*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    // The "O" format takes its own reference to Py_True, so the borrowed one can be passed as it
    // is.
    return Py_BuildValue("dO", static_cast<double>(RangePitch(WorkOf(self), false)), Py_True);
}

PyObject* InternalFormantPitch(PyObject* self, PyObject*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return Py_BuildValue("dO", static_cast<double>(RangePitch(WorkOf(self), true)), Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return PyFloat_FromDouble(RangeVolume(WorkOf(self)) / kFullAmplitude);
}

PyObject* InternalPanning(PyObject* self, PyObject*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    // The distance is the constant 1, the same value SetPanning insists on, so a pair read here
    // passes that check.
    return Py_BuildValue("dd", PanToAngle(RangePan(WorkOf(self))), 1.0);
}

// ---- adjustments

PyObject* AdjustMidiNumber(PyObject* self, PyObject* arguments) {
    // Shifts the pitch, or the formant when the second argument is true, by semitones and returns
    // the resulting value in hertz, not the range.
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    PyObject* by = nullptr;
    int formant = 0;
    if (!PyArg_ParseTuple(arguments, "O|p", &by, &formant)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "pitch can only be adjusted by a number of semitones");
        return nullptr;
    }
    const double semitones = ScriptNumberValue(by);
    // The conversion returns a plain double and has no failure value of its own, so the
    // interpreter's error state has to be asked.
    if (PyErr_Occurred() != nullptr) return nullptr;
    Work work = WorkOf(self);
    // Percussion gives 0 before any edit is opened, unlike AdjustPitch, which goes ahead and
    // changes such notes.
    if (IsPercussion(work)) return PyFloat_FromDouble(0.0);
    if (!BeginEdit(work, false)) return nullptr;
    work = WorkOf(self);
    // Shifting 1.0 gives the bare factor: 12 semitones give 2, -12 give 0.5.
    const float ratio = ShiftBySemitones(1.0f, static_cast<float>(semitones));
    float before = 0.0f;
    if (formant != 0) {
        before = RangePitch(work, true);
        ChangeFormant(work, ratio);
    } else {
        NoteEditCopyCreate(work.range->note->fep->fepId, work.record);
        // The reading has to come before ChangePitch, because the returned value is this reading
        // times the ratio.
        before = RangePitch(work, false);
        ChangePitch(work, ratio);
    }
    // Worked out, not read back: a reading of 440 Hz raised by 12 semitones returns 880.
    return PyFloat_FromDouble(ClampPitch(before * ratio));
}

// Registered with METH_O, so `by` is the argument itself and not a tuple to be parsed.
PyObject* AdjustDb(PyObject* self, PyObject* by) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    if (!IsScriptNumber(by)) {
        PyErr_SetString(PyExc_TypeError, "Volume can only be adjusted by a number of decibels");
        return nullptr;
    }
    const double decibels = ScriptNumberValue(by);
    if (PyErr_Occurred() != nullptr) return nullptr;
    Work work = WorkOf(self);
    if (!BeginEdit(work, false)) return nullptr;
    work = WorkOf(self);
    const double sum = ChangeVolume(work, DecibelsToGain(static_cast<float>(decibels)));
    // An empty range such as 0..-1 has a frame count of 0, so it must leave before the division
    // below.
    if (IsEmpty(work)) return PyFloat_FromDouble(0.0);
    // Layers add up within a frame and frames are averaged: two layers at 8000 over 10 frames sum
    // to 160000, which gives 16000 per frame and a volume of about 0.488.
    return PyFloat_FromDouble(sum / (work.last - work.first + 1) / kFullAmplitude);
}

// Parses `by` and opens the edit; the work is filled after the guard. False with the error.
bool StartAdjustment(PyObject* self, PyObject* arguments, PyObject* keywords, double* by, Work* work) {
    if (!SliceRangeValidate(self, nullptr)) return false;
    // Parsing comes ahead of the guard, so a bad argument is refused before any edit is opened.
    if (!ParseByArgument(arguments, keywords, by)) return false;
    if (!BeginEdit(WorkOf(self), false)) return false;
    *work = WorkOf(self);
    return true;
}

// The interpreter takes over the reference a method returns, so one is added for it. Returning the
// range lets scripts chain adjustments.
PyObject* ReturnSelf(PyObject* self) {
    Py_INCREF(self);
    return self;
}

// Percussion notes are changed too.
PyObject* AdjustPitch(PyObject* self, PyObject* arguments, PyObject* keywords) {
    double by = 0.0;
    Work work{};
    if (!StartAdjustment(self, arguments, keywords, &by, &work)) return nullptr;
    // The edit copy is requested before the first pitch is overwritten. SetPitch and the pitch
    // branch of AdjustMidiNumber keep the same order.
    NoteEditCopyCreate(work.range->note->fep->fepId, work.record);
    ChangePitch(work, ShiftBySemitones(1.0f, static_cast<float>(by)));
    return ReturnSelf(self);
}

PyObject* AdjustFormantPitch(PyObject* self, PyObject* arguments, PyObject* keywords) {
    double by = 0.0;
    Work work{};
    if (!StartAdjustment(self, arguments, keywords, &by, &work)) return nullptr;
    ChangeFormant(work, ShiftBySemitones(1.0f, static_cast<float>(by)));
    return ReturnSelf(self);
}

PyObject* AdjustVolume(PyObject* self, PyObject* arguments, PyObject* keywords) {
    double by = 0.0;
    Work work{};
    if (!StartAdjustment(self, arguments, keywords, &by, &work)) return nullptr;
    ChangeVolume(work, DecibelsToGain(static_cast<float>(by)));
    return ReturnSelf(self);
}

PyObject* AdjustPanning(PyObject* self, PyObject* arguments, PyObject* keywords) {
    double by = 0.0;
    Work work{};
    if (!StartAdjustment(self, arguments, keywords, &by, &work)) return nullptr;
    ForEachChosenEntry(work, [&](uint32_t h, uint32_t l, size_t at, int32_t t) {
        const int16_t* source = SourcePan(work, h, l, t);
        // An entry the source lacks counts as centred, so it ends up at `by` degrees.
        const double angle = source != nullptr ? PanToAngle(*source) : 0.0;
        // The sum is made and limited in degrees: 30 plus 20 is held to 45. SetPanning shifts in
        // stored units instead.
        work.target->harmonics[h]->pan[at] = static_cast<int16_t>(AngleToPan(std::clamp(angle + by, -45.0, 45.0)));
    });
    return ReturnSelf(self);
}

// ---- value attributes

PyObject* GetPitch(PyObject* self, void*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.pitch, ScriptValueKind::Pitch);
}

PyObject* GetFormantPitch(PyObject* self, void*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch);
}

PyObject* GetVolume(PyObject* self, void*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.volume, ScriptValueKind::Volume);
}

PyObject* GetPanning(PyObject* self, void*) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    return ScriptValueRead(self, &Of(self)->values.panning, ScriptValueKind::Panning);
}

// Attribute setters signal failure with -1 where methods return null; this sets the error and
// gives that result in one step.
int Refuse(PyObject* type, const char* text) {
    PyErr_SetString(type, text);
    return -1;
}

// Scales the frames so that the range's reading lands on the assigned pitch while the curve keeps
// its shape: frames of 400 and 500 Hz with a reading of 450, set to 900, become 800 and 1000.
int SetPitch(PyObject* self, PyObject* value, void*) {
    if (!SliceRangeValidate(self, nullptr)) return -1;
    // The interpreter calls a setter with a null value for `del`, so this must precede any use of
    // value.
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A SliceRange's pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Pitch, value, "SliceRange", "pitch", &hertz, &unused)) return -1;
    // Assigning to a percussion range succeeds without effect: no edit is opened and the stored
    // value object stays as it was.
    if (IsPercussion(WorkOf(self))) return 0;
    if (!BeginEdit(WorkOf(self), false)) return -1;
    const Work work = WorkOf(self);
    // The assigned value is limited before the ratio is taken, so 5000 Hz scales the range towards
    // 2217.
    const float pitch = ClampPitch(static_cast<float>(hertz));
    NoteEditCopyCreate(work.range->note->fep->fepId, work.record);
    const float current = RangePitch(work, false);
    // A ratio of 0 marks that the range has no pitch to scale from; every frame then gets the
    // assigned pitch.
    const double ratio = current != 0.0f ? static_cast<double>(pitch) / current : 0.0;
    const PitchSpan span = PitchFramesOf(work);
    for (int32_t t = span.first; t <= span.last; ++t) {
        const float old = CurveAt(work.reference, false, t);
        // Frames with no old pitch get the assigned pitch even when the others are scaled, since
        // scaling 0 would leave them at the lowest limit.
        work.target->pitch[t] = ratio != 0.0 && old != 0.0f ? ClampPitch(static_cast<float>(ratio * old)) : pitch;
        FollowFrequencies(work, t, ratio, pitch);
    }
    // The value object is rebound after the frames are written, so a refusal further up leaves the
    // previous one in place.
    return ScriptValueRebind(self, &Of(self)->values.pitch, ScriptValueKind::Pitch, value) ? 0 : -1;
}

int SetFormantPitch(PyObject* self, PyObject* value, void*) {
    if (!SliceRangeValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A SliceRange's formant_pitch cannot be deleted");
    double hertz = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::FormantPitch, value, "SliceRange", "formant_pitch", &hertz, &unused)) {
        return -1;
    }
    if (IsPercussion(WorkOf(self))) return 0;
    if (!BeginEdit(WorkOf(self), false)) return -1;
    const Work work = WorkOf(self);
    const float formant = ClampPitch(static_cast<float>(hertz));
    const float current = RangePitch(work, true);
    const double ratio = current != 0.0f ? static_cast<double>(formant) / current : 0.0;
    // Without a formant curve no frame is written, yet the assigned value object is still bound
    // below.
    if (work.target->formant != nullptr) {
        const PitchSpan span = PitchFramesOf(work);
        for (int32_t t = span.first; t <= span.last; ++t) {
            const float old = CurveAt(work.reference, true, t);
            work.target->formant[t] =
                ratio != 0.0 && old != 0.0f ? ClampPitch(static_cast<float>(ratio * old)) : formant;
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.formantPitch, ScriptValueKind::FormantPitch, value) ? 0 : -1;
}

int SetVolume(PyObject* self, PyObject* value, void*) {
    if (!SliceRangeValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A SliceRange's volume cannot be deleted");
    double amplitude = 0.0;
    double unused = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Volume, value, "SliceRange", "volume", &amplitude, &unused)) return -1;
    // A negative volume is treated as silence, which keeps the later conversion to an unsigned
    // amplitude in range.
    const float wanted = std::max(0.0f, static_cast<float>(amplitude * kFullAmplitude));
    if (!BeginEdit(WorkOf(self), false)) return -1;
    const Work work = WorkOf(self);
    const double current = RangeVolume(work);
    if (current != 0.0) {
        // A reading of 8000 with 16000 wanted gives a gain of 2, which keeps the balance between
        // harmonics, layers and frames.
        const float ratio = wanted / static_cast<float>(current);
        if (ratio != 1.0f) ChangeVolume(work, ratio);
    } else {
        // A silent range cannot be scaled to a volume, so the wanted amplitude is shared equally
        // among the chosen layers.
        uint32_t layers = 0;
        for (uint32_t h = 0; h < work.target->harmonicCount; ++h) layers += Chosen(work, h) ? work.target->layerCounts[h] : 0;
        // Guards the division when the mask selects no harmonic that has layers.
        if (layers > 0) {
            // A volume of 0.5 over 4 layers is 16383.5 / 4 = 4095.875, stored as 4095. The cap
            // matters for large requests: 2.0 on a single layer would be 65534 and is held to
            // 32767.
            const auto spread = static_cast<uint16_t>(std::min(kFullAmplitude, wanted / static_cast<float>(layers)));
            ForEachChosenEntry(work, [&](uint32_t h, uint32_t, size_t at, int32_t) {
                work.target->harmonics[h]->amplitude[at] = spread;
            });
        }
    }
    return ScriptValueRebind(self, &Of(self)->values.volume, ScriptValueKind::Volume, value) ? 0 : -1;
}

int SetPanning(PyObject* self, PyObject* value, void*) {
    if (!SliceRangeValidate(self, nullptr)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A SliceRange's panning cannot be deleted");
    double angle = 0.0;
    double distance = 0.0;
    if (!ScriptValueCheck(ScriptValueKind::Panning, value, "SliceRange", "panning", &angle, &distance)) return -1;
    // Both ends are accepted. An angle outside is refused here, whereas AdjustPanning limits its
    // result.
    if (angle < -45.0 || angle > 45.0) {
        return Refuse(PyExc_TypeError, "Panning angle must currently be between -45 (left) and 45 degrees (right)");
    }
    if (distance != 1.0) return Refuse(PyExc_TypeError, "Panning distance must currently be set to 1");
    if (!BeginEdit(WorkOf(self), false)) return -1;
    const Work work = WorkOf(self);
    // One offset in stored units moves all entries alike and keeps their spread: with a reading of
    // 1000 and 5000 wanted, entries of -1000 and 3000 become 3000 and 7000.
    const int32_t delta = AngleToPan(angle) - RangePan(work);
    if (delta != 0) {
        ForEachChosenEntry(work, [&](uint32_t h, uint32_t l, size_t at, int32_t t) {
            const int16_t* source = SourcePan(work, h, l, t);
            // Entries the source lacks keep their present pan, unlike in AdjustPanning, which
            // treats them as centred.
            if (source != nullptr) work.target->harmonics[h]->pan[at] = PanValue(static_cast<double>(*source) + delta);
        });
    }
    return ScriptValueRebind(self, &Of(self)->values.panning, ScriptValueKind::Panning, value) ? 0 : -1;
}

// Going through a plain function pointer type avoids the compiler's warning about mismatched
// signatures. The entry must carry METH_KEYWORDS, or the interpreter would call the function
// without its third argument.
PyCFunction Keywords(PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

constexpr const char* kAdjust = ":param by:\n:type: float\n:rtype: quendal.SliceRange";

}  // namespace

// The entries keep pointers to string literals, which live as long as the program. No closing null
// entry is pushed, so more methods can follow; the interpreter needs one at the end of the
// finished table.
void AppendSliceRangeValueMethods(std::vector<PyMethodDef>* methods) {
    methods->push_back({"adjust_pitch", Keywords(AdjustPitch), METH_VARARGS | METH_KEYWORDS, kAdjust});
    methods->push_back({"adjust_formant_pitch", Keywords(AdjustFormantPitch), METH_VARARGS | METH_KEYWORDS, kAdjust});
    methods->push_back({"adjust_volume", Keywords(AdjustVolume), METH_VARARGS | METH_KEYWORDS, kAdjust});
    methods->push_back({"adjust_panning", Keywords(AdjustPanning), METH_VARARGS | METH_KEYWORDS, kAdjust});
    // The flag decides what the second parameter is: a tuple for METH_VARARGS, the bare argument
    // for METH_O, null for METH_NOARGS. It has to change together with the function's parsing.
    methods->push_back({"_adjust_midi_number", AdjustMidiNumber, METH_VARARGS, nullptr});
    methods->push_back({"_adjust_db", AdjustDb, METH_O, nullptr});
    methods->push_back({"_internal_pitch", InternalPitch, METH_NOARGS, nullptr});
    methods->push_back({"_internal_formant_pitch", InternalFormantPitch, METH_NOARGS, nullptr});
    methods->push_back({"_internal_volume", InternalVolume, METH_NOARGS, nullptr});
    methods->push_back({"_internal_panning", InternalPanning, METH_NOARGS, nullptr});
}

// The last field is the closure the interpreter passes to getter and setter; it is null because
// the functions above ignore that parameter.
void AppendSliceRangeValueAttributes(std::vector<PyGetSetDef>* attributes) {
    attributes->push_back({"pitch", GetPitch, SetPitch, ":rtype: quendal.Pitch", nullptr});
    attributes->push_back({"formant_pitch", GetFormantPitch, SetFormantPitch, ":rtype: quendal.Pitch", nullptr});
    attributes->push_back({"volume", GetVolume, SetVolume, ":rtype: quendal.Volume", nullptr});
    attributes->push_back({"panning", GetPanning, SetPanning, ":rtype: quendal.Panning", nullptr});
}
