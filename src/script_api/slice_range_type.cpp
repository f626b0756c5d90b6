// quendal.SliceRange's own members: the times of its frames, first and last (a larger last lengthens
// the note), iteration over its Slices, the harmonic selection, a Harmonic by multiple and the volume
// table; and the operations of slice_range_type.h. The record's creation, initialisation and release
// are IndexedRange's (indexed_range.cpp), the value attributes and adjustments slice_range_values.cpp's.
// Relies on the note's records, the slice insertion of document/notes/slice_editing.h, the renderer for the
// adjusted volume table and the loudness conversions. Main thread, interpreter lock held; the note
// grows under the edit lock ScriptBeginTrackEdit takes.
#include "script_api/slice_range_type.h"

#include <vector>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "recognition/onset_curve.h"
#include "render/note_rendering.h"
#include "script_api/script_shape_recording.h"
#include "script_api/harmonic_type.h"
#include "script_api/indexed_range.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_validators.h"
#include "script_api/slice_range_edits.h"
#include "script_api/slice_range_values.h"
#include "scripting/host/script_track_edit.h"

namespace {

// The longest a note may be made by lengthening it for a range, in seconds.
constexpr int kLongestNoteSeconds = 30;
// The length of a range's harmonic mask and the number of rows in a volume table. Scripts count
// multiples from 1 to 48, which are slots 0 to 47 here.
constexpr uint32_t kHarmonicSlots = 48;

// The formats of volume_table: the base kinds and the flag for the rendered note.
constexpr unsigned int kTableAmplitude = 0;
// The three kinds exclude one another, while kTableAdjusted is a separate bit added to one of
// them: 257 asks for decibels of the rendered note.
constexpr unsigned int kTableDecibels = 1;
constexpr unsigned int kTableLoudness = 2;
constexpr unsigned int kTableAdjusted = 256;

SliceRangeObject* Of(PyObject* self) { return reinterpret_cast<SliceRangeObject*>(self); }

bool IsEmpty(const SliceRangeObject* range) {
    return range->range.first == kEmptyRangeFirst && range->range.last == kEmptyRangeLast;
}

bool Validate(PyObject* self) { return SliceRangeValidate(self, nullptr); }

// Looks the record up anew on each call, which lets SliceRangeEnsureFrames read it again after the
// insertion.
DLNote* Record(const SliceRangeObject* range) { return ScriptNoteRecord(range->note); }

// The length of one frame in seconds, which the time attributes and the length limit multiply by
// frame numbers.
float StepOf(const SliceRangeObject* range) { return DLNoteTimeStep(Record(range), range->note->fep->track); }

// ---- times

PyObject* GetStart(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    const SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return PyFloat_FromDouble(0.0);
    const float start = Record(range)->start + StepOf(range) * static_cast<float>(range->range.first);
    return PyFloat_FromDouble(start);
}

PyObject* GetEnd(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    const SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return PyFloat_FromDouble(-1.0);
    // The end is where the last frame stops, hence last + 1: with a start of 2.0, a step of 0.25
    // and last 7, it is 4.0.
    const float end = Record(range)->start + StepOf(range) * static_cast<float>(range->range.last + 1);
    return PyFloat_FromDouble(end);
}

PyObject* GetDuration(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    const SliceRangeObject* range = Of(self);
    if (IsEmpty(range)) return PyFloat_FromDouble(-1.0);
    // Uses the same two sums as GetStart and GetEnd, so the duration agrees with the times a
    // script reads from them.
    const float step = StepOf(range);
    const float start = Record(range)->start + step * static_cast<float>(range->range.first);
    const float end = Record(range)->start + step * static_cast<float>(range->range.last + 1);
    return PyFloat_FromDouble(end - start);
}

// ---- first and last

PyObject* GetFirst(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    // Scripts count slices from 1 while the range stores them from 0, so stored frame 4 reads as
    // 5.
    return PyLong_FromLong(static_cast<long>(Of(self)->range.first) + 1);
}

PyObject* GetLast(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return PyLong_FromLong(static_cast<long>(Of(self)->range.last) + 1);
}

int SetFirst(PyObject* self, PyObject* value, void*) {
    if (!Validate(self)) return -1;
    // A set whole flag marks the range behind Note.slices, which has to go on beginning at the
    // note's first slice.
    if (Of(self)->range.whole != 0) {
        PyErr_SetString(PyExc_AttributeError, "The 'first' attribute of Note.slices cannot be changed");
        return -1;
    }
    return IndexedRangeSetFirst(self, value);
}

// A last past the note lengthens it; when that fails the range keeps its old first and last, so that a
// refused assignment leaves a usable range.
int SetLast(PyObject* self, PyObject* value, void*) {
    SliceRangeObject* range = Of(self);
    // Saved first because IndexedRangeSetLast overwrites the range before it is known whether the
    // note can be made long enough.
    const int32_t oldFirst = range->range.first;
    const int32_t oldLast = range->range.last;
    if (IndexedRangeSetLast(self, value) < 0) return -1;
    if (!SliceRangeEnsureFrames(self)) {
        range->range.first = oldFirst;
        range->range.last = oldLast;
        return -1;
    }
    // A last before first pulls first down with it, so the range keeps one slice: stored frames 4
    // to 6 with last set to 2 become 2 to 2.
    if (range->range.first > range->range.last) range->range.first = range->range.last;
    return 0;
}

PyObject* GetHarmonics(PyObject* self, void*) {
    if (!Validate(self)) return nullptr;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&HarmonicGroupType), "O", self);
}

