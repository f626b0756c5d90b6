// The editing methods of quendal.NoteGroup (see note_group_edits.h). Each validates the group, opens
// the script edit guard on its Fep where it changes notes (one undo step per script call) and hands the
// work to a note-set operation of the document model, which cuts the notes at the group's time range
// first. Relies on document/notes/note_set_transpose.h, range_delete.h, range_copy.h, range_stretch.h,
// range_reverse.h, range_previews.h, note_group_tree.h, the editor's note join and the argument
// parsers. Main thread, inside a script call holding the interpreter lock; the guard takes the edit lock.
#include "script_api/note_group_edits.h"

#include <cmath>

#include "audio_io/playback/range_previews.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_transpose.h"
#include "document/selection/range_copy.h"
#include "document/selection/range_delete.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/range_reverse.h"
#include "document/selection/range_stretch.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_join.h"
#include "script_api/fep_object_registries.h"
#include "script_api/note_group_type.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/script_track_edit.h"
#include "sounds/quiet_layers.h"

namespace {

// The latest time a group may reach, in seconds.
constexpr double kLatestTime = 360000.0;

// Unchecked cast: the object must already be known to be a NoteGroup, so call it only after
// ScriptNoteGroupValidate or an explicit type check.
NoteGroupObject* Of(PyObject* object) { return reinterpret_cast<NoteGroupObject*>(object); }
// The wrapper holds a set id and not a pointer, so each use looks the set up afresh. The result is
// null when no set has that id any more; don't keep the pointer across a call that can alter the
// chain of sets.
NoteSet* SetOf(PyObject* object) { return NoteSetFind(Of(object)->setId); }

// Raises a RuntimeError and returns null, the pair Python expects from a failing method, so that
// callers can end with a single return statement.
PyObject* Fail(const char* text, ScriptSuffix suffix) {
    SetScriptError(PyExc_RuntimeError, text, suffix);
    return nullptr;
}

PyObject* TooLong() {
    PyErr_Format(PyExc_RuntimeError, "The Fep duration cannot be longer than %d seconds",
                 static_cast<int>(kLatestTime));
    return nullptr;
}

// Returns the group itself as a new reference, because the caller of a Python method owns its
// result. This is what lets a script chain calls on the group.
PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// The whole-track edit guard of fep: commit is the guard's flag, added the notes the edit adds.
bool Guard(const FepObject* fep, bool commit, uint32_t added) {
    // Callers return null at once when this yields false, so the guard must have set a Python
    // exception by then. Parse and check arguments before calling it, so that a bad argument opens
    // no edit.
    return ScriptBeginTrackEdit(fep->fepId, -1, commit, false, static_cast<int32_t>(added), true);
}

// copy_to (copy) and move_to.
PyObject* CopyOrMove(PyObject* object, PyObject* arguments, PyObject* keywords, bool copy) {
    // The set's times and count are read before any guard is opened, and the set pointer is not
    // used after that. Copying returns a new NoteGroup for the copied notes; moving keeps this
    // object and points it at the resulting set.
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    double time = kScriptNotGiven;
    FepObject* target = nullptr;
    if (!ParseTimeArgument(object, arguments, keywords, false, &time, &target)) return nullptr;
    FepObject* own = Of(object)->fep;
    const NoteSet* set = SetOf(object);
    // Without a time the notes keep their position, which is mainly useful together with a target
    // Fep.
    if (time == kScriptNotGiven) time = set->start;
    // The limit applies to the end of the moved range, not to its start. A group from 10 to 25
    // seconds sent to 359990 would end at 360005 and is refused.
    if (time + (static_cast<double>(set->end) - set->start) > kLatestTime) return TooLong();
    // Compares tracks and not objects: a target that stands for the group's own track counts as an
    // edit within that track.
    const bool elsewhere = target != nullptr && target->track != own->track;
    const uint32_t count = set->count;
    // A copy changes only the receiving Fep, so one guard is enough, with the commit flag set only
    // when the copy stays on the group's own track. A move takes notes out of one track and puts
    // them into another, so both are guarded, the group's own first.
    if (copy) {
        if (!Guard(target != nullptr ? target : own, !elsewhere, count)) return nullptr;
    } else {
        if (!Guard(own, true, count)) return nullptr;
        if (elsewhere && !Guard(target, false, count)) return nullptr;
    }
    // Here -1 stands for the group's own track.
    const int32_t destination = elsewhere ? target->track : -1;
    const uint32_t result =
        NoteSetCopyTo(Of(object)->setId, destination, false, copy, true, static_cast<float>(time));
    if (result == kNoteSetNoId) {
        return Fail(copy ? "NoteGroup could not be copied" : "NoteGroup could not be moved", ScriptSuffix::Recurrence);
    }
    if (copy) {
        PyObject* owner = reinterpret_cast<PyObject*>(target != nullptr ? target : own);
        // The "I" format matches the unsigned 32-bit set id, and the new group belongs to the Fep
        // that received the notes.
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", owner, result);
    }
    // The operation hands back a set id that can differ from the old one, so the wrapper must
    // adopt it or it would go on naming the former set.
    Of(object)->setId = result;
    // This test is on object identity, unlike the track test above: even when both Fep objects
    // share a track, the group changes over to the one the script passed.
    if (target != nullptr && target != own) {
        // The group follows its notes into the target Fep's registry of note groups.
        ScriptFepUnregisterNoteGroup(own, object);
        // The group owns a reference to its Fep. The new one is taken before the old one is
        // dropped, and own is released only after the group has left its registry, since this may
        // be its last reference.
        Py_INCREF(target);
        Of(object)->fep = target;
        Py_DECREF(own);
        if (!ScriptFepRegisterNoteGroup(target, object)) return nullptr;
    }
    return Self(object);
}

}  // namespace

