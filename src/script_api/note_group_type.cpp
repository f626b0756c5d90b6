// quendal.NoteGroup's sequence (Note objects with their progress), include and exclude, its time and
// pitch range attributes, the release of its note set and the shifting of its running loops (see
// note_group_type.h). Relies on the note sets of document/notes/note_set.h, the track table, the saved
// selection ids, the notes argument parser and the library's Pitch and frequency. Main thread,
// interpreter lock held; the note set operations run inside the script call.
#include "script_api/note_group_type.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "script_api/note_group_edits.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_iterator.h"
#include "script_api/script_registry.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/python_host.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// Carries out a script's include, exclude, iteration and attribute access on a note group and
// releases its note set. A group refers to its set by id, so the attribute functions validate the
// group first and only then look the set up through SetOf. Membership changes pass from
// ChangeMembers to AddIndex or RemoveIndex, which also move the positions of running iterators
// through ShiftFor. NoteGroupIterate hands the group's iterators list to each new iterator, and
// the shift, end and reset functions walk that same list. The edit methods appear here only as
// table entries.
NoteGroupObject* Of(PyObject* object) { return reinterpret_cast<NoteGroupObject*>(object); }

// The group's set (validated group), or null.
NoteSet* SetOf(PyObject* object) { return NoteSetFind(Of(object)->setId); }

// Applies change(position, note index at it) to every live iterator that has returned one of the
// first count items of the set.
template <typename Change>
void ForEachStartedIterator(PyObject* object, const NoteSet* set, uint32_t count, Change change) {
    ScriptDependents* iterators = Of(object)->iterators;
    if (iterators == nullptr || set == nullptr) return;
    for (PyObject* reference : *iterators) {
        PyObject* target = ScriptWeakTarget(reference);
        if (target == nullptr || !PyObject_TypeCheck(target, &IteratorType)) continue;
        auto* iterator = reinterpret_cast<IteratorObject*>(target);
        const int32_t p = iterator->position;
        // A loop before its first item or past the counted items stands on no note, and without
        // this test indexes[p] would be read outside the counted part.
        if (p < 0 || p == kScriptNoneIndex || static_cast<uint32_t>(p) >= count) continue;
        iterator->position = change(p, set->indexes[p]);
    }
}

// The shift for n without the membership test over the set's first count items: read before the set
// changes (removal), or after n was appended past them (addition, before any sorting).
void ShiftFor(PyObject* object, const NoteSet* set, uint32_t count, uint32_t n, bool removed) {
    ForEachStartedIterator(object, set, count, [&](int32_t p, uint32_t m) {
        // With the set {3, 5, 8} and a loop at position 1 (note 5), adding 4 gives position 2,
        // where 5 stands once the set is sorted; adding 6 leaves 1.
        if (!removed) return n < m ? p + 1 : p;
        if (n > m) return p;
        // Removing 3 or 5 from {3, 5, 8} with the loop at position 1 gives 0, so 8, by then at
        // position 1, comes next. At position 0 there is no earlier item to step back to, so the
        // loop returns to its unstarted state.
        return p == 0 ? kScriptNoneIndex : p - 1;
    });
}

// Adds index to the set (no sort), shifting the loops; true when it was added.
bool AddIndex(PyObject* object, NoteSet* set, uint32_t track, uint32_t index, const NoteSet* clip) {
    // Tested first so that a duplicate neither enters the set nor shifts a loop.
    if (NoteSetContains(set, index, static_cast<int32_t>(track), nullptr, 0)) return false;
    const uint32_t before = set->count;
    if (NoteSetAddNote(set, track, index, false, clip) == 0) return false;
    ShiftFor(object, set, before, index, false);
    return true;
}

// Shifts the loops while the note is still in the set, because ShiftFor reads the note index at
// each loop's position; after the removal that place could already hold the following note. A note
// outside the set is ignored without an error.
void RemoveIndex(PyObject* object, NoteSet* set, uint32_t track, uint32_t index) {
    if (!NoteSetContains(set, index, static_cast<int32_t>(track), nullptr, 0)) return;
    ShiftFor(object, set, set->count, index, true);
    NoteSetRemoveNote(set, track, index, false);
}

