// The methods of quendal.Note: addressing slices (by 1-based position, by time, as a range with its
// harmonics), the four value readings the scripting library's value objects call, and the edit methods
// with their documentation strings. Also the note's slice registry and dependents, and the harmonic list
// parser. Relies on the note's records, the slice and slice range types, the script edit guard and the
// body's harmonic layout. Main thread, interpreter lock held.
#include <cmath>

#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "script_api/note_mean_pan.h"
#include "script_api/note_edit_methods.h"
#include "script_api/note_harmonics.h"
#include "script_api/note_type.h"
#include "script_api/script_registry.h"
#include "script_api/script_validators.h"
#include "scripting/host/script_track_edit.h"

namespace {

// Lets a script address parts of a note and read its values, and lists the note's methods for
// Python. The addressing methods validate the note, convert between times and 1-based positions
// with its time step, and create Slice and SliceRange objects from 0-based indexes. The value
// readings instead fetch the record and turn to NoteFailure when it is null. A slice range leaves
// its harmonics to ParseHarmonicList, which fills the range's mask and can grow the note's body.
// The edit methods are only entered in the table here.
NoteObject* Of(PyObject* self) { return reinterpret_cast<NoteObject*>(self); }
DLNote* Record(PyObject* self) { return ScriptNoteRecord(Of(self)); }

// A reading of a note that no longer stands for one: the validator's error.
PyObject* NoteFailure(PyObject* self) {
    // The validator runs again for its error; should the note pass, an error is set here, because
    // returning null without one makes Python raise a SystemError.
    if (NoteValidate(self, nullptr)) PyErr_SetString(PyExc_RuntimeError, "Note not found");
    return nullptr;
}

// The note's time step as f32.
float StepOf(PyObject* self) { return DLNoteTimeStep(Record(self), Of(self)->fep->track); }

PyObject* Slice(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    unsigned int position = 0;
    static const char* names[] = {"position", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &position)) return nullptr;
    // 0 is refused before the subtraction below, which would wrap it to 4294967295.
    if (position == 0) {
        PyErr_SetString(PyExc_ValueError, "'position' must be at least 1");
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceType), "Oi", self, static_cast<int>(position - 1));
}

PyObject* SliceAt(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double time = 0.0;
    static const char* names[] = {"time", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d", const_cast<char**>(names), &time)) return nullptr;
    if (time < 0.0) time = 0.0;
    const double step = StepOf(self);
    // Rounds to the nearest slice start: with a step of 0.25, time 0.6 gives floor(2.4 + 1.5) = 3
    // and 0.7 gives floor(2.8 + 1.5) = 4. The result is not limited to the note's length, so a
    // late time can name a position past the last slice.
    return PyLong_FromDouble(std::floor(time / step + 1.5));
}

// The reverse of slice_at: with a step of 0.25, position 3 gives 0.5, counted from the note's
// start. Position 0 is read as 1, where slice refuses it.
PyObject* TimeAt(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    unsigned int position = 0;
    static const char* names[] = {"position", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &position)) return nullptr;
    if (position == 0) position = 1;
    const float time = StepOf(self) * static_cast<float>(position - 1);
    return PyFloat_FromDouble(time);
}

PyObject* SliceRangeMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    PyObject* harmonics = nullptr;
    static const char* names[] = {"start", "end", "harmonics", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|ddO", const_cast<char**>(names), &start, &end,
                                     &harmonics)) {
        return nullptr;
    }
    const double step = StepOf(self);
    const int64_t frames = ScriptNoteFrameCount(Of(self));
    // Both ends round to the nearest slice border. With a step of 0.25, start 0.5 gives first 3
    // and end 1.0 gives last 4, so the range object gets the 0-based indexes 2 and 3, both
    // included.
    const int64_t first = start == kScriptNotGiven ? 1 : static_cast<int64_t>(std::trunc(start / step + 0.5)) + 1;
    const int64_t last = end == kScriptNotGiven ? frames : static_cast<int64_t>(std::trunc(end / step + 0.5));
    int64_t from = kEmptyRangeFirst;
    int64_t to = kEmptyRangeLast;
    // A start before the note is cut to the first slice: -0.5 with a step of 0.25 gives first 0,
    // hence from 0. If last is 0 or lies before first, as with start and end both 0.5 (first 3,
    // last 2), the empty-range values stay.
    if (first < 1 && last >= 1) {
        from = 0;
        to = last - 1;
    } else if (first >= 1 && last >= 1 && first <= last) {
        from = first - 1;
        to = last - 1;
    }
    PyObject* range = PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "Oii", self,
                                            static_cast<int>(from), static_cast<int>(to));
    if (range == nullptr) return nullptr;
    // The mask lives in the range object, so the range must exist before the list is parsed; a bad
    // list means the new range is released again.
    if (!ParseHarmonicList(self, reinterpret_cast<SliceRangeObject*>(range)->harmonicMask, harmonics)) {
        Py_DECREF(range);
        return nullptr;
    }
    return range;
}