// Shifts the notes relative to their present pitch, whereas NoteGroupAssignPitch gives them all
// one absolute pitch. A zero result from the transpose is the failure case.
PyObject* NoteGroupAdjustPitch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    double by = 0.0;
    if (!ParseByArgument(arguments, keywords, &by)) return nullptr;
    if (!Guard(Of(object)->fep, true, 0)) return nullptr;
    if (NoteSetTranspose(Of(object)->setId, static_cast<float>(by)) == 0) {
        return Fail("Could not adjust pitch as track or NoteGroup cannot be found", ScriptSuffix::None);
    }
    return Self(object);
}

PyObject* NoteGroupReduceLayers(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    double to = 0.0;
    if (!ParseToArgument(arguments, keywords, &to)) return nullptr;
    if (!Guard(Of(object)->fep, true, 0)) return nullptr;
    // The set is looked up after the guard is open, and the null case is reported as an error
    // instead of being passed on.
    NoteSet* set = SetOf(object);
    if (set == nullptr) {
        return Fail("Could not reduce layers as track or NoteGroup cannot be found", ScriptSuffix::None);
    }
    DLRemoveQuietLayers(set, static_cast<float>(to));
    return Self(object);
}

PyObject* NoteGroupDelete(PyObject* object, PyObject*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    if (!Guard(Of(object)->fep, false, 0)) return nullptr;
    if (NoteSetDelete(Of(object)->setId, false, 0) == 0) {
        return Fail("Could not delete as track or NoteGroup cannot be found", ScriptSuffix::None);
    }
    // Reached only after a successful deletion. The method then returns None rather than the
    // group, so a script cannot chain a further call on it.
    ScriptNoteGroupResetIterators(object);
    Py_RETURN_NONE;
}

PyObject* NoteGroupCopyTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(object, arguments, keywords, true);
}

PyObject* NoteGroupMoveTo(PyObject* object, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(object, arguments, keywords, false);
}

