// quendal.BarRange's methods and attributes (see bar_range_type.h): each method is one bar-range
// operation of the document model over bars first..last inside the script edit guard; an empty range
// does nothing and returns itself (delete: None). Relies on the bar lines, range operations and note-set
// collection of the document model, key detection, the argument parsers, the IndexedRange writers and
// the Fep's BarRange dependents. Main thread, inside a script call holding the interpreter lock.
#include "script_api/bar_range_type.h"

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
#include "notation/key_detection.h"
#include "script_api/bar_type.h"
#include "script_api/fep_object_registries.h"
#include "script_api/indexed_range.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_track_edit.h"

namespace {

BarRangeObject* Of(PyObject* object) { return reinterpret_cast<BarRangeObject*>(object); }

// Emptiness is carried by last alone, as the sentinel kEmptyRangeLast; first is not consulted. A
// writer that empties a range must therefore set last.
bool IsEmpty(PyObject* object) { return Of(object)->range.last == kEmptyRangeLast; }

// A negative first is clamped to 0 because the cast would wrap it: -1 would become 4294967295.
uint32_t First(PyObject* object) { return static_cast<uint32_t>(std::max(0, Of(object)->range.first)); }
// Last has no clamp, so callers rule out an empty range with IsEmpty before they use it or
// SpanEnd.
uint32_t Last(PyObject* object) { return static_cast<uint32_t>(Of(object)->range.last); }

// Returns null so that a caller can set the exception and leave in one statement, which is how
// Python learns that a call failed.
PyObject* Fail(const char* text) {
    SetScriptError(PyExc_RuntimeError, text, ScriptSuffix::Recurrence);
    return nullptr;
}

PyObject* TooManyBars() {
    PyErr_Format(PyExc_RuntimeError, "The number of bars cannot be greater than %d", kScriptMostBars);
    return nullptr;
}

// A method must hand its caller a reference of its own, so the count is raised before the object
// returns itself. Returning the range lets a script chain calls.
PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// Callers return null as soon as this gives false, so they rely on ScriptBeginTrackEdit having set
// the Python exception. It has to succeed before the first change to the track.
bool Guard(const FepObject* fep, bool commit) { return ScriptBeginTrackEdit(fep->fepId, -1, commit, false, 0, true); }

double FepEnd(const FepObject* fep) {
    const uint32_t count = DLTracks[fep->track].barCount;
    return count == 0 ? 0.0 : DLBarLineTime(count - 1, fep->track);
}

// The range's span: where bar first begins and bar line last.
float SpanStart(PyObject* object) { return DLBarStart(First(object), Of(object)->fep->track); }
float SpanEnd(PyObject* object) { return DLBarLineTime(Last(object), Of(object)->fep->track); }

// Makes bars up to last exist in the Fep's track; false with the error.
bool EnsureBarsUpTo(const FepObject* fep, int32_t last) {
    // last is counted from 0 while scripts count bars from 1. Index kScriptMostBars is thus bar
    // number kScriptMostBars + 1, the first one refused, which is why the test is >= and the
    // message says "greater than".
    if (last >= kScriptMostBars) {
        PyErr_Format(PyExc_RuntimeError, "BarRange 'last' bar number must not be greater than %d", kScriptMostBars);
        return false;
    }
    // A negative last names no bar, so there is nothing to make. Cast to unsigned below, it would
    // ask for billions of bars.
    if (last < 0) return true;
    return ScriptMakeBarsExist(fep, static_cast<uint32_t>(last),
                               "Could not set BarRange. There may be too many bars in the fep");
}

// ---- methods

PyObject* Delete(PyObject* object, PyObject*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) Py_RETURN_NONE;
    if (!Guard(Of(object)->fep, false)) return nullptr;
    // The range operations of the document model report failure as 0 and set no text here, so each
    // caller supplies its own message through Fail.
    if (BarRangeDelete(Of(object)->fep->track, First(object), Last(object)) == 0) {
        return Fail("BarRange could not be deleted");
    }
    Py_RETURN_NONE;
}

