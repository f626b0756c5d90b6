// quendal.TimeRange's validation, methods and attributes: a span of time of one Fep kept as the time
// extent of a note set the range owns; each method is one range operation of the document model
// (document/range_*.h) inside the script edit guard. The record slots live with the other Fep-owned
// types (fep_note_bar_types.cpp). Relies on the argument parsers, the bar lines and the note-set
// collection. Main thread, inside a script call holding the interpreter lock.
#include "script_api/time_range_type.h"

#include <algorithm>

#include "audio_io/playback/range_previews.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_reverse.h"
#include "document/selection/range_stretch.h"
#include "document/tracks/track_table.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/note_group_type.h"
#include "script_api/script_validators.h"
#include "scripting/host/script_track_edit.h"

namespace {

// The longest a Fep may become through a range operation, in seconds.
constexpr double kLongestFep = 360000.0;
// The edit count of the whole-track guard for the operations that move notes about.
constexpr int32_t kRangeEditCount = 65536;

// Unchecked casts: Of trusts the type check of TimeRangeValidate, so each method and attribute
// calls that first. SetOf looks the set up by id on every call and gives null once the set is
// gone.
TimeRangeObject* Of(PyObject* object) { return reinterpret_cast<TimeRangeObject*>(object); }
NoteSet* SetOf(PyObject* object) { return NoteSetFind(Of(object)->setId); }

// Returns null for every error, so a caller can raise and leave in one statement; CPython needs a
// null result to come with an exception already set.
PyObject* Fail(const char* text, ScriptSuffix suffix) {
    SetScriptError(PyExc_RuntimeError, text, suffix);
    return nullptr;
}

PyObject* TooLong() {
    return Fail("The Fep duration cannot be longer than 360000 seconds", ScriptSuffix::None);
}

// The whole-track edit guard of fep.
bool Guard(const FepObject* fep, bool commit, int32_t count = 0) {
    // The -1 asks for the whole track rather than one note. Callers return a bare null or -1 when
    // this is false, so the exception has to come from ScriptBeginTrackEdit itself.
    return ScriptBeginTrackEdit(fep->fepId, -1, commit, false, count, true);
}

// The Fep's end: its last bar line, 0 without bars.
double FepEnd(const FepObject* fep) {
    const DLTrack* track = ScriptFepTrackRecord(fep);
    if (track == nullptr || track->barCount == 0) return 0.0;
    return DLBarLineTime(track->barCount - 1, fep->track);
}

double SetLength(const NoteSet* set) {
    // The cast comes before the subtraction, so two float bounds are subtracted in double. A
    // missing set counts as length 0.
    return set == nullptr ? 0.0 : static_cast<double>(set->end) - set->start;
}

// A method's result must be a reference the caller owns. Returning the object without the
// increment would let the interpreter release the range while the script still holds it.
PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// ---- methods

PyObject* Delete(PyObject* object, PyObject*) {
    if (!TimeRangeValidate(object)) return nullptr;
    if (!Guard(Of(object)->fep, false)) return nullptr;
    // A result of 0 means nothing was deleted. The Python object keeps its set id afterwards, so
    // any later call on it is decided by TimeRangeValidate's lookup of that id.
    if (TimeRangeDelete(Of(object)->setId, true) == 0) {
        return Fail("TimeRange could not be deleted", ScriptSuffix::Recurrence);
    }
    Py_RETURN_NONE;
}

// move_to (copy false) and copy_to.
PyObject* CopyOrMove(PyObject* object, PyObject* arguments, PyObject* keywords, bool copy) {
    if (!TimeRangeValidate(object)) return nullptr;
    double time = 0.0;
    FepObject* destination = nullptr;
    if (!ParseTimeArgument(object, arguments, keywords, true, &time, &destination)) return nullptr;
    FepObject* own = Of(object)->fep;
    const NoteSet* set = SetOf(object);
    // The length test runs before any guard, so a refused call opens no edit. A 5 second range
    // copied to 20 in a Fep ending at 100 is tested as 100 + 5, since a copy adds to the Fep;
    // moved to 20 it is tested as 20 + 5.
    const double from = copy ? std::max(FepEnd(own), time) : time;
    if (set != nullptr && from + SetLength(set) > kLongestFep) return TooLong();
    // Compares tracks, not objects: a second Fep object for the same track counts as the same
    // place, and the operation then gets -1 as its target.
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    if (copy) {
        if (!Guard(destination != nullptr ? destination : own, destination == nullptr, kRangeEditCount)) {
            return nullptr;
        }
    } else {
        // A move takes from one track and adds to another, so both need a guard, the source first.
        // The destination's is skipped when it is the same track, which the first guard already
        // covers.
        if (!Guard(own, true, kRangeEditCount)) return nullptr;
        if (elsewhere && !Guard(destination, false, kRangeEditCount)) return nullptr;
    }
    const int32_t target = elsewhere ? destination->track : -1;
    const uint32_t result = TimeRangeCopyTo(Of(object)->setId, target, copy, static_cast<float>(time));
    // Both values mean failure, and neither may reach the constructor or the fep switch below,
    // which would treat the result as a real set.
    if (result == kNoteSetNoId || result == 0) {
        return Fail(copy ? "TimeRange could not be copied" : "TimeRange could not be moved", ScriptSuffix::Recurrence);
    }
    if (copy) {
        PyObject* owner = reinterpret_cast<PyObject*>(destination != nullptr ? destination : own);
        // The copy is a new range built on the new set id and owned by the destination's Fep, or
        // by this range's own Fep when none was given. The original range is left as it was.
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&TimeRangeType), "OI", owner, result);
    }
    // A moved range now belongs to the destination Fep. The order matters: the new reference is
    // taken and stored before the old one is released, because the release can free the old Fep
    // object, and the range must not point at it then.
    if (destination != nullptr && destination != own) {
        Py_INCREF(destination);
        Of(object)->fep = destination;
        Py_DECREF(own);
    }
    return Self(object);
}