PyObject* NoteGroupPlay(PyObject* object, PyObject*) {
    // No guard is opened, as playing changes no notes.
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    NoteSetPlay(Of(object)->setId);
    return Self(object);
}

// Start, end and duration are each optional and are applied in that order under one guard, so the
// end and duration steps work on a set whose start may already have been stretched. The id is used
// for the operations, not the set pointer read earlier.
PyObject* NoteGroupStretch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    double duration = kScriptNotGiven;
    if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return nullptr;
    const NoteSet* set = SetOf(object);
    if (end != kScriptNotGiven && end > kLatestTime) return TooLong();
    if (duration != kScriptNotGiven) {
        // The duration counts from the new start if one is given, otherwise from the present one.
        // With start 359000 and duration 1500 the end would be 360500, which is refused before
        // anything changes.
        const double from = start != kScriptNotGiven ? start : set->start;
        if (from + duration > kLatestTime) return TooLong();
    }
    if (!Guard(Of(object)->fep, true, set->count)) return nullptr;
    const uint32_t id = Of(object)->setId;
    if (start != kScriptNotGiven && NoteSetStretchStart(id, false, true, static_cast<float>(start)) == 0) {
        return Fail("NoteGroup start could not be stretched", ScriptSuffix::Recurrence);
    }
    if (end != kScriptNotGiven && NoteSetStretch(id, false, true, false, true, static_cast<float>(end)) == 0) {
        return Fail("NoteGroup end could not be stretched", ScriptSuffix::Recurrence);
    }
    if (duration != kScriptNotGiven && NoteSetStretchDuration(id, false, static_cast<float>(duration)) == 0) {
        return Fail("NoteGroup duration could not be stretched", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

PyObject* NoteGroupReverse(PyObject* object, PyObject*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    if (!Guard(Of(object)->fep, true, 0)) return nullptr;
    if (NoteSetReverse(Of(object)->setId, false) == 0) {
        return Fail("NoteGroup could not be reversed", ScriptSuffix::Recurrence);
    }
    return Self(object);
}

// Builds a new group from the notes a script function accepts (add) or rejects (omit), by running
// Python's own filter or itertools.filterfalse over this group. Only a new note set is made and
// the notes themselves are left alone, hence no guard. Both tools are lazy: the script function
// runs during the loop below, not when the chooser is called.
PyObject* NoteGroupFilter(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    static const char* names[] = {"add", "omit", nullptr};
    PyObject* add = nullptr;
    PyObject* omit = nullptr;
    // add may be positional, while omit is keyword-only because of the "$". Both must be plain
    // Python functions: a def or a lambda passes, but a builtin, a bound method or a callable
    // object raises a TypeError.
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|O!$O!", const_cast<char**>(names), &PyFunction_Type,
                                     &add, &PyFunction_Type, &omit)) {
        return nullptr;
    }
    if (add == nullptr && omit == nullptr) {
        SetScriptError(PyExc_TypeError, "Either 'add' or 'omit' must be specified", ScriptSuffix::None);
        return nullptr;
    }
    if (add != nullptr && omit != nullptr) {
        SetScriptError(PyExc_TypeError, "Only one of 'add' or 'omit' may be specified", ScriptSuffix::None);
        return nullptr;
    }
    PyObject* chooser = nullptr;
    if (add != nullptr) {
        chooser = PyDict_GetItemString(PyEval_GetBuiltins(), "filter");
        if (chooser == nullptr) return Fail("NoteGroup could not be filtered (1)", ScriptSuffix::Report);
        // The dictionary lookup returns a borrowed reference, while the attribute lookup in the
        // other branch returns an owned one. Taking a reference here lets the single release below
        // serve both.
        Py_INCREF(chooser);
    } else {
        PyObject* tools = PyImport_ImportModule("itertools");
        if (tools == nullptr) {
            // The original Python error is dropped so that the script sees this method's own text;
            // the number in it tells the setup steps apart.
            PyErr_Clear();
            return Fail("NoteGroup could not be filtered (2)", ScriptSuffix::Report);
        }
        chooser = PyObject_GetAttrString(tools, "filterfalse");
        Py_DECREF(tools);
        if (chooser == nullptr) {
            PyErr_Clear();
            return Fail("NoteGroup could not be filtered (3)", ScriptSuffix::Report);
        }
    }
    PyObject* chosen = PyObject_CallFunctionObjArgs(chooser, add != nullptr ? add : omit, object, nullptr);
    Py_DECREF(chooser);
    if (chosen == nullptr) {
        PyErr_Clear();
        return Fail("NoteGroup could not be filtered (2)", ScriptSuffix::Report);
    }
    PyObject* iterator = PyObject_GetIter(chosen);
    Py_DECREF(chosen);
    if (iterator == nullptr) {
        PyErr_Clear();
        return Fail("NoteGroup could not be filtered (3)", ScriptSuffix::Report);
    }
    const NoteSet* source = SetOf(object);
    // Room for every source note is enough as long as the function adds none. The new set also
    // takes the source's time range, whichever notes are kept.
    NoteSet* made = NoteSetAppendNew(static_cast<int16_t>(Of(object)->fep->track), source->count, false);
    if (made == nullptr) {
        Py_DECREF(iterator);
        return Fail("NoteGroup could not be filtered (4)", ScriptSuffix::Report);
    }
    made->start = source->start;
    made->end = source->end;
    const uint32_t madeId = made->id;
    // Null means either the end of the items or an exception, so the error state is tested after
    // the loop. An exception raised by the script function reaches the script unchanged.
    while (PyObject* item = PyIter_Next(iterator)) {
        if (PyObject_TypeCheck(item, &NoteType)) {
            // The filter function may have changed the chain: the set is looked up again.
            made = NoteSetFind(madeId);
            // A function that adds notes to the group while it runs can yield more notes than the set
            // was made for: the set grows, and nothing is written past its capacity.
            if (made != nullptr && (made->count < made->capacity ||
                                    NoteSetGrow(made, made->capacity + kNoteSetGrowth) == 1)) {
                // Only the note's index is stored, so the item can be released straight
                // afterwards.
                made->indexes[made->count++] = static_cast<uint32_t>(reinterpret_cast<NoteObject*>(item)->index);
            }
        }
        Py_DECREF(item);
    }
    Py_DECREF(iterator);
    if (PyErr_Occurred() != nullptr) return nullptr;
    // The script function may have caused the new set to disappear, so it must still exist before
    // a group is built on its id.
    if (NoteSetFind(madeId) == nullptr) return Fail("NoteGroup could not be filtered (4)", ScriptSuffix::Report);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteGroupType), "OI", Of(object)->fep, madeId);
}