// ---- iteration: one quendal.Slice per frame from first to last

bool RangeEnded(PyObject* owner, int32_t* position) {
    if (*position < 0 || !Validate(owner)) return true;
    const IndexedRangeObject& range = Of(owner)->range;
    return range.last == kScriptNoneIndex || *position > range.last;
}

PyObject* RangeItem(PyObject* owner, int32_t* position) {
    const SliceRangeObject* range = Of(owner);
    // Progress is the slice's distance from first as a share of the length. Four slices get 0,
    // 0.25, 0.5 and 0.75, so 1 is not reached. The test for a length of zero or less avoids a
    // division by zero.
    const double length = static_cast<double>(range->range.last) - range->range.first + 1;
    const double progress = length <= 0 ? 0.0 : (*position - range->range.first) / length;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceType), "OiOd", range->note, *position, owner,
                                 progress);
}

PyObject* Iterate(PyObject* self) {
    if (!Validate(self)) return nullptr;
    IndexedRangeObject& range = Of(self)->range;
    // The iterator is given the position before the first slice, with a flag saying whether there
    // is one. First 4 passes true and 3; first 0 passes false, because 0 - 1 would wrap to a huge
    // unsigned number.
    return ScriptMakeIterator(self, range.iterators, range.first >= 1, static_cast<uint32_t>(range.first - 1),
                              RangeEnded, RangeItem);
}

// ---- harmonic selection

constexpr const char* kNotMultiples = "'multiples' must be a sequence containing int values";

// Sets (include) or clears the mask entry of each multiple in order; entries done before a failure stay.
PyObject* ChangeHarmonics(PyObject* self, PyObject* arguments, PyObject* keywords, uint8_t value) {
    if (!Validate(self)) return nullptr;
    PyObject* multiples = nullptr;
    static const char* names[] = {"multiples", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O", const_cast<char**>(names), &multiples)) return nullptr;
    // PySequence_Fast alone would accept any iterable, such as a set or a generator, so this test
    // comes first. A string passes it and is refused below, because its items are not integers.
    if (!PySequence_Check(multiples)) {
        PyErr_SetString(PyExc_TypeError, kNotMultiples);
        return nullptr;
    }
    // Holds a new reference that each way out of the loop has to release; the items taken from it
    // are borrowed.
    PyObject* items = PySequence_Fast(multiples, kNotMultiples);
    if (items == nullptr) return nullptr;
    uint8_t* mask = Of(self)->harmonicMask;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(items);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items, i);
        // A Python bool is an int too, so True counts as multiple 1, while False passes this test
        // and fails the lower bound.
        if (!PyLong_Check(item)) {
            Py_DECREF(items);
            PyErr_SetString(PyExc_TypeError, kNotMultiples);
            return nullptr;
        }
        // An integer too large for a long sets overflow to its sign and raises nothing, which lets
        // huge values get the same ValueError as other values out of range. The returned number is
        // -1 then, so overflow must be looked at before multiple.
        int overflow = 0;
        const long multiple = PyLong_AsLongAndOverflow(item, &overflow);
        if (overflow < 0 || (overflow == 0 && multiple < 1)) {
            Py_DECREF(items);
            PyErr_SetString(PyExc_ValueError, "'multiple' must be at least 1");
            return nullptr;
        }
        if (overflow > 0 || multiple > static_cast<long>(kHarmonicSlots)) {
            Py_DECREF(items);
            PyErr_Format(PyExc_ValueError, "'multiple' must not be greater than %d", static_cast<int>(kHarmonicSlots));
            return nullptr;
        }
        // Multiple 1 is slot 0 and multiple 48 is slot 47; the two bounds above keep this write
        // inside the mask.
        mask[multiple - 1] = value;
    }
    Py_DECREF(items);
    Py_INCREF(self);
    return self;
}