// Serves include and exclude alike, with notes being one Note or a whole NoteGroup. The result is
// the group itself, so a script can chain calls.
PyObject* ChangeMembers(PyObject* object, PyObject* arguments, PyObject* keywords, bool include) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    PyObject* notes = nullptr;
    if (!ParseNotesArgument(arguments, keywords, &notes)) return nullptr;
    const bool isNote = PyObject_TypeCheck(notes, &NoteType) != 0;
    const FepObject* theirs = isNote ? reinterpret_cast<NoteObject*>(notes)->fep : Of(notes)->fep;
    const FepObject* mine = Of(object)->fep;
    // The set's members are bare note indexes, which have a meaning only within one track's note
    // list.
    if (theirs->track != mine->track) {
        SetScriptError(PyExc_ValueError, "'notes' needs to be in the same Fep as the NoteGroup", ScriptSuffix::None);
        return nullptr;
    }
    const auto track = static_cast<uint32_t>(mine->track);
    NoteSet* set = SetOf(object);
    bool added = false;
    if (isNote) {
        const auto index = static_cast<uint32_t>(reinterpret_cast<NoteObject*>(notes)->index);
        if (include) {
            added = AddIndex(object, set, track, index, nullptr);
        } else {
            RemoveIndex(object, set, track, index);
        }
    } else {
        // The source is read again after every step: excluding a group from itself empties it.
        const uint32_t sourceId = Of(notes)->setId;
        // i moves on only while its item is still in place. When {3, 5} is excluded from itself,
        // removing 3 brings 5 to position 0, so i stays 0 and 5 goes next, until the count is 0.
        for (uint32_t i = 0;;) {
            const NoteSet* source = NoteSetFind(sourceId);
            if (source == nullptr || i >= source->count) break;
            const uint32_t index = source->indexes[i];
            // An index past the end of the track's note list is passed over; its entry does not
            // change, so i still advances below.
            if (index < DLTracks[track].noteLists[0].count) {
                if (include) {
                    added = AddIndex(object, set, track, index, source) || added;
                } else {
                    RemoveIndex(object, set, track, index);
                }
            }
            source = NoteSetFind(sourceId);
            if (source != nullptr && i < source->count && source->indexes[i] == index) ++i;
        }
    }
    // AddIndex appends without sorting, so one sort at the end restores the order; it is skipped
    // when nothing was added.
    if (added) NoteSetSortIndexes(set);
    Py_INCREF(object);
    return object;
}

PyObject* Include(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return ChangeMembers(object, arguments, keywords, true);
}

PyObject* Exclude(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return ChangeMembers(object, arguments, keywords, false);
}

// ---- sequence

bool NoteGroupHasEnded(PyObject* object, int32_t* position) {
    // A failed validation also ends the loop, with the validator's error left set. It has to come
    // before SetOf, whose result is read below without a null test.
    if (*position < 0 || !ScriptNoteGroupValidate(object, nullptr)) return true;
    return static_cast<uint32_t>(*position) >= SetOf(object)->count;
}

// Builds a new Note from the group's Fep, the note index at the position and the progress. The
// position must already be below the count, which is what NoteGroupHasEnded tests; only a negative
// one is caught here.
PyObject* NoteGroupItem(PyObject* object, int32_t* position) {
    if (*position < 0) {
        SetScriptError(PyExc_RuntimeError, "Invalid iterator", ScriptSuffix::Report);
        return nullptr;
    }
    const NoteSet* set = SetOf(object);
    // Progress is the share of items before this one: 0, 0.25, 0.5 and 0.75 for 4 notes, so it
    // never reaches 1. The cast avoids an integer division.
    const double progress = static_cast<double>(*position) / set->count;
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oid", Of(object)->fep,
                                 static_cast<int>(set->indexes[*position]), progress);
}

// ---- attributes

int Refuse(PyObject* type, const char* text) {
    // The -1 is a setter's failure result; TimeValue and PitchValue compare it with 0 to turn it
    // into false.
    SetScriptError(type, text, ScriptSuffix::None);
    return -1;
}