PyObject* NoteGroupGroup(PyObject* object, PyObject*, PyObject*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    if (!Guard(Of(object)->fep, false, 0)) return nullptr;
    NoteSet* set = SetOf(object);
    // Fewer than two notes make no group; the call then changes nothing and still returns the
    // NoteGroup without an error.
    if (set != nullptr && set->count >= 2) NoteGroupCreate(set, 0, 0, nullptr);
    return Self(object);
}

PyObject* NoteGroupUngroupMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    static const char* names[] = {"flatten", nullptr};
    int flatten = 0;
    // The "p" format takes any Python value and stores its truth as 0 or 1, so flatten need not be
    // a bool.
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|p", const_cast<char**>(names), &flatten)) return nullptr;
    if (!Guard(Of(object)->fep, false, 0)) return nullptr;
    NoteSet* set = SetOf(object);
    if (set != nullptr) NoteGroupUngroup(set, flatten != 0 ? 1u : 0u);
    return Self(object);
}

// Empties the set only: the notes stay in the document, so there is no edit to guard. Both ends of
// the range become -1 so that no old times remain on an empty set, and the refresh flag is raised
// here directly.
PyObject* NoteGroupClear(PyObject* object, PyObject*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    NoteSet* set = SetOf(object);
    set->count = 0;
    set->start = -1.0f;
    set->end = -1.0f;
    ScriptRefreshPending = 1;
    return Self(object);
}

