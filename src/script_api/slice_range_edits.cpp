// The structural edits of quendal.SliceRange: deleting its slices (or silencing its harmonics), moving
// and copying them to a place in the same or another note, reversing them, mixing another range into
// them and removing another range's timbre from them. Copies and moves insert blank slices and mix the
// source into them with the note mixer; a failed mix takes the blank slices out again, so that a
// refused call leaves both notes as they were. Relies on document/notes/slice_editing.h, the note mixer and
// the timbre core of render/, and the script objects' frame notices. Main thread, inside a script call,
// interpreter lock held; the model changes under the edit lock ScriptBeginTrackEdit takes.
#include "script_api/slice_range_edits.h"

#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "script_api/mixing/note_mixing.h"
#include "script_api/mixing/timbre_removal.h"
#include "script_api/note_type.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_mix_results.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_slice_notices.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/script_track_edit.h"

namespace {

// The mix selection CopyOrMove hands to the mixer. SliceRangeMixInMethod passes the low eight bits
// of the caller's own choice in the same argument.
constexpr uint8_t kMixEverything = 31;

SliceRangeObject* Of(PyObject* self) { return reinterpret_cast<SliceRangeObject*>(self); }

// The markers are not frame numbers, so the methods test for them before they work out a count or
// touch the note.
bool IsEmpty(const SliceRangeObject* range) {
    return range->range.first == kEmptyRangeFirst && range->range.last == kEmptyRangeLast;
}

// Gives the caller a new reference, as a Python method result needs, which lets a script chain
// calls on the range.
PyObject* Self(PyObject* self) {
    Py_INCREF(self);
    return self;
}

// One note as the operations use it: its Fep id, index, track and record.
struct NotePlace {
    // Borrowed: a NotePlace takes no reference, so the Note object has to be kept alive by whoever
    // supplied it.
    NoteObject* object;
    uint32_t fepId;
    uint32_t index;
    int32_t track;
    DLNote* record;
};

NotePlace PlaceOf(NoteObject* note) {
    return NotePlace{note, note->fep->fepId, static_cast<uint32_t>(note->index), note->fep->track,
                     ScriptNoteRecord(note)};
}

// Compares the ids and not the Note objects, so two objects that stand for one note still count as
// the same note.
bool SameNote(const NotePlace& a, const NotePlace& b) { return a.fepId == b.fepId && a.index == b.index; }

// On false the callers return nullptr without raising anything themselves, so they rely on
// ScriptBeginTrackEdit having set the Python error.
bool Guard(const NotePlace& note) {
    return ScriptBeginTrackEdit(note.fepId, static_cast<int32_t>(note.index), true, false, 0, true);
}

// A range argument of the mixer: its note's track and record, its frames and mask; absent ranges give
// track -1, no note, first -1 and end 0.
struct MixSide {
    int32_t track = -1;
    DLNote* record = nullptr;
    int32_t first = -1;
    int32_t end = 0;
    const uint8_t* mask = nullptr;
};

// Turns the range's inclusive last into the exclusive end the mixer takes: frames 4 to 6 give
// first 4 and end 7. The mask is not copied, so the side may be used no longer than the range
// object lives.
MixSide SideOf(PyObject* rangeObject) {
    MixSide side;
    if (rangeObject == nullptr) return side;
    SliceRangeObject* range = Of(rangeObject);
    side.track = range->note->fep->track;
    side.record = ScriptNoteRecord(range->note);
    side.first = range->range.first;
    side.end = range->range.last + 1;
    side.mask = range->harmonicMask;
    return side;
}

// Opens blank slices at the destination, mixes the source frames into them, and for a move then
// deletes or silences the source. The source goes last because the mixer still has to read it.
// Frame numbers here are zero-based, and last is inclusive.
PyObject* CopyOrMove(PyObject* self, PyObject* arguments, PyObject* keywords, bool copy) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    SliceRangeObject* range = Of(self);
    // An empty range is returned before the arguments are parsed, so wrong arguments raise nothing
    // in that case.
    if (IsEmpty(range)) return Self(self);
    NoteObject* destinationObject = nullptr;
    int32_t position = 0;
    PyObject* effect = nullptr;
    if (!ParseNoteEffectTimeArguments(self, arguments, keywords, &destinationObject, &position, &effect)) {
        return nullptr;
    }
    const NotePlace source = PlaceOf(range->note);
    const NotePlace destination = PlaceOf(destinationObject);
    const bool same = SameNote(source, destination);
    const int32_t first = range->range.first;
    const int32_t last = range->range.last;
    const int32_t count = last - first + 1;
    // An insertion between first and last would split the frames being copied. For a range of 4 to
    // 6, positions 5 and 6 are refused, while 4 (in front of it) and 7 (right behind it) are
    // accepted.
    if (copy && same && position > first && position <= last) {
        PyErr_SetString(PyExc_ValueError, "Cannot copy a SliceRange within itself");
        return nullptr;
    }
    // A copy locks the destination, since it just reads the source. A move to another note locks
    // the destination and then the source, and a move within one note locks it once, through the
    // source. This comes before the first change, so a refusal leaves the slices alone.
    if (copy || !same) {
        if (!Guard(destination)) return nullptr;
    }
    if (!copy && !Guard(source)) return nullptr;