// Moving and copying share BarRangeCopyTo; its last argument is false here and true in CopyTo. A
// move returns this same range object, re-attached to the destination Fep if another one was
// given, whereas CopyTo builds a new one.
PyObject* MoveTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    int32_t d = 0;
    FepObject* destination = nullptr;
    if (!ParseBarArgument(object, arguments, keywords, &d, &destination)) return nullptr;
    if (Of(object)->range.last >= kScriptMostBars) return TooManyBars();
    FepObject* own = Of(object)->fep;
    // Tracks are compared, not objects, because two Fep objects may stand for one track. Such a
    // move stays within the track and passes -1 as the destination, yet the range is still handed
    // over to the named Fep object below.
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    if (!Guard(own, true)) return nullptr;
    // Bars leave one track and arrive in another, so both need the guard before either is changed.
    if (elsewhere && !Guard(destination, false)) return nullptr;
    // Kept from before the move, since an edit can shift the bars that a registered range holds;
    // they are written back once the range belongs to the destination.
    const int32_t first = Of(object)->range.first;
    const int32_t last = Of(object)->range.last;
    if (BarRangeCopyTo(own->track, First(object), Last(object), static_cast<uint32_t>(d),
                       elsewhere ? destination->track : -1, false) == 0) {
        return Fail("BarRange could not be moved");
    }
    if (destination != nullptr && destination != own) {
        // The range keeps denoting bars first..last, now of the destination Fep.
        ScriptFepUnregisterRange(own, object);
        // The range owns a reference to its Fep. The new one is taken before the old one is
        // released, and own must not be used after its release because that may have been the last
        // reference.
        Py_INCREF(destination);
        Of(object)->fep = destination;
        Py_DECREF(own);
        Of(object)->range.first = first;
        Of(object)->range.last = last;
        if (!ScriptFepRegisterRange(destination, object)) return nullptr;
    }
    return Self(object);
}

PyObject* CopyTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    int32_t d = 0;
    FepObject* destination = nullptr;
    if (!ParseBarArgument(object, arguments, keywords, &d, &destination)) return nullptr;
    FepObject* own = Of(object)->fep;
    const int64_t first = Of(object)->range.first;
    const int64_t last = Of(object)->range.last;
    // The copy adds last - first + 1 bars behind at least max(barCount, d) bars, so the left side
    // is the index of the final bar. With 10 bars, d = 12 and bars 2..4 it is 4 + 12 - 2 = 14,
    // meaning 15 bars. The sum is done in 64 bits so that a large d cannot overflow it.
    if (last + std::max<int64_t>(DLTracks[own->track].barCount, d) - first >= kScriptMostBars) return TooManyBars();
    // The source is just read, so the guard covers the receiving Fep alone. Its commit flag is set
    // when the script named no destination.
    if (!Guard(destination != nullptr ? destination : own, destination == nullptr)) return nullptr;
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    if (BarRangeCopyTo(own->track, First(object), Last(object), static_cast<uint32_t>(d),
                       elsewhere ? destination->track : -1, true) == 0) {
        return Fail("BarRange could not be copied");
    }
    PyObject* owner = reinterpret_cast<PyObject*>(destination != nullptr ? destination : own);
    // The new range has the length of the old one: bars 2..4 copied to d = 8 give 8 and 10. The
    // casts matter because d + last - first is a 64-bit value, while the format "I" reads an
    // unsigned int.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "OII", owner,
                                 static_cast<unsigned int>(d), static_cast<unsigned int>(d + last - first));
}

PyObject* Stretch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    // kScriptNotGiven marks an argument the script left out, so each of the three can be told
    // apart from a real time.
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    double duration = kScriptNotGiven;
    if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return nullptr;
    const FepObject* own = Of(object)->fep;
    if (end != kScriptNotGiven || duration != kScriptNotGiven) {
        const double s = SpanStart(object);
        const double e = SpanEnd(object);
        const double span = end != kScriptNotGiven ? end - s : duration;
        // The Fep's end moves by the difference between new and old span. If the Fep ends at 60 s
        // and the range covers 10 to 14 s, end = 20 gives 60 + 10 - 4 = 66 s, which is held
        // against the limit before anything is edited.
        if (FepEnd(own) + span - (e - s) > kScriptLongestFep) {
            PyErr_Format(PyExc_RuntimeError, "The Fep duration cannot be longer than %d seconds",
                         static_cast<int>(kScriptLongestFep));
            return nullptr;
        }
    }
    if (!Guard(own, true)) return nullptr;
    const int32_t t = own->track;
    // The given arguments are applied in the order start, end, duration under the one guard above.
    // The sentinel is compared as a double; narrowing to float happens in the call itself.
    if (start != kScriptNotGiven && BarRangeStretchStart(t, First(object), Last(object), float(start)) == 0) {
        return Fail("BarRange start could not be stretched");
    }
    if (end != kScriptNotGiven && BarRangeStretchEnd(t, First(object), Last(object), float(end)) == 0) {
        return Fail("BarRange end could not be stretched");
    }
    if (duration != kScriptNotGiven &&
        BarRangeStretchDuration(t, First(object), Last(object), true, float(duration)) == 0) {
        return Fail("BarRange duration could not be stretched");
    }
    return Self(object);
}