PyObject* InternalPitch(PyObject* self, PyObject*) {
    DLNote* record = Record(self);
    if (record == nullptr) return NoteFailure(self);
    const uint32_t fepId = Of(self)->fep->fepId;
    // With an edit copy present, the track edit is begun before the pitch is read, and the record
    // is fetched again because the earlier pointer may no longer be current.
    if (NoteEditCopyExists(fepId, record) != 0) {
        if (!ScriptBeginTrackEdit(fepId, Of(self)->index, true, false, 0, true)) return nullptr;
        record = Record(self);
    }
    // The reading is a pair; InternalFormantPitch returns the same shape with True in second
    // place.
    return Py_BuildValue("dO", static_cast<double>(record->part.pitch), Py_False);
}

PyObject* InternalFormantPitch(PyObject* self, PyObject*) {
    DLNote* record = Record(self);
    if (record == nullptr) return NoteFailure(self);
    return Py_BuildValue("dO", static_cast<double>(NoteFormantAtFrame(record, -1, -1, true, Of(self)->fep->track)),
                         Py_True);
}

PyObject* InternalVolume(PyObject* self, PyObject*) {
    DLNote* record = Record(self);
    if (record == nullptr) return NoteFailure(self);
    // A reading of 32767 becomes 1.0 and one of 16384 about 0.5.
    return PyFloat_FromDouble(NoteVolumeAtFrame(record, -1, -1, nullptr) / 32767.0);
}

PyObject* InternalPanning(PyObject* self, PyObject*) {
    DLNote* record = Record(self);
    if (record == nullptr) return NoteFailure(self);
    // Takes the whole note and every layer from the note's own body, not from a working copy. The
    // second value of the pair is a constant.
    return Py_BuildValue("dd", PanToAngle(DLNoteMeanPan(record, -1, -1, nullptr, -1, false)), 1.0);
}


constexpr const char* kReturnsNote = ":rtype: quendal.Note";
constexpr const char* kCopyOrMove = ":param time:\n:type: float or None\n:param fep:\n:type: quendal.Fep or None\n"
                                    ":rtype: quendal.Note";
constexpr const char* kAdjust = ":param by:\n:type: float\n:rtype: quendal.Note";