    // Slices can be taken out when the mask covers all harmonics of the note. With a partial mask
    // the frames must stay for the harmonics that were not selected, and the move silences the
    // selected ones instead.
    const bool wholeFrames = HarmonicMaskCoversAll(source.record, range->harmonicMask, source.track);
    // A same-note move of whole frames tells the note's objects of the move at once; the insertion and
    // removal then leave them alone.
    const bool announced = !copy && same && wholeFrames;
    // In a forward move within one note, position counts frames as they stand once the original
    // has gone. Moving 4 to 6 to position 10 inserts at 13; deleting the three originals then
    // brings the blank slices from 13 to 15 down to 10 to 12.
    const int32_t insertAt = !copy && same && position > first ? position + count : position;
    // An insertion at or before the source pushes it up. Moving 4 to 6 to position 2 puts the
    // blank slices at 2 to 4, and the source is then found at 7 to 9.
    const int32_t shift = same && position <= first ? count : 0;
    if (announced) NoteMoveFrames(source.fepId, source.index, first, position, count);
    // With an announced move the key is -1 in place of the Fep id. Passing the id would shift the
    // note's objects a second time.
    const int32_t key = announced ? -1 : static_cast<int32_t>(destination.fepId);
    const int32_t inserted =
        NoteInsertSlices(destination.record, insertAt, count, false, destination.track, key, destination.index);
    // Reversing from and to takes the announcement back, so the note's objects return to the
    // frames they named before the call.
    if (inserted < count) {
        if (announced) NoteMoveFrames(source.fepId, source.index, position, first, count);
        PyErr_SetString(PyExc_RuntimeError, copy ? "Could not insert slices to copy SliceRange to"
                                                 : "Could not insert slices to move SliceRange to");
        return nullptr;
    }
    DLTrackUpdateExtent(static_cast<uint16_t>(destination.track), destination.record->placementEnd);
    // Both ends are exclusive, and the source is read where the insertion left it: copying 4 to 6
    // to position 2 mixes frames 7 up to 10 into 2 up to 5. The range's mask limits the source
    // side; the target takes no mask, and no remove-to range is given.
    const int result = DLMixNoteInto(destination.track, destination.record, insertAt, insertAt + count, nullptr,
                                     source.track, source.record, first + shift, last + shift + 1,
                                     range->harmonicMask, kMixEverything, 0, effect, self, -1, nullptr, -1, 0,
                                     nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // An empty mix is not treated as a failure: the blank slices stay in place and the call
    // carries on.
    if (result < 0 && result != kMixEmptyRange) {
        // The blank slices go again, and the objects that followed them go back.
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        // Sets aside an exception that may be pending from the mix, so that the clean-up runs with
        // no error set, and puts it back before ScriptMixFailed looks at the result.
        PyErr_Fetch(&type, &value, &traceback);
        SliceDeleteRange(destination.record, insertAt, inserted, false, destination.track, key, destination.index);
        if (announced) NoteMoveFrames(source.fepId, source.index, position, first, count);
        PyErr_Restore(type, value, traceback);
        if (ScriptMixFailed(result, MixMissingText::Lower)) return nullptr;
    }
    if (copy) {
        // For a copy insertAt equals position, so three slices copied to 10 give a range of 10 to
        // 12. The note and the two frame numbers are passed on, but not the source's mask.
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "Oii",
                                     reinterpret_cast<PyObject*>(destinationObject), static_cast<int>(position),
                                     static_cast<int>(position + count - 1));
    }
    // Built from the first saved before the insertion, because the insertion's notices may have
    // changed the range object's own numbers since.
    const int32_t sourceAt = first + shift;
    if (wholeFrames) {
        const int32_t removeKey = announced ? -1 : static_cast<int32_t>(source.fepId);
        if (SliceDeleteRange(source.record, sourceAt, count, false, source.track, removeKey, source.index) != count) {
            PyErr_SetString(PyExc_RuntimeError, "Could not remove slices for original SliceRange position");
            return nullptr;
        }
    } else {
        // Silencing keeps the number of frames, so insertAt still names the right place
        // afterwards.
        SliceRangeSilence(source.record, sourceAt, count, range->harmonicMask, source.track);
    }
    if (announced) return Self(self);
    // Another note, or a partial mask: the range covers the moved slices at their new place.
    const int32_t movedAt = insertAt;
    // Compares the objects this time, since the range has to be filed with the very Note object it
    // points to. It leaves the old note's dependents first. The new note is retained before it is
    // stored, and the old one is released last, when the range no longer refers to it.
    if (destinationObject != range->note) {
        NoteRemoveDependent(range->note, self);
        NoteObject* old = range->note;
        Py_INCREF(destinationObject);
        range->note = destinationObject;
        Py_DECREF(old);
        if (!NoteAddDependent(destinationObject, self)) return nullptr;
    }
    // After a partial move of 4 to 6 to position 10 in the same note, the silenced originals
    // remain, so the range becomes 13 to 15 and not 10 to 12.
    range->range.first = movedAt;
    range->range.last = movedAt + count - 1;
    return Self(self);
}

}  // namespace