PyObject* Reverse(PyObject* object, PyObject*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    if (!Guard(Of(object)->fep, true)) return nullptr;
    if (BarRangeReverse(Of(object)->fep->track, First(object), Last(object)) == 0) {
        return Fail("BarRange could not be reversed");
    }
    return Self(object);
}

PyObject* Play(PyObject* object, PyObject*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    // Playing changes nothing in the document, so no edit guard is opened, and the call's outcome
    // is not examined.
    BarRangePlay(Of(object)->fep->track, First(object), Last(object), false, nullptr, 0);
    return Self(object);
}

PyObject* MixIn(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    if (IsEmpty(object)) return Self(object);
    PyObject* notes = nullptr;
    if (!ParseNotesArgument(arguments, keywords, &notes)) return nullptr;
    FepObject* own = Of(object)->fep;
    if (!Guard(own, false)) return nullptr;
    uint32_t id = kNoteSetNoId;
    // The type check also accepts subclasses of NoteGroup. The other branch casts to a Note
    // without a check, so it depends on ParseNotesArgument letting through nothing but these two
    // types.
    if (PyObject_TypeCheck(notes, &NoteGroupType)) {
        id = BarRangeAddGroup(reinterpret_cast<NoteGroupObject*>(notes)->setId, own->track, First(object),
                              Last(object));
        if (id == kNoteSetNoId) return Fail("NoteGroup could not be added to BarRange");
    } else {
        const auto* note = reinterpret_cast<NoteObject*>(notes);
        // The note's own track is passed beside the range's, so the note may come from another
        // Fep.
        id = BarRangeAddNote(note->fep->track, static_cast<uint32_t>(note->index), own->track, First(object),
                             Last(object));
        if (id == kNoteSetNoId) return Fail("Note could not be added to BarRange");
    }
    // Both branches yield a note-set id, so the script receives a NoteGroup of the range's Fep
    // even when it passed a single Note.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", own, id);
}

// ---- attributes

PyObject* GetFirst(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    // Bars are stored from 0 and shown to scripts from 1, so a stored 0 reads as 1. GetLast
    // converts the same way.
    return PyLong_FromLong(static_cast<long>(Of(object)->range.first) + 1);
}

PyObject* GetLast(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    return PyLong_FromLong(static_cast<long>(Of(object)->range.last) + 1);
}

int SetFirst(PyObject* object, PyObject* value, void*) {
    if (!BarRangeValidate(object, nullptr)) return -1;
    // A non-zero whole marks the range behind Fep.bars, whose first bar is fixed. Setters signal
    // failure with -1 and an exception rather than with null.
    if (Of(object)->range.whole != 0) {
        SetScriptError(PyExc_AttributeError, "The 'first' attribute of Fep.bars cannot be changed",
                       ScriptSuffix::None);
        return -1;
    }
    return IndexedRangeSetFirst(object, value);
}

// The bars up to the new last are made while the range still holds its old bars (appended bars would
// otherwise shift a last that already lies past them); when they cannot be, the range keeps its bars.
int SetLast(PyObject* object, PyObject* value, void*) {
    IndexedRangeObject* range = &Of(object)->range;
    const int32_t oldFirst = range->first;
    const int32_t oldLast = range->last;
    // This call checks and converts the value and leaves the result in the range, where it is read
    // back as newLast before the old bars are restored.
    if (IndexedRangeSetLast(object, value) != 0) return -1;
    const int32_t newLast = range->last;
    range->first = oldFirst;
    range->last = oldLast;
    if (!EnsureBarsUpTo(Of(object)->fep, newLast)) return -1;
    range->last = newLast;
    // Keeps first from passing last: a range 5..8 given a new last of 3 becomes 3..3. first is
    // read from the range again, not from oldFirst, so a shift caused by making bars is kept.
    range->first = std::min(range->first, range->last);
    return 0;
}

PyObject* GetStart(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    return PyFloat_FromDouble(IsEmpty(object) ? 0.0 : SpanStart(object));
}

PyObject* GetEnd(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    // An empty range reads as start 0.0 and end -1.0. GetDuration's -1.0 agrees with end minus
    // start, and a negative value cannot be mistaken for a real span.
    return PyFloat_FromDouble(IsEmpty(object) ? -1.0 : SpanEnd(object));
}

PyObject* GetDuration(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    return PyFloat_FromDouble(IsEmpty(object) ? -1.0 : SpanEnd(object) - SpanStart(object));
}

