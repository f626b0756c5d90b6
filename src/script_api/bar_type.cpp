// quendal.Bar's methods and attributes (see bar_type.h): each method is a bar-range operation of the
// document model over the one bar, inside the script edit guard; map_beats cuts the bar into equal
// segments and stretches each onto its new beat position. Relies on the bar lines, range operations,
// note-set collection and splitting of the document model, the editor's beat grid and view options,
// the argument parsers and the Fep's bar registry. Main thread, inside a script call holding the
// interpreter lock.
#include "script_api/bar_type.h"

#include <algorithm>
#include <vector>

#include "audio_io/playback/range_previews.h"
#include "document/timing/bar_count.h"
#include "document/timing/bar_lines.h"
#include "document/feps/fep_cuts.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_time_split.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_reverse.h"
#include "document/selection/range_stretch.h"
#include "document/tracks/track_table.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/view/view_options.h"
#include "script_api/fep_object_registries.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_registry.h"
#include "script_api/script_validators.h"
#include "scripting/host/script_track_edit.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// Lets a script act on one bar by passing its zero-based index as both first and last of an
// inclusive run, so the model's range operations serve a single bar. A call validates the Bar,
// reads its arguments, opens the edit guard if it is going to change the track, and turns a
// failure reported by the model into a Python error. Move, stretch, map_beats, reverse and play
// hand back the same object, while copies and mixed-in notes come back as other objects. The index
// doubles as the object's key in the Fep's registry, so the two must change together, through
// Refile. Two exported functions add bars past the Fep's end and note the old count first.
BarObject* Of(PyObject* object) { return reinterpret_cast<BarObject*>(object); }

// Returns null so that a method can set its error and leave in one statement. The interpreter
// takes null as "an exception is set", so the two must go together.
PyObject* Fail(const char* text, ScriptSuffix suffix) {
    SetScriptError(PyExc_RuntimeError, text, suffix);
    return nullptr;
}

// The limit is formatted in from the constant, so raising kScriptMostBars changes the check and
// the message together.
PyObject* TooManyBars() {
    PyErr_Format(PyExc_RuntimeError, "The number of bars cannot be greater than %d", kScriptMostBars);
    return nullptr;
}

// The limit is a double while %d reads an int from the variable arguments, so the cast is
// required; without it the call would be undefined.
PyObject* TooLong() {
    PyErr_Format(PyExc_RuntimeError, "The Fep duration cannot be longer than %d seconds",
                 static_cast<int>(kScriptLongestFep));
    return nullptr;
}

// A method's result must be a new reference, which the caller releases. Returning the object
// without this increment would drop a reference that somebody else still counts on.
PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// The whole-track edit guard of fep.
bool Guard(const FepObject* fep, bool commit) { return ScriptBeginTrackEdit(fep->fepId, -1, commit, false, 0, true); }

// The Fep's end: its last bar line, 0 without bars.
double FepEnd(const FepObject* fep) {
    // Bar line i is the end of bar i, not its start, so the last line is at count - 1. The count
    // is unsigned: with no bars the subtraction would wrap to a huge index, hence the test for 0.
    const uint32_t count = DLTracks[fep->track].barCount;
    return count == 0 ? 0.0 : DLBarLineTime(count - 1, fep->track);
}

// Moves the object's entry in fep's bar registry from its old key to index (the object now denotes
// that bar); with to given, the entry leaves fep's registry for to's.
bool Refile(PyObject* object, FepObject* fep, int32_t oldIndex, FepObject* to, int32_t index) {
    ScriptRegistry* registry = fep->bars;
    if (registry != nullptr) {
        // Several Bar objects can denote the same bar and so share one key. The entry to take out
        // is found by comparing the weak reference's target with this very object, not by the key
        // alone.
        auto [from, end] = registry->equal_range(oldIndex);
        for (auto it = from; it != end; ++it) {
            if (ScriptWeakTarget(it->second) != object) continue;
            // The registry owns a reference to the weak reference it stores, so that is given up
            // with the entry. The loop has to stop after the erase, because the iterator is no
            // longer valid.
            Py_DECREF(it->second);
            registry->erase(it);
            break;
        }
    }
    // Must come after the removal and before the registration: the register call receives no
    // index, so it has to find the new key in the object itself.
    Of(object)->index = index;
    return ScriptFepRegisterBar(to != nullptr ? to : fep, object);
}