// With all harmonics selected the frames are removed and the note gets shorter; with a partial
// mask the selected harmonics are silenced and the range keeps its frames.
PyObject* SliceRangeDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    static const char* names[] = {nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "", const_cast<char**>(names))) return nullptr;
    SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) Py_RETURN_NONE;
    const NotePlace note = PlaceOf(range->note);
    if (!Guard(note)) return nullptr;
    // Saved before the deletion, whose notices may alter the range while the slices go.
    const int32_t first = range->range.first;
    const int32_t count = range->range.last - first + 1;
    if (HarmonicMaskCoversAll(note.record, range->harmonicMask, note.track)) {
        const int32_t removed = SliceDeleteRange(note.record, first, count, false, note.track,
                                                 static_cast<int32_t>(note.fepId), note.index);
        // Marked empty before the count is checked, so the range no longer names deleted frames
        // even when the call ends in an error.
        range->range.first = kEmptyRangeFirst;
        range->range.last = kEmptyRangeLast;
        if (removed != count) {
            SetScriptError(PyExc_RuntimeError, "Could not delete SliceRange", ScriptSuffix::Recurrence);
            return nullptr;
        }
    } else {
        SliceRangeSilence(note.record, first, count, range->harmonicMask, note.track);
    }
    if (!ScriptValuesDetach(&range->values)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* SliceRangeMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(self, arguments, keywords, false);
}