PyObject* GetNotes(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    PyObject* fep = reinterpret_cast<PyObject*>(Of(object)->fep);
    // An empty range has no last bar whose end could be measured, so the Fep's own note_group
    // method supplies the result instead of a time search.
    if (IsEmpty(object)) return PyObject_CallMethod(fep, "note_group", nullptr);
    // The notes are gathered by time, from the range's start to its end, into a note set. The
    // NoteGroup returned below refers to that set by its id.
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(Of(object)->fep->track), false, false, 0,
                                                  false, false, false, false, nullptr, 0, SpanStart(object),
                                                  SpanEnd(object));
    if (id == kNoteSetNoId) return Fail("Could not access the BarRange's notes");
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", fep, id);
}

// The key of the notes in the range's span; an empty range has no notes and reads as the key detection
// gives for none (C major).
PyObject* GetKey(PyObject* object, void*) {
    if (!BarRangeValidate(object, nullptr)) return nullptr;
    const float start = IsEmpty(object) ? 0.0f : std::max(0.0f, SpanStart(object));
    const float end = IsEmpty(object) ? 0.0f : SpanEnd(object);
    uint16_t masks[2] = {0, 0};
    uint8_t tonic = 0;
    uint8_t major = 1;
    // masks and tonic are filled for the call's sake and not used afterwards; the result is built
    // from major and the returned key.
    const int32_t key = DetectKeyAndScale(masks, Of(object)->fep->track, &tonic, &major, start, end);
    if (ScriptingModule == nullptr) return Fail("The quendal module is not available");
    PyObject* type = PyObject_GetAttrString(ScriptingModule, "Key");
    if (type == nullptr) return nullptr;
    // The signed key is split into a flag and a magnitude: -3 gives 0 and 3, while 2 gives 1 and
    // 2. Zero counts as non-negative and gives 1 and 0.
    PyObject* result = PyObject_CallFunction(type, "III", static_cast<unsigned int>(major), key >= 0 ? 1u : 0u,
                                             static_cast<unsigned int>(key < 0 ? -key : key));
    // The attribute lookup returned a new reference, released here whether or not the call
    // succeeded. A null result is passed on with its exception.
    Py_DECREF(type);
    return result;
}

constexpr const char* kMoveDoc =
    ":param bar:\n:type: int or None\n:param fep:\n:type: quendal.Fep or None\n:rtype: quendal.BarRange";

// Python stores methods of all signatures as PyCFunction and picks the real one by the flags, so
// entries wrapped here must carry METH_KEYWORDS. The step through void (*)() avoids the warning a
// direct cast between unlike function types can bring.
template <typename Function>
PyCFunction Keywords(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

// Lets code outside this file apply the same bar limit and bar creation to a range's current last.
// False means that the error is set; a negative last succeeds without making bars.
bool BarRangeEnsureBars(PyObject* range) { return EnsureBarsUpTo(Of(range)->fep, Of(range)->range.last); }

// The flags must match the function's signature: METH_NOARGS entries take two parameters, keyword
// entries three. The null entry ends the table for Python.
PyMethodDef BarRangeMethods[] = {
    {"delete", Delete, METH_NOARGS, ":rtype: None"},
    {"move_to", Keywords(MoveTo), METH_VARARGS | METH_KEYWORDS, kMoveDoc},
    {"copy_to", Keywords(CopyTo), METH_VARARGS | METH_KEYWORDS, kMoveDoc},
    {"stretch", Keywords(Stretch), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:param duration:\n"
     ":type: float or None\n:rtype: quendal.BarRange"},
    {"reverse", Reverse, METH_NOARGS, ":rtype: quendal.BarRange"},
    {"play", Play, METH_NOARGS, ":rtype: quendal.BarRange"},
    {"mix_in", Keywords(MixIn), METH_VARARGS | METH_KEYWORDS,
     ":param notes:\n:type: quendal.Note or quendal.NoteGroup\n:rtype: quendal.Note or quendal.NoteGroup"},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes an attribute read-only, so a script can assign to first and last alone; the
// times, notes and key are worked out anew on each read.
PyGetSetDef BarRangeAttributes[] = {
    {"first", GetFirst, SetFirst, ":rtype: int", nullptr},
    {"last", GetLast, SetLast, ":rtype: int", nullptr},
    {"start", GetStart, nullptr, ":rtype: float", nullptr},
    {"end", GetEnd, nullptr, ":rtype: float", nullptr},
    {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
    {"notes", GetNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"key", GetKey, nullptr, ":rtype: quendal.Key", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