// The number value of a time setter; false with the error.
bool TimeValue(PyObject* value, const char* deleted, const char* wrongType, float* out) {
    // Python passes a null value to a setter when a script uses del on the attribute.
    if (value == nullptr) return Refuse(PyExc_AttributeError, deleted) == 0;
    if (!PyLong_Check(value) && !PyFloat_Check(value)) return Refuse(PyExc_TypeError, wrongType) == 0;
    const double number = PyFloat_AsDouble(value);
    // -1.0 is both a legal number and the error mark of PyFloat_AsDouble, so only a pending
    // exception, such as the overflow of a huge int, makes it a failure.
    if (number == -1.0 && PyErr_Occurred() != nullptr) return false;
    *out = static_cast<float>(number);
    return true;
}

// Times are stored as float and widened here, so a start set to 0.1 reads back as about
// 0.100000001.
PyObject* GetStart(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return PyFloat_FromDouble(SetOf(object)->start);
}

PyObject* GetEnd(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return PyFloat_FromDouble(SetOf(object)->end);
}

PyObject* GetDuration(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    const NoteSet* set = SetOf(object);
    return PyFloat_FromDouble(static_cast<double>(set->end) - set->start);
}

PyObject* GetNumberOfNotes(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return PyLong_FromUnsignedLong(SetOf(object)->count);
}

// Clamps an out-of-range number instead of refusing it: in a group from 1 to 4, setting 5 stores 4
// and -2 stores 0. To move the range later a script has to set end first; start = 6 followed by
// end = 9 would leave 4 to 9. A NaN skips the clamp and is stored.
int SetStart(PyObject* object, PyObject* value, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return -1;
    float start = 0.0f;
    if (!TimeValue(value, "A NoteGroup's start time cannot be deleted", "A NoteGroup's start time must be set to a number",
                   &start)) {
        return -1;
    }
    NoteSet* set = SetOf(object);
    if (!std::isnan(start)) start = std::min(std::max(start, 0.0f), set->end);
    set->start = start;
    ScriptRefreshPending = 1;
    return 0;
}

// The mirror of SetStart: in a group from 2 to 4, setting 1 stores 2. To move the range earlier,
// start has to be set first.
int SetEnd(PyObject* object, PyObject* value, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return -1;
    float end = 0.0f;
    if (!TimeValue(value, "A NoteGroup's end time cannot be deleted", "A NoteGroup's end time must be set to a number",
                   &end)) {
        return -1;
    }
    NoteSet* set = SetOf(object);
    if (!std::isnan(end)) end = std::max(std::max(end, 0.0f), set->start);
    set->end = end;
    ScriptRefreshPending = 1;
    return 0;
}

// Gets the Pitch by calling the module's Python function frequency; if that call fails, null is
// passed on with its error.
PyObject* PitchOf(float frequency) {
    if (ScriptingModule == nullptr) {
        SetScriptError(PyExc_RuntimeError, "The quendal module is not available", ScriptSuffix::Report);
        return nullptr;
    }
    return PyObject_CallMethod(ScriptingModule, "frequency", "d", static_cast<double>(frequency));
}

PyObject* GetPitchLower(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return PitchOf(SetOf(object)->lowerFrequency);
}

PyObject* GetPitchUpper(PyObject* object, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return PitchOf(SetOf(object)->upperFrequency);
}

// A pitch bound's new frequency; false with the error.
bool PitchValue(PyObject* value, const char* attribute, const char* deleted, double* frequency) {
    if (value == nullptr) return Refuse(PyExc_AttributeError, deleted) == 0;
    return ScriptValueCheck(ScriptValueKind::Pitch, value, "NoteGroup", attribute, frequency, nullptr, "Pitch");
}

// Stores the checked frequency narrowed to float. It is not compared with the upper bound here,
// and setting one bound never moves the other.
int SetPitchLower(PyObject* object, PyObject* value, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return -1;
    double frequency = 0.0;
    if (!PitchValue(value, "pitch_lower", "A NoteGroup's pitch_lower cannot be deleted", &frequency)) return -1;
    SetOf(object)->lowerFrequency = static_cast<float>(frequency);
    return 0;
}