PyObject* SliceRangeCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(self, arguments, keywords, true);
}

// Hands over the first frame and a count, so a range of 4 to 6 is reversed as three slices from 4.
// The range keeps its numbers, since reversing does not change how many frames there are.
PyObject* SliceRangeReverseMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    static const char* names[] = {nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "", const_cast<char**>(names))) return nullptr;
    SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return Self(self);
    const NotePlace note = PlaceOf(range->note);
    if (!Guard(note)) return nullptr;
    NoteReverseSlices(note.index, range->range.first, range->range.last - range->range.first + 1,
                      range->harmonicMask, note.track);
    return Self(self);
}

PyObject* SliceRangeMixInMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return Self(self);
    SliceEffectArgs options{};
    if (!ParseSliceEffectArguments(arguments, keywords, &options)) return nullptr;
    const NotePlace note = PlaceOf(range->note);
    if (!Guard(note)) return nullptr;
    // Both ranges are optional: one that was left out reaches the mixer as track -1 with no
    // record.
    const MixSide source = SideOf(options.sliceRange);
    const MixSide removeTo = SideOf(options.removeTo);
    // Here the range itself is the target and its mask limits what is changed, unlike in
    // CopyOrMove, where the range is the source and the target has no mask.
    const int result = DLMixNoteInto(
        note.track, note.record, range->range.first, range->range.last + 1, range->harmonicMask, source.track,
        source.record, source.first, source.end, source.mask, static_cast<uint8_t>(options.mix & 0xFF), 0,
        options.effect, options.sliceRange, removeTo.track, removeTo.record, removeTo.first, removeTo.end,
        removeTo.mask, static_cast<float>(options.thisVolume), static_cast<float>(options.volume),
        static_cast<float>(options.fadeIn), static_cast<float>(options.fadeOut), static_cast<float>(options.transposeBy));
    if (ScriptMixFailed(result, MixMissingText::Lower)) return nullptr;
    return Self(self);
}

PyObject* SliceRangeRemoveTimbreMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!SliceRangeValidate(self, nullptr)) return nullptr;
    SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return Self(self);
    SliceFadeArgs options{};
    if (!ParseSliceFadeArguments(arguments, keywords, &options)) return nullptr;
    const NotePlace note = PlaceOf(range->note);
    if (!Guard(note)) return nullptr;
    const MixSide reference = SideOf(options.sliceRange);
    const MixSide removeTo = SideOf(options.removeTo);
    // The remove-to range contributes its record and mask; its track and frame numbers are not
    // passed.
    const int result = DLRemoveTimbre(note.track, note.record, range->range.first, range->range.last + 1,
                                      range->harmonicMask, reference.track, reference.record, reference.first,
                                      reference.end, reference.mask, options.removeOther, removeTo.record,
                                      removeTo.mask, static_cast<float>(options.volume),
                                      static_cast<float>(options.fadeIn), static_cast<float>(options.fadeOut));
    // Turns the timbre core's codes into Python errors: ValueError for a bad remove_to or for
    // notes of different kinds, RuntimeError when a range or its slices cannot be used. A result
    // not listed here counts as success.
    switch (result) {
    case kTimbreRemoveToFailed:
        PyErr_SetString(PyExc_ValueError, "Failed to set up 'remove_to' SliceRange");
        return nullptr;
    case kTimbreKindsDiffer:
        PyErr_SetString(PyExc_ValueError, "Both note types must be either harmonic or percussion");
        return nullptr;
    case kTimbreSourceUnusable: PyErr_SetString(PyExc_RuntimeError, "Supplied slice_range invalid"); return nullptr;
    case kTimbreMissing: PyErr_SetString(PyExc_RuntimeError, "slices could not be found"); return nullptr;
    default: return Self(self);
    }
}