PyObject* IncludeHarmonics(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return ChangeHarmonics(self, arguments, keywords, 1);
}

PyObject* ExcludeHarmonics(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return ChangeHarmonics(self, arguments, keywords, 0);
}

PyObject* HarmonicMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!Validate(self)) return nullptr;
    int multiple = 0;
    static const char* names[] = {"multiple", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "i", const_cast<char**>(names), &multiple)) return nullptr;
    if (multiple < 1 || multiple > static_cast<int>(kHarmonicSlots)) {
        PyErr_Format(PyExc_ValueError, "Harmonic multiple must be between 1 and %d", static_cast<int>(kHarmonicSlots));
        return nullptr;
    }
    // A multiple within bounds is still refused when exclude_harmonics has cleared its slot.
    if (Of(self)->harmonicMask[multiple - 1] == 0) {
        PyErr_SetString(PyExc_ValueError, "Harmonic multiple is not part of SliceRange");
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&HarmonicType), "OI", self,
                                 static_cast<unsigned int>(multiple - 1));
}

// ---- volume table

// The summed loudness of harmonic h's layers at frame position t of body; 0 where it has none.
float HarmonicLoudness(const DLNoteData* body, uint32_t h, int32_t t) {
    if (h >= body->harmonicCount || body->harmonics[h] == nullptr) return 0.0f;
    const int32_t frames = NoteDataFrameCount(body);
    // Frames outside the body count as silent, so a range that runs past the body's frames yields
    // zeros instead of reading beyond the array.
    if (t < 0 || t >= frames) return 0.0f;
    float loudness = 0.0f;
    for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
        // The amplitudes lie layer after layer, with frames entries for each: in a body of 100
        // frames, frame 5 of layer 2 is entry 205. A layer is converted to loudness before it is
        // added, so the sum is one of loudness and not of amplitude.
        loudness += NoteLoudness(static_cast<float>(body->harmonics[h]->amplitude[size_t{l} * frames + t]));
    }
    return loudness;
}

// 48 lists, one per harmonic multiple, of one value per frame of the range.
PyObject* TableOf(const SliceRangeObject* range, const DLNoteData* body, unsigned int kind) {
    PyObject* table = PyList_New(kHarmonicSlots);
    if (table == nullptr) return nullptr;
    const int32_t first = range->range.first;
    const int32_t last = range->range.last;
    // An empty range still gives 48 rows, each an empty list, so a script can index the table by
    // harmonic without testing first.
    const Py_ssize_t length = IsEmpty(range) ? 0 : last - first + 1;
    for (uint32_t h = 0; h < kHarmonicSlots; ++h) {
        PyObject* row = PyList_New(length);
        if (row == nullptr) {
            Py_DECREF(table);
            return nullptr;
        }
        for (Py_ssize_t i = 0; i < length; ++i) {
            const float loudness = HarmonicLoudness(body, h, first + static_cast<int32_t>(i));
            float value = loudness;
            // Loudness is the starting value and stays as it is for the loudness kind. Amplitude
            // is expanded from it, and decibels are worked out from that amplitude.
            if (kind == kTableAmplitude) value = DLExpandLevelFraction(loudness);
            if (kind == kTableDecibels) value = AmplitudeToDecibels(DLExpandLevelFraction(loudness));
            PyObject* number = PyFloat_FromDouble(value);
            // The row has not been put into the table yet, so both lists have to be released here.
            if (number == nullptr) {
                Py_DECREF(row);
                Py_DECREF(table);
                return nullptr;
            }
            // The list takes over the reference to the number, so it is not released here; the
            // same holds for the row stored in the table below.
            PyList_SET_ITEM(row, i, number);
        }
        PyList_SET_ITEM(table, h, row);
    }
    return table;
}