PyObject* NoteGroupJoinNotes(PyObject* object, PyObject*) {
    if (!ScriptNoteGroupValidate(object, nullptr)) return nullptr;
    if (!Guard(Of(object)->fep, true, 0)) return nullptr;
    const int32_t result = JoinSelectedNotes(SetOf(object), 0, true);
    // Zero or above is the index of the joined note, with 0 a valid index, and the script gets
    // that Note instead of the group. Negative values are reasons for failure, and those without a
    // case of their own get the general text.
    if (result >= 0) {
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", Of(object)->fep, result);
    }
    switch (result) {
    case -2:
        return Fail("NoteGroup could not be joined as track is not editable", ScriptSuffix::None);
    case -3:
        return Fail("NoteGroup could not be joined as joined note could not be created", ScriptSuffix::Recurrence);
    case -4:
        return Fail("NoteGroup could not be joined as joined note could not be set up", ScriptSuffix::Recurrence);
    case -103:
        return Fail("NoteGroup could not be joined, they either need to be all unstretched, or all stretched by the "
                    "same amount",
                    ScriptSuffix::Recurrence);
    case -104:
        return Fail("NoteGroup could not be joined, they either need to be all percussion or all harmonic",
                    ScriptSuffix::Recurrence);
    case -105:
        return Fail("NoteGroup could not be joined, to join percussion notes, they all need to be of the same "
                    "frequency range",
                    ScriptSuffix::Recurrence);
    default:
        return Fail("NoteGroup could not be joined", ScriptSuffix::Recurrence);
    }
}

PyObject* NoteGroupAssignPitch(PyObject* object, PyObject* arguments, PyObject* keywords) {
    double to = 0.0;
    if (!ParseToArgument(arguments, keywords, &to)) return nullptr;
    // The type test must come before SetOf, which casts without checking. These tests precede the
    // general validation so that a lost group gets this method's own message.
    if (object == nullptr || !PyObject_TypeCheck(object, &NoteGroupType) || SetOf(object) == nullptr) {
        return Fail("Could not assign pitch as NoteGroup cannot be found", ScriptSuffix::None);
    }
    const DLTrack* record = ScriptFepTrackRecord(Of(object)->fep);
    if (!ScriptNoteGroupValidate(object, nullptr) || record == nullptr) {
        // The validator may have raised its own exception; it is cleared so that only the text
        // below is reported.
        PyErr_Clear();
        return Fail("Could not assign pitch as track cannot be found", ScriptSuffix::None);
    }
    // The notes change under the edit guard, each logged first, so that the old pitches come back with
    // one undo step and the render threads never read a half-written note.
    if (!Guard(Of(object)->fep, false, 0)) return nullptr;
    const int32_t track = Of(object)->fep->track;
    // Fetched again now that the guard is open, rather than reusing the result of the check above.
    const NoteSet* set = SetOf(object);
    // MidiNoteToFreq(0) is the frequency of note 0; each semitone above it multiplies by 2^(1/12).
    const float frequency = MidiNoteToFreq(0, 440.0f) * static_cast<float>(std::exp2(to / 12.0));
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        DLNoteList& list = DLTracks[track].noteLists[0];
        // A set can hold an index past the end of the track's note list; such entries are skipped,
        // neither logged nor written.
        if (index >= list.count) continue;
        RangeEditLogNote(track, index);
        list.notes[index].part.pitch = static_cast<float>(to);
        // Pitch and frequency describe the same tone in two forms and must be written together, or
        // they would disagree.
        list.notes[index].part.frequency = frequency;
    }
    return Self(object);
}