int SetPitchUpper(PyObject* object, PyObject* value, void*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return -1;
    double frequency = 0.0;
    if (!PitchValue(value, "pitch_upper", "A NoteGroup's pitch_upper cannot be deleted", &frequency)) return -1;
    SetOf(object)->upperFrequency = static_cast<float>(frequency);
    return 0;
}

}  // namespace

namespace {

// A method that takes keywords, as the method table holds it.
PyCFunction WithKeywords(PyCFunctionWithKeywords method) {
    // The step through void (*)() avoids compiler warnings about casting between unlike function
    // types. Python passes the third argument only when the entry carries METH_KEYWORDS.
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method));
}

}  // namespace

// Each entry's flags must match its function's parameters, since the casts hide a mismatch from
// the compiler. Python reads the table up to the null entry.
PyMethodDef NoteGroupMethods[] = {
    {"adjust_pitch", WithKeywords(NoteGroupAdjustPitch), METH_VARARGS | METH_KEYWORDS,
     ":param by:\n:type by: float\n:rtype: quendal.NoteGroup"},
    {"reduce_layers", WithKeywords(NoteGroupReduceLayers), METH_VARARGS | METH_KEYWORDS,
     ":param to:\n:type to: float\n:rtype: quendal.NoteGroup"},
    {"delete", NoteGroupDelete, METH_NOARGS, ":rtype: None"},
    {"copy_to", WithKeywords(NoteGroupCopyTo), METH_VARARGS | METH_KEYWORDS,
     ":param time:\n:type time: float or None\n:param fep:\n:type fep: quendal.Fep or None\n"
     ":rtype: quendal.NoteGroup"},
    {"play", NoteGroupPlay, METH_NOARGS, ":rtype: quendal.NoteGroup"},
    {"move_to", WithKeywords(NoteGroupMoveTo), METH_VARARGS | METH_KEYWORDS,
     ":param time:\n:type time: float or None\n:param fep:\n:type fep: quendal.Fep or None\n"
     ":rtype: quendal.NoteGroup"},
    {"stretch", WithKeywords(NoteGroupStretch), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type start: float or None\n:param end:\n:type end: float or None\n:param duration:\n"
     ":type duration: float or None\n:rtype: quendal.NoteGroup"},
    {"reverse", NoteGroupReverse, METH_NOARGS, ":rtype: quendal.NoteGroup"},
    {"filter", WithKeywords(NoteGroupFilter), METH_VARARGS | METH_KEYWORDS,
     ":param add:\n:type add: function\n:param omit:\n:type omit: function\n:rtype: quendal.NoteGroup"},
    {"group", WithKeywords(NoteGroupGroup), METH_VARARGS | METH_KEYWORDS, ":rtype: quendal.NoteGroup"},
    {"ungroup", WithKeywords(NoteGroupUngroupMethod), METH_VARARGS | METH_KEYWORDS,
     ":param flatten:\n:type flatten: bool\n:rtype: quendal.NoteGroup"},
    {"clear", NoteGroupClear, METH_NOARGS, ":rtype: quendal.NoteGroup"},
    {"join_notes", NoteGroupJoinNotes, METH_NOARGS, ":rtype: quendal.Note"},
    {"assign_pitch", WithKeywords(NoteGroupAssignPitch), METH_VARARGS | METH_KEYWORDS,
     ":param to:\n:type to: float\n:rtype: quendal.NoteGroup"},
    {"exclude", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Exclude)), METH_VARARGS | METH_KEYWORDS,
     ":param notes:\n:type notes: quendal.Note or quendal.NoteGroup\n:rtype: quendal.NoteGroup"},
    {"include", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Include)), METH_VARARGS | METH_KEYWORDS,
     ":param notes:\n:type notes: quendal.Note or quendal.NoteGroup\n:rtype: quendal.NoteGroup"},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes an attribute read-only, so assigning duration or number_of_notes raises