PyObject* MoveTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(object, arguments, keywords, false);
}

PyObject* CopyTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(object, arguments, keywords, true);
}

PyObject* Stretch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!TimeRangeValidate(object)) return nullptr;
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    double duration = kScriptNotGiven;
    if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return nullptr;
    const NoteSet* set = SetOf(object);
    // Estimates the Fep's new end as the old end plus the growth of the range. For a range of 10
    // to 20 in a Fep ending at 100, end=50 gives a span of 40 and so 100 + 40 - 10 = 130. When
    // both end and duration are given, end decides the test.
    if ((end != kScriptNotGiven || duration != kScriptNotGiven) && set != nullptr) {
        const double span = end != kScriptNotGiven ? end - set->start : duration;
        if (FepEnd(Of(object)->fep) + span - SetLength(set) > kLongestFep) return TooLong();
    }
    if (!Guard(Of(object)->fep, true)) return nullptr;
    const uint32_t id = Of(object)->setId;
    // The given bounds are applied in a fixed order, start, end, duration, each working on the
    // range the step before it left. A bound not given keeps the kScriptNotGiven it was
    // initialised with and is skipped.
    if (start != kScriptNotGiven && TimeRangeStretchStart(id, static_cast<float>(start)) == 0) {
        return Fail("TimeRange start could not be stretched", ScriptSuffix::Recurrence);
    }
    if (end != kScriptNotGiven && TimeRangeStretchEnd(id, static_cast<float>(end)) == 0) {
        return Fail("TimeRange end could not be stretched", ScriptSuffix::Recurrence);
    }
    if (duration != kScriptNotGiven && TimeRangeStretchDuration(id, static_cast<float>(duration)) == 0) {
        return Fail("TimeRange duration could not be stretched", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

PyObject* Reverse(PyObject* object, PyObject*) {
    if (!TimeRangeValidate(object)) return nullptr;
    if (!Guard(Of(object)->fep, true, kRangeEditCount)) return nullptr;
    // Reverses in place under the same set id, so the object handed back is the same range, and
    // calls can be chained as with stretch and move_to.
    if (TimeRangeReverse(Of(object)->setId) == 0) {
        return Fail("TimeRange could not be reversed", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

PyObject* Play(PyObject* object, PyObject*) {
    if (!TimeRangeValidate(object)) return nullptr;
    // Playing edits nothing, so no edit guard is opened, unlike in the methods that change the
    // Fep.
    TimeRangePlay(Of(object)->setId);
    return Self(object);
}

PyObject* MixIn(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!TimeRangeValidate(object)) return nullptr;
    PyObject* notes = nullptr;
    if (!ParseNotesArgument(arguments, keywords, &notes)) return nullptr;
    FepObject* own = Of(object)->fep;
    if (!Guard(own, false, kRangeEditCount)) return nullptr;
    // Two paths by argument type. A group yields a new NoteGroup from the returned set id, a
    // single note a new Note from the returned index; both belong to this range's Fep, not to that
    // of the source.
    if (PyObject_TypeCheck(notes, &NoteGroupType)) {
        const uint32_t id = TimeRangeAddGroup(reinterpret_cast<NoteGroupObject*>(notes)->setId, Of(object)->setId);
        if (id == kNoteSetNoId) return Fail("NoteGroup could not be added to TimeRange", ScriptSuffix::Recurrence);
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", own, id);
    }
    // Whatever is not a NoteGroup is cast to a Note with no further check, so ParseNotesArgument
    // must let through only those two types.
    const auto* note = reinterpret_cast<NoteObject*>(notes);
    const uint32_t index =
        TimeRangeAddNote(note->fep->track, static_cast<uint32_t>(note->index), Of(object)->setId);
    if (index == kNoNoteIndex) return Fail("Note could not be added to TimeRange", ScriptSuffix::Recurrence);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", own, static_cast<int>(index));
}

// ---- attributes

PyObject* GetStart(PyObject* object, void*) {
    if (!TimeRangeValidate(object)) return nullptr;
    return PyFloat_FromDouble(SetOf(object)->start);
}

PyObject* GetEnd(PyObject* object, void*) {
    if (!TimeRangeValidate(object)) return nullptr;
    return PyFloat_FromDouble(SetOf(object)->end);
}

PyObject* GetDuration(PyObject* object, void*) {
    if (!TimeRangeValidate(object)) return nullptr;
    const NoteSet* set = SetOf(object);
    // The difference is rounded to float, so it has the same precision as start and end. SetOf
    // needs no null test here, because TimeRangeValidate has just found the set.
    return PyFloat_FromDouble(static_cast<float>(set->end - set->start));
}

PyObject* GetNotes(PyObject* object, void*) {
    if (!TimeRangeValidate(object)) return nullptr;
    const NoteSet* set = SetOf(object);
    const auto track = static_cast<uint32_t>(Of(object)->fep->track);
    // Collects from the track on each read, using only the start and end of the range's own set.
    // Each read therefore gives a separate NoteGroup, and one read earlier does not follow later
    // changes of the bounds.
    const uint32_t id = NoteSetCollectInTimeRange(track, false, false, 0, false, false, false, false, nullptr, 0,
                                                  set->start, set->end);
    if (id == kNoteSetNoId) return Fail("Could not access the TimeRange's notes", ScriptSuffix::Report);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", Of(object)->fep, id);
}

// start (isStart) or end set to value.
int SetBound(PyObject* object, PyObject* value, bool isStart) {
    if (!TimeRangeValidate(object)) return -1;
    // Python calls a setter with null for "del range.start", so this must come before the type
    // checks, which would read through the pointer.
    if (value == nullptr) {
        SetScriptError(PyExc_AttributeError,
                       isStart ? "A TimeRange's start time cannot be deleted" : "A TimeRange's end time cannot be deleted",
                       ScriptSuffix::None);
        return -1;
    }
    if (!PyLong_Check(value) && !PyFloat_Check(value)) {
        SetScriptError(PyExc_TypeError,
                       isStart ? "A TimeRange's start time must be set to a number"
                               : "A TimeRange's end time must be set to a number",
                       ScriptSuffix::None);
        return -1;
    }
    const double number = PyFloat_AsDouble(value);
    // PyFloat_AsDouble returns -1.0 both for a real -1 and on failure, for example an integer too
    // large for a double; only the pending exception tells them apart. A real -1 goes on and is
    // clamped to 0.
    if (number == -1.0 && PyErr_Occurred() != nullptr) return -1;
    FepObject* fep = Of(object)->fep;
    // Moving the bounds of a set the script merely holds needs no edit of the Fep; the guard is
    // opened only when the set is the track's own. The set is looked up after it, so no pointer is
    // held across the guard.
    if (ScriptIsTrackOwnNoteSet(fep, Of(object)->setId) && !Guard(fep, false)) return -1;
    NoteSet* set = SetOf(object);
    const float v = std::max(0.0f, static_cast<float>(number));
    if (isStart) {
        // Keeps start <= end by clamping to the other bound instead of raising. In a range of 2 to
        // 6, start = 8 becomes 6 and end = 1 becomes 2, each leaving a range of no length. To
        // shift a range beyond its old end, a script must set end first.
        set->start = std::min(v, set->end);
    } else {
        set->end = std::max(v, set->start);
    }
    return 0;
}

int SetStart(PyObject* object, PyObject* value, void*) { return SetBound(object, value, true); }
int SetEnd(PyObject* object, PyObject* value, void*) { return SetBound(object, value, false); }

constexpr const char* kMoveDoc = ":param time:\n:type: float or None\n:param fep:\n:type: quendal.Fep or None\n"
                                 ":rtype: quendal.TimeRange";

}  // namespace

bool TimeRangeValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &TimeRangeType)) {
        return SetScriptError(PyExc_RuntimeError, "TimeRange not found (1)", ScriptSuffix::Report);
    }
    const uint32_t id = Of(object)->setId;
    // The mask drops the top bit, so 0x7fffffff and 0xffffffff both count as no set and are
    // refused before the lookup.
    if ((id & 0x7fffffffu) == 0x7fffffffu || NoteSetFind(id) == nullptr) {
        return SetScriptError(PyExc_RuntimeError, "TimeRange not found (2)", ScriptSuffix::Report);
    }
    return ScriptValidateFep(reinterpret_cast<PyObject*>(Of(object)->fep), true, "TimeRange");
}

