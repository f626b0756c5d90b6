// The frame edits of quendal.Slice (delete, move_to, copy_to) and quendal.Harmonic (copy_to): whole
// frames are inserted blank at the destination and the source mixed into them with the note mixer; a
// move then removes the source frame, or silences its harmonics when the slice's range leaves some out.
// A failed mix takes the blank frames out again so that the refused call leaves the notes as they were.
// Relies on document/notes/slice_editing.h, the note mixer and the script objects' frame notices. Main
// thread, inside a script call, interpreter lock held; the model changes under the edit lock
// ScriptBeginTrackEdit takes.
#include "script_api/slice_harmonic_edits.h"

#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "script_api/mixing/note_mixing.h"
#include "script_api/note_type.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_mix_results.h"
#include "script_api/script_registry.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_slice_notices.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

namespace {

constexpr uint8_t kMixEverything = 31;

SliceObject* SliceOf(PyObject* self) { return reinterpret_cast<SliceObject*>(self); }

PyObject* Self(PyObject* self) {
    Py_INCREF(self);
    return self;
}

struct NotePlace {
    uint32_t fepId;
    uint32_t index;
    int32_t track;
    DLNote* record;
};

NotePlace PlaceOf(NoteObject* note) {
    return NotePlace{note->fep->fepId, static_cast<uint32_t>(note->index), note->fep->track, ScriptNoteRecord(note)};
}

bool SameNote(const NotePlace& a, const NotePlace& b) { return a.fepId == b.fepId && a.index == b.index; }

bool Guard(const NotePlace& note) {
    return ScriptBeginTrackEdit(note.fepId, static_cast<int32_t>(note.index), true, false, 0, true);
}

const uint8_t* MaskOf(const SliceObject* slice) {
    return slice->sliceRange == nullptr ? nullptr : reinterpret_cast<SliceRangeObject*>(slice->sliceRange)->harmonicMask;
}

// Mixes source frames [sourceFirst, sourceFirst + count) into the blank frames [at, at + count) just
// inserted into the destination; on a failing result the blank frames are removed again (key and note
// index as for their insertion, so that the live objects go back) and the result's exception is set.
bool MixIntoBlank(const NotePlace& destination, int32_t at, int32_t inserted, int32_t count, int32_t key,
                  const NotePlace& source, int32_t sourceFirst, const uint8_t* mask, PyObject* caller,
                  MixMissingText missing) {
    const int result = DLMixNoteInto(destination.track, destination.record, at, at + count, nullptr, source.track,
                                     source.record, sourceFirst, sourceFirst + count, mask, kMixEverything, 0, nullptr,
                                     caller, -1, nullptr, -1, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (result >= 0 || result == kMixEmptyRange) return true;
    SliceDeleteRange(destination.record, at, inserted, false, destination.track, key, destination.index);
    return !ScriptMixFailed(result, missing);
}

// Takes the slice out of its note's slice registry (nothing when it is not filed there).
void Unfile(SliceObject* slice, PyObject* self) {
    ScriptRegistry* registry = slice->note->slices;
    for (auto it = registry->begin(); it != registry->end(); ++it) {
        if (ScriptWeakTarget(it->second) != self) continue;
        Py_DECREF(it->second);
        registry->erase(it);
        return;
    }
}

}  // namespace

PyObject* SliceDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceValidate(self)) return nullptr;
    static const char* names[] = {nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "", const_cast<char**>(names))) return nullptr;
    SliceObject* slice = SliceOf(self);
    const NotePlace note = PlaceOf(slice->note);
    if (!Guard(note)) return nullptr;
    const uint8_t* mask = MaskOf(slice);
    if (!HarmonicMaskCoversAll(note.record, mask, note.track)) {
        SliceRangeSilence(note.record, slice->index, 1, mask, note.track);
    } else if (SliceDeleteRange(note.record, slice->index, 1, false, note.track, static_cast<int32_t>(note.fepId),
                                note.index) != 1) {
        SetScriptError(PyExc_RuntimeError, "Could not delete Slice", ScriptSuffix::Recurrence);
        return nullptr;
    }
    slice->index = kScriptNoneIndex;
    Py_CLEAR(slice->note);
    if (!ScriptValuesDetach(&slice->values)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* SliceMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceValidate(self)) return nullptr;
    SliceObject* slice = SliceOf(self);
    NoteObject* destinationObject = nullptr;
    int32_t position = 0;
    if (!ParseNoteTimeArguments(self, arguments, keywords, &destinationObject, &position)) return nullptr;
    const NotePlace source = PlaceOf(slice->note);
    const NotePlace destination = PlaceOf(destinationObject);
    const bool same = SameNote(source, destination);
    if (!same && !Guard(destination)) return nullptr;
    if (!Guard(source)) return nullptr;
    const int32_t p = slice->index;
    const uint8_t* mask = MaskOf(slice);
    const bool wholeFrame = HarmonicMaskCoversAll(source.record, mask, source.track);
    const int32_t insertAt = same && position > p ? position + 1 : position;
    const int32_t sourceAt = same && position <= p ? p + 1 : p;
    // A same-note move of a whole frame tells the note's objects of the move at once; the insertion and
    // removal then leave them alone. A silencing move is an insertion to them.
    const bool announced = same && wholeFrame;
    if (announced) NoteMoveFrames(source.fepId, source.index, p, position, 1);
    const int32_t key = announced ? -1 : static_cast<int32_t>(destination.fepId);
    const int32_t inserted = NoteInsertSlices(destination.record, insertAt, 1, false, destination.track, key,
                                              destination.index);
    if (inserted < 1) {
        if (announced) NoteMoveFrames(source.fepId, source.index, position, p, 1);
        PyErr_SetString(PyExc_RuntimeError, "Could not insert slices to move SliceRange/Harmonic_Group to");
        return nullptr;
    }
    DLTrackUpdateExtent(static_cast<uint16_t>(destination.track), destination.record->placementEnd);
    if (!MixIntoBlank(destination, insertAt, inserted, 1, key, source, sourceAt, mask, self, MixMissingText::Lower)) {
        if (announced) NoteMoveFrames(source.fepId, source.index, position, p, 1);
        return nullptr;
    }
    if (wholeFrame) {
        const int32_t removeKey = announced ? -1 : static_cast<int32_t>(source.fepId);
        if (SliceDeleteRange(source.record, sourceAt, 1, false, source.track, removeKey, source.index) != 1) {
            PyErr_SetString(PyExc_RuntimeError, "Could not remove slices for original SliceRange/HarmonicGroup position");
            return nullptr;
        }
    } else {
        SliceRangeSilence(source.record, sourceAt, 1, mask, source.track);
    }
    if (announced) return Self(self);
    // The slice follows its frame: out of the registry it is filed in (a removal has already taken it
    // out), into the destination note's under the moved frame.
    Unfile(slice, self);
    if (!same) {
        NoteObject* old = slice->note;
        Py_INCREF(destinationObject);
        slice->note = destinationObject;
        Py_DECREF(old);
    }
    slice->index = insertAt;
    if (!NoteRegisterSlice(slice->note, self)) return nullptr;
    return Self(self);
}