// ---- methods

PyObject* Delete(PyObject* object, PyObject*) {
    // Deletes the bar as a run from n to n. The result is None instead of the object, and the
    // object's own index is left as it was.
    if (!BarValidate(object)) return nullptr;
    const BarObject* self = Of(object);
    if (!Guard(self->fep, false)) return nullptr;
    const auto n = static_cast<uint32_t>(self->index);
    if (BarRangeDelete(self->fep->track, n, n) == 0) return Fail("Bar could not be deleted", ScriptSuffix::Recurrence);
    Py_RETURN_NONE;
}

// Takes either a NoteGroup or a single Note and answers with the same kind, built over this bar's
// Fep. The result denotes the notes as they now are in the bar, not the ones passed in.
PyObject* MixIn(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    PyObject* notes = nullptr;
    if (!ParseNotesArgument(arguments, keywords, &notes)) return nullptr;
    FepObject* own = Of(object)->fep;
    if (!Guard(own, false)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    if (PyObject_TypeCheck(notes, &NoteGroupType)) {
        const uint32_t id = BarRangeAddGroup(reinterpret_cast<NoteGroupObject*>(notes)->setId, own->track, n, n);
        if (id == kNoteSetNoId) return Fail("NoteGroup could not be added to Bar", ScriptSuffix::Recurrence);
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", own, id);
    }
    // The source track comes from the note's own Fep, which may differ from the bar's, so a note
    // can be mixed in across Feps.
    const auto* note = reinterpret_cast<NoteObject*>(notes);
    const uint32_t index = BarAddNote(note->fep->track, static_cast<uint32_t>(note->index), own->track, n);
    // The index goes on to the Note constructor as a signed int, so a value above INT32_MAX is
    // refused together with the "no note" marker; otherwise it would arrive negative.
    if (index == kNoNoteIndex || index > static_cast<uint32_t>(INT32_MAX)) {
        return Fail("Note could not be added to Bar", ScriptSuffix::Recurrence);
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", own, static_cast<int>(index));
}

// Opens no edit guard, since the track is not changed, and reports no failure from the player:
// once the Bar validates, the object comes back.
PyObject* Play(PyObject* object, PyObject*) {
    if (!BarValidate(object)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    BarRangePlay(Of(object)->fep->track, n, n, false, nullptr, 0);
    return Self(object);
}

// Shares its model call with CopyTo; the last argument, false here and true there, tells a move
// from a copy. Two Feps may be edited, so each one involved is guarded before the model call.
PyObject* MoveTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    int32_t d = 0;
    FepObject* destination = nullptr;
    if (!ParseBarArgument(object, arguments, keywords, &d, &destination)) return nullptr;
    // d counts from zero, so the highest target that passes is 3071, which scripts know as bar
    // 3072.
    if (d >= kScriptMostBars) return TooManyBars();
    FepObject* own = Of(object)->fep;
    const int32_t n = Of(object)->index;
    // Two different Fep objects can stand for the same track. The model is told of another track
    // only when the track numbers differ; otherwise it gets -1.
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    if (!Guard(own, true)) return nullptr;
    if (elsewhere && !Guard(destination, false)) return nullptr;
    if (BarRangeCopyTo(own->track, static_cast<uint32_t>(n), static_cast<uint32_t>(n), static_cast<uint32_t>(d),
                       elsewhere ? destination->track : -1, false) == 0) {
        return Fail("Bar could not be moved", ScriptSuffix::Recurrence);
    }
    // Compares the objects, not their tracks, so the Bar also changes owner when the script passed
    // a second Fep object for the same track.
    if (destination != nullptr && destination != own) {
        // The object keeps denoting bar n, now of the destination Fep.
        const int32_t filed = Of(object)->index;
        // The Bar owns a reference to its Fep. The new one is taken before it is stored, and the
        // old one is released only after Refile, which still needs the old Fep's registry. The
        // release comes before the test of refiled, so it happens on failure too.
        Py_INCREF(destination);
        Of(object)->fep = destination;
        const bool refiled = Refile(object, own, filed, destination, n);
        Py_DECREF(own);
        if (!refiled) return nullptr;
    }
    return Self(object);
}

// The original Bar is left unchanged: neither its Fep nor its index is touched, and the object
// returned denotes the copy.
PyObject* CopyTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    int32_t d = 0;
    FepObject* destination = nullptr;
    if (!ParseBarArgument(object, arguments, keywords, &d, &destination)) return nullptr;
    FepObject* own = Of(object)->fep;
    if (std::max<int64_t>(DLTracks[own->track].barCount, d) >= kScriptMostBars) return TooManyBars();
    if (!Guard(destination != nullptr ? destination : own, destination == nullptr)) return nullptr;
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    if (BarRangeCopyTo(own->track, n, n, static_cast<uint32_t>(d), elsewhere ? destination->track : -1, true) == 0) {
        return Fail("Bar could not be copied", ScriptSuffix::Recurrence);
    }
    PyObject* owner = reinterpret_cast<PyObject*>(destination != nullptr ? destination : own);
    // Asks the owning Fep for the Bar through its script method, which counts from 1: a copy made
    // at d = 4 is fetched as bar(5).
    return PyObject_CallMethod(owner, "bar", "I", static_cast<unsigned int>(d) + 1);
}

// Arguments left out keep the value kScriptNotGiven, and each step below is skipped for them. With
// no argument given, no stretch is made and the object comes back as it was.
PyObject* Stretch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    double duration = kScriptNotGiven;
    if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return nullptr;
    const FepObject* own = Of(object)->fep;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    const int32_t t = own->track;
    if (end != kScriptNotGiven || duration != kScriptNotGiven) {
        const double s = DLBarStart(n, t);
        const double e = DLBarLineTime(n, t);
        // The bar's new length: an end time is measured from the bar's present start, while a
        // duration is taken as it stands. The end is used when both are there.
        const double span = end != kScriptNotGiven ? end - s : duration;
        // Estimates the Fep's new end before anything is edited, by swapping the bar's old length
        // for the new one. With a Fep ending at 100 s, a bar from 10 to 12 s and end = 15, that is
        // 100 + 5 - 2 = 103.
        if (FepEnd(own) + span - (e - s) > kScriptLongestFep) return TooLong();
    }
    if (!Guard(own, true)) return nullptr;
    // Steps run in the order start, end, duration. A failing step returns at once, after the steps
    // before it have already been applied to the track.
    if (start != kScriptNotGiven && BarRangeStretchStart(t, n, n, static_cast<float>(start)) == 0) {
        return Fail("Bar start could not be stretched", ScriptSuffix::Recurrence);
    }
    if (end != kScriptNotGiven && BarRangeStretchEnd(t, n, n, static_cast<float>(end)) == 0) {
        return Fail("Bar end could not be stretched", ScriptSuffix::Recurrence);
    }
    if (duration != kScriptNotGiven && BarRangeStretchDuration(t, n, n, false, static_cast<float>(duration)) == 0) {
        return Fail("Bar duration could not be stretched", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

// Serves two cases: a TypeError when the argument is no sequence, and a ValueError when the
// sequence is empty.
constexpr const char* kToNeedsOne = "'to' must be a sequence containing at least one value between 0.0 and 1.0";
constexpr const char* kToRising = "'to' must be a sequence containing increasing values between 0.0 and 1.0";

// The positions of `to`: floats rising strictly inside (0, 1); false with the error.
bool ReadBeatTargets(PyObject* to, std::vector<double>* targets) {
    // PySequence_Fast returns a new reference to a list or tuple, which must be released on the
    // way out. The items read from it below are borrowed and are not released.
    PyObject* sequence = PySequence_Check(to) ? PySequence_Fast(to, "") : nullptr;
    if (sequence == nullptr) {
        // Drops whatever error the conversion raised, so that the script sees the message about
        // `to` instead.
        PyErr_Clear();
        return SetScriptError(PyExc_TypeError, kToNeedsOne, ScriptSuffix::None);
    }
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
    bool read = count > 0;
    if (!read) SetScriptError(PyExc_ValueError, kToNeedsOne, ScriptSuffix::None);
    double previous = 0.0;
    for (Py_ssize_t i = 0; read && i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(sequence, i);
        // Integers are refused as well: PyFloat_Check accepts floats and their subclasses, so 0 or
        // 1 gives the TypeError, not the range error.
        if (!PyFloat_Check(item)) {
            read = SetScriptError(PyExc_TypeError, kToRising, ScriptSuffix::None);
            break;
        }
        const double value = PyFloat_AS_DOUBLE(item);
        // previous starts at 0.0, so one test covers the lower limit and the rising order: 0.25,
        // 0.5 passes, while 0.5, 0.5 and a leading 0.0 fail. Written as a negated test it also
        // refuses NaN, for which both comparisons are false.
        if (!(value > previous && value < 1.0)) {
            read = SetScriptError(PyExc_ValueError, kToRising, ScriptSuffix::None);
            break;
        }
        targets->push_back(value);
        previous = value;
    }
    Py_DECREF(sequence);
    return read;
}

// Removes the note sets of the segments not yet mapped.
void RemoveSets(const std::vector<uint32_t>& sets, size_t from) {
    for (size_t i = from; i < sets.size(); ++i) NoteSetRemove(sets[i]);
}

// With m targets the bar has m + 1 equal segments. For a bar from 10 to 14 s and to = [0.25, 0.5,
// 0.8], the inner cuts lie at 11, 12 and 13 and go to 11, 12 and 13.2, so the third segment grows
// from 1 to 1.2 s and the last shrinks to 0.8 s. Work goes in three passes: cut, collect, stretch.
PyObject* MapBeats(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    static const char* names[] = {"to", nullptr};
    PyObject* to = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O", const_cast<char**>(names), &to)) return nullptr;
    std::vector<double> targets;
    if (!ReadBeatTargets(to, &targets)) return nullptr;
    const FepObject* own = Of(object)->fep;
    if (!Guard(own, true)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    const int32_t t = own->track;
    const auto track = static_cast<uint32_t>(t);
    const double s = DLBarStart(n, t);
    const double e = DLBarLineTime(n, t);
    const double length = e - s;
    const size_t m = targets.size();
    std::vector<float> bounds;
    // bounds[i] is the end of segment i. The division is made in double and narrowed once, so
    // rounding does not build up from segment to segment.
    for (size_t i = 0; i < m; ++i) bounds.push_back(static_cast<float>(s + length * double(i + 1) / double(m + 1)));
    // The last bound is the bar's own end, not a computed one, so the final segment closes on the
    // bar line.
    bounds.push_back(static_cast<float>(e));

    // The notes crossing an inner boundary are cut there first, so that every note lies in one segment.
    for (size_t i = 0; i < m; ++i) {
        // The range has no width: both its ends are the boundary, which is how the notes lying
        // across that moment are gathered.
        const uint32_t crossing = NoteSetCollectInTimeRange(track, false, false, 0, false, false, true, false,
                                                            nullptr, 0, bounds[i], bounds[i]);
        NoteSet* set = NoteSetFind(crossing);
        if (set == nullptr) return Fail("The was a problem mapping beats (2)", ScriptSuffix::Report);
        const uint32_t cut = NoteSetSplitAtTime(set, true, false, nullptr, nullptr, bounds[i]);
        // The set served only this cut, so it is removed before the result is tested; that way a
        // failed cut does not leave it behind.
        NoteSetRemove(crossing);
        if (cut == 0) return Fail("The was a problem mapping beats (2)", ScriptSuffix::Report);
    }
    std::vector<uint32_t> segments;
    float previous = static_cast<float>(s);
    // All segments are collected before the first one is stretched. Stretching moves notes, so a
    // later search by the old bounds could pick up notes that belong to another segment.
    for (size_t i = 0; i <= m; ++i) {
        const uint32_t id = NoteSetCollectInTimeRange(track, false, false, 0, false, false, false, false, nullptr, 0,
                                                      previous, bounds[i]);
        if (id == kNoteSetNoId || NoteSetFind(id) == nullptr) {
            // Sets stay in the model until removed, so those collected so far are given back
            // before failing.
            RemoveSets(segments, 0);
            return Fail("The was a problem mapping beats (2)", ScriptSuffix::Report);
        }
        segments.push_back(id);
        previous = bounds[i];
    }
    float target = static_cast<float>(s);
    for (size_t i = 0; i <= m; ++i) {
        // Each segment ends where the next begins, and the last ends at the bar's end, so the
        // targets cover the whole bar without gaps.
        const float next = i < m ? static_cast<float>(s + length * targets[i]) : static_cast<float>(e);
        // The start edge is placed first and the end edge second. A failure of either one stops
        // the mapping with the earlier segments already stretched.
        if (NoteSetStretchStart(segments[i], false, true, target) == 0 ||
            NoteSetStretch(segments[i], false, true, false, true, next) == 0) {
            // Starts at i, not at 0: the sets before i were removed as their segments were
            // finished, and the failing one is still there.
            RemoveSets(segments, i);
            return Fail("The was a problem mapping beats (3)", ScriptSuffix::Report);
        }
        NoteSetRemove(segments[i]);
        target = next;
    }
    return Self(object);
}

PyObject* Reverse(PyObject* object, PyObject*) {
    if (!BarValidate(object)) return nullptr;
    if (!Guard(Of(object)->fep, true)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    if (BarRangeReverse(Of(object)->fep->track, n, n) == 0) {
        return Fail("Bar could not be reversed", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

// The grid points the view would draw inside a bar, as (fraction, kind) tuples; the bar's end is the
// last entry the grid builder writes, and it counts among the entries reported.
PyObject* BeatMarkers(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!BarValidate(object)) return nullptr;
    static const char* names[] = {"at_zoom", nullptr};
    double zoom = 0.0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|d", const_cast<char**>(names), &zoom)) return nullptr;
    BeatGridEntry entries[kMaxBeatSubdivisions + 1]{};
    const uint32_t points = BuildBeatSubdivisions(entries, kMaxBeatSubdivisions + 1, -1, static_cast<float>(zoom));
    PyObject* list = PyList_New(0);
    // Two cases leave here: a failed allocation returns null with its exception set, and with both
    // view options off the script gets an empty list.
    if (list == nullptr || (ShowBarLines == 0 && ShowBeatMarkers == 0)) return list;
    for (uint32_t i = 0; i <= points; ++i) {
        uint8_t kind = entries[i].kind;
        // With beat markers hidden, only points of kind 0 are kept.
        if (ShowBeatMarkers == 0 && kind != 0) continue;
        // With bar lines hidden, a point of kind 0 stays in the list but is reported as kind 1,
        // like a beat marker.
        if (ShowBarLines == 0 && kind == 0) kind = 1;
        PyObject* item = Py_BuildValue("(dI)", entries[i].fraction, static_cast<unsigned int>(kind));
        if (item == nullptr || PyList_Append(list, item) != 0) {
            // item is null when the tuple could not be built, but a live reference when only the
            // append failed, hence the null-tolerant release.
            Py_XDECREF(item);
            Py_DECREF(list);
            return nullptr;
        }
        // PyList_Append takes a reference of its own, so the one from Py_BuildValue must be
        // released or each tuple would leak.
        Py_DECREF(item);
    }
    return list;
}

// ---- attributes

PyObject* GetStart(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    return PyFloat_FromDouble(DLBarStart(static_cast<uint32_t>(Of(object)->index), Of(object)->fep->track));
}

PyObject* GetEnd(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    return PyFloat_FromDouble(DLBarLineTime(static_cast<uint32_t>(Of(object)->index), Of(object)->fep->track));
}

// Taken from the two bar lines at each read, so it follows any change of the track; no length is
// stored in the object.
PyObject* GetDuration(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    const int32_t t = Of(object)->fep->track;
    return PyFloat_FromDouble(DLBarLineTime(n, t) - DLBarStart(n, t));
}

// Collects the notes between the bar's start and end into a new set. Unlike the sets in MapBeats,
// this one is not removed here, because the returned NoteGroup refers to it by id.
PyObject* GetNotes(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    const auto n = static_cast<uint32_t>(Of(object)->index);
    const int32_t t = Of(object)->fep->track;
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(t), false, false, 0, false, false, false,
                                                  false, nullptr, 0, DLBarStart(n, t), DLBarLineTime(n, t));
    if (id == kNoteSetNoId) return Fail("Could not access the Bar's notes", ScriptSuffix::Recurrence);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", Of(object)->fep, id);
}

// Indices count from 0 and script numbers from 1; SetNumber makes the opposite shift.
PyObject* GetNumber(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    return PyLong_FromLong(static_cast<long>(Of(object)->index) + 1);
}

// Points the object at another bar without touching the track. Numbers out of range are clamped,
// not refused: with 8 bars, 0 gives bar 1 and 20 gives bar 8. As a setter it returns 0 on success
// and -1 with an exception set.
int SetNumber(PyObject* object, PyObject* value, void*) {
    if (!BarValidate(object)) return -1;
    // A null value is how the interpreter passes on a `del` of the attribute.
    if (value == nullptr) {
        SetScriptError(PyExc_AttributeError, "A Bar's number cannot be deleted", ScriptSuffix::None);
        return -1;
    }
    if (!PyLong_Check(value)) {
        SetScriptError(PyExc_TypeError, "A Bar's number must be set to an integer number", ScriptSuffix::None);
        return -1;
    }
    int overflow = 0;
    long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 is also a legitimate result, so the pending exception decides. A plain -1 goes on and is
    // clamped to 1.
    if (number == -1 && PyErr_Occurred() != nullptr) return -1;
    // An integer too big for long long comes back as -1 with overflow set and no exception. It is
    // replaced by a value on the proper side, so 10**30 ends at the last bar and its negative at
    // the first.
    if (overflow != 0) number = overflow > 0 ? INT32_MAX : 1;
    BarObject* self = Of(object);
    const long long count = DLTracks[self->fep->track].barCount;
    const auto k = static_cast<int32_t>(std::min(std::max(1LL, number), count));
    return Refile(object, self->fep, self->index, nullptr, k - 1) ? 0 : -1;
}

// The marker kScriptNotGiven in the record means there is no progress to tell; that raises
// RuntimeError, so the marker itself does not reach the script as a number.
PyObject* GetProgress(PyObject* object, void*) {
    if (!BarValidate(object)) return nullptr;
    if (Of(object)->progress == kScriptNotGiven) {
        return Fail("Progress of Bar through a loop not available", ScriptSuffix::None);
    }
    return PyFloat_FromDouble(Of(object)->progress);
}

constexpr const char* kMoveDoc =
    ":param bar:\n:type: int or None\n:param fep:\n:type: quendal.Fep or None\n:rtype: quendal.Bar";

// A keyword method has three parameters, but the table's field type has two. The detour through a
// plain function pointer makes the conversion explicit; the interpreter picks the real signature
// from the flags, so such an entry must carry METH_KEYWORDS.
template <typename Function>
PyCFunction Keywords(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

// Must run before bars are added, or the new ones would count as part of the baseline. A negative
// mark means "not recorded", so the first call wins: a Fep grown from 8 to 12 and then to 20 bars
// keeps 8.
void ScriptRecordBarBaseline(const FepObject* fep) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fep->fepId, &entry, &cut);
    if (entry < 0) return;
    const auto count = static_cast<int32_t>(DLTracks[fep->track].barCount);
    // No cut index means the Fep itself was found, and the mark goes on its list entry; otherwise
    // it goes on the entry of that cut.
    if (cut < 0) {
        FepListEntry* record = FepListEntryAt(entry);
        if (record != nullptr && record->scriptMark < 0) record->scriptMark = count;
        return;
    }
    FepCutEntry* record = FepListCutAt(entry, cut);
    if (record != nullptr && record->recordedBarCount < 0) record->recordedBarCount = count;
}

bool ScriptMakeBarsExist(const FepObject* fep, uint32_t index, const char* failure) {
    // Bars that are already there need no edit, so neither the guard nor the baseline is touched.
    if (index < DLTracks[fep->track].barCount) return true;
    if (!Guard(fep, false)) return false;
    ScriptRecordBarBaseline(fep);
    // The limit is tested first, so index + 1 cannot overflow and the model is not asked for too
    // many bars. The call takes a count, not an index: to make index 11 exist it sets 12 bars.
    if (index >= static_cast<uint32_t>(kScriptMostBars) ||
        DLSetBarCount(static_cast<uint32_t>(fep->track), index + 1, 0.0f) == 0) {
        return SetScriptError(PyExc_RuntimeError, failure, ScriptSuffix::Recurrence);
    }
    return true;
}

// Flags and signature must agree: METH_NOARGS entries are called with a null second argument, and
// the others go through Keywords. The null entry ends the table for the interpreter.
PyMethodDef BarMethods[] = {
    {"delete", Delete, METH_NOARGS, ":rtype: None"},
    {"mix_in", Keywords(MixIn), METH_VARARGS | METH_KEYWORDS,
     ":param notes:\n:type: quendal.Note or quendal.NoteGroup\n:rtype: quendal.Note or quendal.NoteGroup"},
    {"play", Play, METH_NOARGS, ":rtype: quendal.Bar"},
    {"move_to", Keywords(MoveTo), METH_VARARGS | METH_KEYWORDS, kMoveDoc},
    {"copy_to", Keywords(CopyTo), METH_VARARGS | METH_KEYWORDS, kMoveDoc},
    {"stretch", Keywords(Stretch), METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:param duration:\n"
     ":type: float or None\n:rtype: quendal.Bar"},
    {"map_beats", Keywords(MapBeats), METH_VARARGS | METH_KEYWORDS, ":param list to:\n:rtype: quendal.Bar"},
    {"reverse", Reverse, METH_NOARGS, ":rtype: quendal.Bar"},
    {"beat_markers", Keywords(BeatMarkers), METH_VARARGS | METH_KEYWORDS,
     ":param at_zoom:\n:type: float or None\n:rtype: list"},
    {nullptr, nullptr, 0, nullptr},
};

// A null setter makes an attribute read-only, so assigning to it raises AttributeError; number is
// the one that can be set.
PyGetSetDef BarAttributes[] = {
    {"start", GetStart, nullptr, ":rtype: float", nullptr},
    {"end", GetEnd, nullptr, ":rtype: float", nullptr},
    {"duration", GetDuration, nullptr, ":rtype: float", nullptr},
    {"notes", GetNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"number", GetNumber, SetNumber, ":rtype: int", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