// The flags must match the signatures. Functions flagged METH_KEYWORDS take a third argument and
// are cast through void (*)() to fit the two-argument field; a missing flag would have them called
// with too few arguments. The null row ends the table.
PyMethodDef TimeRangeMethods[] = {
    {"delete", Delete, METH_NOARGS, ":rtype: None"},
    {"move_to", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(MoveTo)), METH_VARARGS | METH_KEYWORDS,
     kMoveDoc},
    {"copy_to", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(CopyTo)), METH_VARARGS | METH_KEYWORDS,
     kMoveDoc},
    {"stretch", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Stretch)), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:param duration:\n"
     ":type: float or None\n:rtype: quendal.TimeRange"},
    {"reverse", Reverse, METH_NOARGS, ":rtype: quendal.TimeRange"},
    {"play", Play, METH_NOARGS, ":rtype: quendal.TimeRange"},
    {"mix_in", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(MixIn)), METH_VARARGS | METH_KEYWORDS,
     ":param notes:\n:type: quendal.Note or quendal.NoteGroup\n:rtype: quendal.Note or quendal.NoteGroup"},
    {nullptr, nullptr, 0, nullptr},
};

// duration and notes have no setter, so assigning to them raises AttributeError in Python; a
// script changes the length through start, end or stretch.
PyGetSetDef TimeRangeAttributes[] = {
    {"start", GetStart, SetStart, ":rtype: float", nullptr},
    {"end", GetEnd, SetEnd, ":rtype: float", nullptr},
    {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
    {"notes", GetNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