PyObject* SliceCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceValidate(self)) return nullptr;
    SliceObject* slice = SliceOf(self);
    NoteObject* destinationObject = nullptr;
    int32_t position = 0;
    if (!ParseNoteTimeArguments(self, arguments, keywords, &destinationObject, &position)) return nullptr;
    const NotePlace source = PlaceOf(slice->note);
    const NotePlace destination = PlaceOf(destinationObject);
    if (!Guard(destination)) return nullptr;
    const int32_t p = slice->index;
    const int32_t key = static_cast<int32_t>(destination.fepId);
    const int32_t inserted =
        NoteInsertSlices(destination.record, position, 1, false, destination.track, key, destination.index);
    if (inserted < 1) {
        PyErr_SetString(PyExc_RuntimeError, "Could not copy Slice");
        return nullptr;
    }
    DLTrackUpdateExtent(static_cast<uint16_t>(destination.track), destination.record->placementEnd);
    const int32_t sourceAt = SameNote(source, destination) && position <= p ? p + 1 : p;
    if (!MixIntoBlank(destination, position, inserted, 1, key, source, sourceAt, MaskOf(slice), self,
                      MixMissingText::Capitalised)) {
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceType), "Oi",
                                 reinterpret_cast<PyObject*>(destinationObject), static_cast<int>(position));
}

PyObject* HarmonicCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!HarmonicValidate(self, nullptr)) return nullptr;
    auto* harmonic = reinterpret_cast<HarmonicObject*>(self);
    SliceRangeObject* range = harmonic->sliceRange;
    if (range->range.first == kEmptyRangeFirst && range->range.last == kEmptyRangeLast) return Self(self);
    NoteObject* destinationObject = nullptr;
    int32_t position = 0;
    if (!ParseNoteTimeArguments(self, arguments, keywords, &destinationObject, &position)) return nullptr;
    const NotePlace source = PlaceOf(range->note);
    const NotePlace destination = PlaceOf(destinationObject);
    const int32_t first = range->range.first;
    const int32_t last = range->range.last;
    const int32_t count = last - first + 1;
    int32_t shift = 0;
    if (SameNote(source, destination)) {
        if (position > first && position <= last) {
            PyErr_SetString(PyExc_ValueError, "Cannot copy a Harmonic within itself");
            return nullptr;
        }
        if (position <= first) shift = count;
    }
    if (!Guard(destination)) return nullptr;
    const int32_t key = static_cast<int32_t>(destination.fepId);
    const int32_t inserted =
        NoteInsertSlices(destination.record, position, count, false, destination.track, key, destination.index);
    if (inserted < count) {
        PyErr_SetString(PyExc_RuntimeError, "Could not insert slices to copy Harmonic to");
        return nullptr;
    }
    DLTrackUpdateExtent(static_cast<uint16_t>(destination.track), destination.record->placementEnd);
    uint8_t mask[48] = {};
    mask[harmonic->index] = 1;
    if (!MixIntoBlank(destination, position, inserted, count, key, source, first + shift, mask, self,
                      MixMissingText::Lower)) {
        return nullptr;
    }
    PyObject* copied = PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "Oii",
                                             reinterpret_cast<PyObject*>(destinationObject), static_cast<int>(position),
                                             static_cast<int>(position + count - 1));
    if (copied == nullptr) return nullptr;
    PyObject* result = PyObject_CallFunction(reinterpret_cast<PyObject*>(&HarmonicType), "OI", copied,
                                             static_cast<unsigned int>(harmonic->index));
    Py_DECREF(copied);
    return result;
}