PyObject* VolumeTable(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!Validate(self)) return nullptr;
    unsigned int format = 0;
    static const char* names[] = {"format", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I", const_cast<char**>(names), &format)) return nullptr;
    // Takes the flag out before the kind is checked: 258 leaves 2, loudness, while 3 or 512 match
    // no kind and are refused.
    const unsigned int kind = format & ~kTableAdjusted;
    if (kind != kTableAmplitude && kind != kTableDecibels && kind != kTableLoudness) {
        PyErr_SetString(PyExc_ValueError, "'format' must be AMPLITUDE, DB or LOUDNESS with optional ADJUSTED");
        return nullptr;
    }
    const SliceRangeObject* range = Of(self);
    DLNote* record = Record(range);
    // Without the flag the note's stored data is read as it is, with no rendering and nothing to
    // free.
    if ((format & kTableAdjusted) == 0) return TableOf(range, record->part.body, kind);
    DLNoteData* rendered = nullptr;
    // Renders the note into a body of its own, which this method then owns. TableOf reads that
    // body with the range's frame numbers, just as it reads the stored one.
    const int32_t made = FepRenderNote(record->part.body, &rendered, record, range->note->fep->track,
                                       kRenderModePreview, 0.0f, nullptr, 0, 0.0f, -1.0f);
    PyObject* table = nullptr;
    if (made == 1 && rendered != nullptr) {
        table = TableOf(range, rendered, kind);
    } else {
        SetScriptError(PyExc_RuntimeError, "Could not apply adjustments for SliceRange", ScriptSuffix::Recurrence);
    }
    // Freed whether or not the rendering succeeded, since a body may have been made before a
    // failure. The table holds its own Python floats by now and does not depend on it.
    if (rendered != nullptr) {
        DLNoteDataDestroy(rendered);
        delete rendered;
    }
    return table;
}