// AttributeError.
PyGetSetDef NoteGroupAttributes[] = {
    {"start", GetStart, SetStart, ":rtype: float", nullptr},
    {"end", GetEnd, SetEnd, ":rtype: float", nullptr},
    {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
    {"number_of_notes", GetNumberOfNotes, nullptr, ":rtype: int", nullptr},
    {"pitch_lower", GetPitchLower, SetPitchLower, ":rtype: quendal.Pitch", nullptr},
    {"pitch_upper", GetPitchUpper, SetPitchUpper, ":rtype: quendal.Pitch", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// -1 with the error set tells Python that the length call failed; an empty group gives 0.
Py_ssize_t NoteGroupLength(PyObject* object) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return -1;
    return SetOf(object)->count;
}

// The iterator calls back into NoteGroupHasEnded for the end test and NoteGroupItem for the value,
// so it sees the set as it is at that moment and not a snapshot.
PyObject* NoteGroupIterate(PyObject* object) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    return ScriptMakeIterator(object, Of(object)->iterators, false, 0, NoteGroupHasEnded, NoteGroupItem);
}

// Has to be called before the caller changes the set, because the membership test below decides
// whether that change will have an effect.
void ScriptNoteGroupShiftIterators(PyObject* group, uint32_t n, bool removed) {
    if (!ScriptNoteGroupValidate(group, nullptr)) {
        // A notice has no result through which to report an error, so an exception left pending
        // would surface in some unrelated call.
        PyErr_Clear();
        return;
    }
    const NoteSet* set = SetOf(group);
    const bool holds = NoteSetContains(set, n, Of(group)->fep->track, nullptr, 0);
    if (holds != removed) return;
    ShiftFor(group, set, set->count, n, removed);
}

// Looks the set up without validating the group and does nothing once the set is gone. Loops that
// have not started are moved too; a position equal to the count is what NoteGroupHasEnded reports
// as the end.
void ScriptNoteGroupEndIterators(PyObject* group) {
    const NoteSet* set = SetOf(group);
    ScriptDependents* iterators = Of(group)->iterators;
    if (set == nullptr || iterators == nullptr) return;
    for (PyObject* reference : *iterators) {
        PyObject* target = ScriptWeakTarget(reference);
        if (target == nullptr || !PyObject_TypeCheck(target, &IteratorType)) continue;
        reinterpret_cast<IteratorObject*>(target)->position = static_cast<int32_t>(set->count);
    }
}

// Needs no set, as no position is compared with one: started, unstarted and finished loops all go
// back.
void ScriptNoteGroupResetIterators(PyObject* group) {
    ScriptDependents* iterators = Of(group)->iterators;
    if (iterators == nullptr) return;
    for (PyObject* reference : *iterators) {
        PyObject* target = ScriptWeakTarget(reference);
        if (target == nullptr || !PyObject_TypeCheck(target, &IteratorType)) continue;
        reinterpret_cast<IteratorObject*>(target)->position = kScriptNoneIndex;
    }
}

// A loaded track is asked first, but a mismatch there does not settle the answer: the FepList
// entry found by the Fep's id is compared as well.
bool ScriptIsTrackOwnNoteSet(const FepObject* fep, uint32_t id) {
    if (fep->track >= 0 && static_cast<uint32_t>(fep->track) < DLNumTracks) {
        const DLTrack& track = DLTracks[fep->track];
        if (id == track.selectionSetId || id == track.rangeSetId) return true;
    }
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fep->fepId, &entry, &cut);
    if (entry < 0 || cut >= 0) return false;
    return id == FepListEntries[entry].selectionSetId || id == FepListEntries[entry].rangeSetId;
}

void ScriptReleaseNoteSet(const FepObject* fep, uint32_t setId) {
    // The mask drops the top bit, so 0x7fffffff and 0xffffffff both count as no set.
    if (fep == nullptr || (setId & 0x7fffffffu) == 0x7fffffffu) return;
    // The track still refers to its own two sets by id after the script object is gone, so
    // removing one here would leave it with a dead id.
    if (ScriptIsTrackOwnNoteSet(fep, setId)) return;
    NoteSetRemove(setId);
}
