// The argument parsers the methods of the script types share: a bar or a time with an optional Fep, a
// time range, notes, a note with a time, an amount, the options of the slice-range sound operations, a
// child by 1-based number, and a message with a number. Each checks kinds, combinations and limits,
// applies defaults and clamps and hands plain values back (0-based indexes, seconds, frames, validated
// objects, borrowed from the arguments); true, or false with a Python error and the model untouched.
// Relies on the validators and the track table. Main thread, interpreter lock held.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// The options of slice-range mixing.
struct SliceEffectArgs {
    PyObject* sliceRange;  // quendal.SliceRange, or null
    double fadeIn;         // seconds, default 0.0
    double fadeOut;        // seconds, default 0.0
    double thisVolume;     // default 0.0
    double volume;         // default 0.0
    double transposeBy;    // default 0.0
    uint32_t mix;          // default 31
    PyObject* effect;      // a callable, or null
    PyObject* removeTo;    // quendal.SliceRange, or null
};

// The options of timbre removal.
struct SliceFadeArgs {
    PyObject* sliceRange;  // quendal.SliceRange, always given
    double fadeIn;         // default 0.0
    double fadeOut;        // default 0.0
    double volume;         // default 0.0
    bool removeOther;      // default false
    PyObject* removeTo;    // quendal.SliceRange, or null
};

// The calling object's own Fep (its owner Fep, through its note for slices, slice ranges and
// harmonics) and own note (of a Slice, SliceRange or Harmonic); borrowed, null when it has none.
FepObject* ScriptOwnFep(PyObject* caller);
NoteObject* ScriptOwnNote(PyObject* caller);

// The track of fep, else of the caller's own Fep; kScriptNoneIndex with RuntimeError "Fep not found"
// (report suffix) when there is none or its track is not a track.
int32_t ScriptFepTrack(PyObject* caller, FepObject* fep);

// Up to two positional values (an int bar, a Fep, either order) or the keywords bar and fep. *bar: the
// 0-based bar, or the bar count of the track when no bar was given; *fep: the given Fep or null.
bool ParseBarArgument(PyObject* caller, PyObject* arguments, PyObject* keywords, int32_t* bar, FepObject** fep);
// Up to two positional values (a number, a Fep) or the keywords time and fep. *time in seconds: a
// negative one becomes the first bar's start; not given it is the last bar line's time with
// defaultToEnd (the first bar's start without bars), else kScriptNotGiven.
bool ParseTimeArgument(PyObject* caller, PyObject* arguments, PyObject* keywords, bool defaultToEnd, double* time,
                       FepObject** fep);
// start, end, duration (positional or by keyword), each kScriptNotGiven when not given; negatives
// become 0; start and end swapped when start > end.
bool ParseTimeRangeArguments(PyObject* arguments, PyObject* keywords, double* start, double* end, double* duration);
// notes: a validated quendal.Note or quendal.NoteGroup.
bool ParseNotesArgument(PyObject* arguments, PyObject* keywords, PyObject** notes);
// Up to three positional values (a number, a Note, a callable) or the keywords note, time and effect;
// *note: the given note or the caller's own; *frame: the time as a frame count of the note, or the
// body's end frame without a time; *effect: null when none.
bool ParseNoteEffectTimeArguments(PyObject* caller, PyObject* arguments, PyObject* keywords, NoteObject** note,
                                  int32_t* frame, PyObject** effect);
// Up to two positional values (a number, a Note) or the keywords note and time; the caller must be a
// Slice or a Harmonic when no note is given.
bool ParseNoteTimeArguments(PyObject* caller, PyObject* arguments, PyObject* keywords, NoteObject** note,
                            int32_t* frame);
// One required float, by or to; exactly 2147483647.0 counts as not given.
bool ParseByArgument(PyObject* arguments, PyObject* keywords, double* by);
bool ParseToArgument(PyObject* arguments, PyObject* keywords, double* to);
bool ParseSliceEffectArguments(PyObject* arguments, PyObject* keywords, SliceEffectArgs* out);
bool ParseSliceFadeArguments(PyObject* arguments, PyObject* keywords, SliceFadeArgs* out);
// One required int under keyword, at least 1: the child type called with (owner, number - 1). New
// reference, or null with the error.
PyObject* ParseNumberArgument(PyObject* arguments, PyObject* keywords, const char* keyword, PyTypeObject* child,
                              PyObject* owner);
// One positional value (null: absent) sorted into the message found so far (UTF-8 text borrowed from
// the str, respectively the str) and the number found so far (kScriptNotGiven while none).
bool SortMessageProgress(PyObject* value, const char** message, double* progress);
bool SortMessageDuration(PyObject* value, PyObject** message, double* duration);