// Python's method table has room for a two-argument function type. The METH_KEYWORDS flag makes
// Python call the function with three arguments, so an entry that uses this cast must carry that
// flag.
PyCFunction Keywords(PyObject* (*function)(PyObject*, PyObject*, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// SliceRangeType points into the storage of these two vectors, so they must last as long as the
// type and must not grow once FillSliceRangeMembers has set the pointers.
std::vector<PyMethodDef> methods;
std::vector<PyGetSetDef> attributes;

}  // namespace

// Makes the note long enough to hold the range by appending blank slices behind its last frame.
// Returns true at once for an empty range or one that already fits; on false the caller has to put
// back its own earlier first and last, as SetLast does.
bool SliceRangeEnsureFrames(PyObject* object) {
    SliceRangeObject* range = Of(object);
    if (IsEmpty(range)) return true;
    NoteObject* note = range->note;
    const int32_t frames = ScriptNoteFrameCount(note);
    const int32_t last = range->range.last;
    if (last < frames) return true;
    const int32_t track = note->fep->track;
    // Frame last ends at last + 1 steps: with a step of 0.25, last 119 ends at 30.0 and passes,
    // while 120 ends at 30.25 and is refused. The test comes before the edit lock, so a refusal
    // changes nothing.
    if (StepOf(range) * static_cast<float>(last + 1) > static_cast<float>(kLongestNoteSeconds)) {
        PyErr_Format(PyExc_RuntimeError, "SliceRange 'end' time must not be greater than %d seconds", kLongestNoteSeconds);
        return false;
    }
    const uint32_t fepId = note->fep->fepId;
    if (!ScriptBeginTrackEdit(fepId, note->index, true, false, 0, true)) return false;
    DLNote* record = Record(range);
    // Has to come before the insertion, while the note still has the shape it had when the call
    // began.
    DLNoteShapeRecord(fepId, record, 4, false);
    // The insertion tells the note's live ranges, this one among them when it is filed already; it keeps
    // the first and last it was given.
    const int32_t first = range->range.first;
    // A note of 100 frames ends at frame 99, so a last of 104 needs 5 more slices, inserted at
    // 100.
    const int32_t wanted = last - frames + 1;
    const int32_t inserted = NoteInsertSlices(record, frames, wanted, false, track, static_cast<int32_t>(fepId),
                                              static_cast<uint32_t>(note->index));
    // Put back before the count is checked, so the range has the requested numbers on success and
    // on failure alike.
    range->range.first = first;
    range->range.last = last;
    if (inserted < wanted) {
        return SetScriptError(PyExc_RuntimeError, "Could not create SliceRange", ScriptSuffix::Recurrence);
    }
    DLTrackUpdateExtent(static_cast<uint16_t>(track), Record(range)->placementEnd);
    return true;
}

// Files the Harmonic under its index, so that the two forwarding functions below can reach it when
// frames of the note shift.
bool SliceRangeRegisterHarmonic(SliceRangeObject* range, PyObject* harmonic, int32_t index) {
    return ScriptRegistryAdd(range->harmonics, index, harmonic);
}

namespace {

// New references to the range's live Harmonics (the walks may release objects).
std::vector<HarmonicObject*> LiveHarmonics(const SliceRangeObject* range) {
    std::vector<HarmonicObject*> harmonics;
    if (range->harmonics == nullptr) return harmonics;
    for (const auto& entry : *range->harmonics) {
        PyObject* object = ScriptWeakTarget(entry.second);
        // An entry whose Harmonic no longer exists gives no target and is passed over.
        if (object == nullptr || !PyObject_TypeCheck(object, &HarmonicType)) continue;
        // The vector does not release what it holds, so each caller must drop this reference after
        // using the object. Collecting first keeps the loops independent of the registry, which
        // may change when an object is released.
        Py_INCREF(object);
        harmonics.push_back(reinterpret_cast<HarmonicObject*>(object));
    }
    return harmonics;
}

}  // namespace

// Passes a change in the note's frames on to the range's Harmonics. A zero count is nothing to do,
// but a negative one goes through, unlike in SliceRangeForwardMove, which needs at least one
// frame.
void SliceRangeForwardInsertDelete(SliceRangeObject* range, int32_t position, int32_t count) {
    if (range == nullptr || count == 0) return;
    for (HarmonicObject* harmonic : LiveHarmonics(range)) {
        HarmonicShiftLayerFrames(harmonic, position, count);
        Py_DECREF(harmonic);
    }
}

void SliceRangeForwardMove(SliceRangeObject* range, int32_t from, int32_t to, int32_t count) {
    if (range == nullptr || from == to || count < 1) return;
    for (HarmonicObject* harmonic : LiveHarmonics(range)) {
        HarmonicMoveLayerFrames(harmonic, from, to, count);
        Py_DECREF(harmonic);
    }
}

// Fills the type's tables and has to run before Python readies the type, because the methods and
// attributes are taken from these pointers at that point.
void FillSliceRangeMembers() {
    constexpr const char* kSequence = ":param multiples:\n:type: sequence of int\n:rtype: quendal.SliceRange";
    constexpr const char* kMoveCopy = ":param note:\n:type: quendal.Note or None\n:param time:\n"
                                      ":type: float or None\n:param effect:\n:type: callable or None\n"
                                      ":rtype: quendal.SliceRange";
    methods = {
        {"include_harmonics", Keywords(IncludeHarmonics), METH_VARARGS | METH_KEYWORDS, kSequence},
        {"exclude_harmonics", Keywords(ExcludeHarmonics), METH_VARARGS | METH_KEYWORDS, kSequence},
        {"harmonic", Keywords(HarmonicMethod), METH_VARARGS | METH_KEYWORDS,
         ":param int multiple:\n:rtype: quendal.Harmonic"},
        {"volume_table", Keywords(VolumeTable), METH_VARARGS | METH_KEYWORDS,
         ":param int format:\n:rtype: list of list of float"},
        {"delete", Keywords(SliceRangeDeleteMethod), METH_VARARGS | METH_KEYWORDS, ":rtype: None"},
        {"move_to", Keywords(SliceRangeMoveToMethod), METH_VARARGS | METH_KEYWORDS, kMoveCopy},
        {"copy_to", Keywords(SliceRangeCopyToMethod), METH_VARARGS | METH_KEYWORDS, kMoveCopy},
        {"reverse", Keywords(SliceRangeReverseMethod), METH_VARARGS | METH_KEYWORDS, ":rtype: quendal.SliceRange"},
        {"mix_in", Keywords(SliceRangeMixInMethod), METH_VARARGS | METH_KEYWORDS,
         ":param slice_range:\n:type: quendal.SliceRange or None\n:rtype: quendal.SliceRange"},
        {"remove_timbre", Keywords(SliceRangeRemoveTimbreMethod), METH_VARARGS | METH_KEYWORDS,
         ":param slice_range:\n:type: quendal.SliceRange\n:rtype: quendal.SliceRange"},
    };
    // The value methods go in ahead of the empty entry, since Python stops reading the table at
    // the first entry without a name.
    AppendSliceRangeValueMethods(&methods);
    methods.push_back({nullptr, nullptr, 0, nullptr});
    // An entry with no setter is read-only to scripts, which leaves first and last as the two in
    // this list that can be assigned.
    attributes = {
        {"start", GetStart, nullptr, ":rtype: float", nullptr},
        {"end", GetEnd, nullptr, ":rtype: float", nullptr},
        {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
        {"first", GetFirst, SetFirst, ":rtype: int", nullptr},
        {"last", GetLast, SetLast, ":rtype: int", nullptr},
        {"harmonics", GetHarmonics, nullptr, ":rtype: quendal.HarmonicGroup", nullptr},
    };
    AppendSliceRangeValueAttributes(&attributes);
    attributes.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
    // The pointers are taken after the last push_back, because a growing vector may move its
    // storage and leave an earlier pointer dangling.
    SliceRangeType.tp_methods = methods.data();
    SliceRangeType.tp_getset = attributes.data();
    SliceRangeType.tp_iter = Iterate;
}