PyCFunction Keywords(PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

// Functions wrapped in Keywords take three parameters, so their entries need both flags even where
// the method has no arguments of its own. The _internal_ entries are looked up by name from the
// library's value objects, so renaming one breaks those.
PyMethodDef NoteMethods[] = {
    {"delete", Keywords(NoteDeleteMethod), METH_VARARGS | METH_KEYWORDS, ":rtype: None"},
    {"copy_to", Keywords(NoteCopyToMethod), METH_VARARGS | METH_KEYWORDS, kCopyOrMove},
    {"play", Keywords(NotePlayMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"move_to", Keywords(NoteMoveToMethod), METH_VARARGS | METH_KEYWORDS, kCopyOrMove},
    {"stretch", Keywords(NoteStretchMethod), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:param duration:\n"
     ":type: float or None\n:rtype: quendal.Note"},
    {"reverse", Keywords(NoteReverseMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"slice", Keywords(Slice), METH_VARARGS | METH_KEYWORDS, ":param int position:\n:rtype: quendal.Slice"},
    {"insert_slices", Keywords(NoteInsertSlicesMethod), METH_VARARGS | METH_KEYWORDS,
     ":param float duration:\n:param at:\n:type: float or None\n:rtype: quendal.SliceRange"},
    {"adjust_pitch", Keywords(NoteAdjustPitchMethod), METH_VARARGS | METH_KEYWORDS,
     ":param by:\n:type: float\n:param update_formants:\n:type: bool or None\n:rtype: quendal.Note"},
    {"adjust_formant_pitch", Keywords(NoteAdjustFormantPitchMethod), METH_VARARGS | METH_KEYWORDS, kAdjust},
    {"adjust_volume", Keywords(NoteAdjustVolumeMethod), METH_VARARGS | METH_KEYWORDS, kAdjust},
    {"adjust_panning", Keywords(NoteAdjustPanningMethod), METH_VARARGS | METH_KEYWORDS, kAdjust},
    {"slice_range", Keywords(SliceRangeMethod), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:param harmonics:\n"
     ":type: sequence or None\n:rtype: quendal.SliceRange"},
    {"edits_start", Keywords(NoteEditsStartMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"edits_pause", Keywords(NoteEditsPauseMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"edits_end", Keywords(NoteEditsEndMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"auto_phase_on", Keywords(NoteAutoPhaseOnMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"auto_phase_off", Keywords(NoteAutoPhaseOffMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"slice_at", Keywords(SliceAt), METH_VARARGS | METH_KEYWORDS, ":param float time:\n:rtype: int"},
    {"time_at", Keywords(TimeAt), METH_VARARGS | METH_KEYWORDS, ":param int position:\n:rtype: float"},
    {"apply_defaults", Keywords(NoteApplyDefaultsMethod), METH_VARARGS | METH_KEYWORDS, kReturnsNote},
    {"_internal_pitch", InternalPitch, METH_NOARGS, nullptr},
    {"_internal_formant_pitch", InternalFormantPitch, METH_NOARGS, nullptr},
    {"_internal_volume", InternalVolume, METH_NOARGS, nullptr},
    {"_internal_panning", InternalPanning, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Slices are registered under their 0-based index, while slice ranges go into a list without a
// key.
bool NoteRegisterSlice(NoteObject* note, PyObject* slice) {
    return ScriptRegistryAdd(note->slices, reinterpret_cast<SliceObject*>(slice)->index, slice);
}

bool NoteAddDependent(NoteObject* note, PyObject* sliceRange) { return ScriptDependentsAdd(note->sliceRanges, sliceRange); }

void NoteRemoveDependent(NoteObject* note, PyObject* sliceRange) { ScriptDependentsRemove(note->sliceRanges, sliceRange); }

// A missing list or None leaves the mask as the caller set it, while an empty sequence clears it.
// Multiples run from 1 to 48: 1 sets mask[0] and 48 sets mask[47]. After a failure the mask may be
// partly filled, and harmonics already added to the body are not taken out here.
bool ParseHarmonicList(PyObject* note, uint8_t* mask, PyObject* sequence) {
    if (sequence == nullptr || sequence == Py_None) return true;
    constexpr const char* kNotInts = "'harmonics' must be a sequence containing int values";
    PyObject* items = PySequence_Fast(sequence, kNotInts);
    if (items == nullptr) {
        // PySequence_Fast uses its message only for a TypeError and lets other exceptions through;
        // setting the error again makes all of these failures alike.
        PyErr_SetString(PyExc_TypeError, kNotInts);
        return false;
    }
    for (int h = 0; h < 48; ++h) mask[h] = 0;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items, i);
        if (!PyLong_Check(item)) {
            Py_DECREF(items);
            PyErr_SetString(PyExc_TypeError, kNotInts);
            return false;
        }
        const long multiple = PyLong_AsLong(item);
        // PyLong_AsLong returns -1 with an exception when the number does not fit a long. Testing
        // for no pending error sends that case on to the upper limit, so 10**30 is reported as
        // greater than 48.
        if (multiple < 1 && PyErr_Occurred() == nullptr) {
            Py_DECREF(items);
            PyErr_SetString(PyExc_ValueError, "harmonic multiple must be at least 1");
            return false;
        }
        if (multiple > 48 || PyErr_Occurred() != nullptr) {
            PyErr_Clear();
            Py_DECREF(items);
            PyErr_Format(PyExc_ValueError, "harmonic multiple must not be greater than %d", 48);
            return false;
        }
        mask[multiple - 1] = 1;
        // The harmonic is added to the body if it is missing, so that the mask names only
        // harmonics the note has; on failure the error is already set.
        if (!EnsureNoteHarmonic(Of(note), static_cast<uint32_t>(multiple - 1))) {
            Py_DECREF(items);
            return false;
        }
    }
    Py_DECREF(items);
    return true;
}
