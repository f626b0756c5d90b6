// The shared argument parsers of the script types (see script_argument_parsers.h). Relies on the
// validators, the track table's bar lines and document/notes/body_measurements.h for times as frame counts.
// Main thread, interpreter lock held.
#include "script_api/script_argument_parsers.h"

#include <string>
#include <utility>

#include "document/notes/body_measurements.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "script_api/note_body_values.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"

namespace {

// Turns the Python arguments of script methods into native values. Most parsers let the
// interpreter check the keywords, then sort the untyped positional values by their kind, so a
// script may give them in either order, and refuse a kind given twice. Numbers start as
// kScriptNotGiven, which is how a later step knows to put in a default or report a missing value.
// The bool Parse functions write their results only after the checks have passed, and the objects
// they hand out are borrowed from the arguments or the caller.
bool TypeFail(const char* text) { return SetScriptError(PyExc_TypeError, text, ScriptSuffix::None); }

// The first bar's start, or the last bar line's time, of a valid track.
double FirstBarStart(int32_t track) { return DLTracks[track].startTime; }
double LastBarLine(int32_t track) {
    const DLTrack& record = DLTracks[track];
    // With no bars, barCount - 1 would not be a valid index, so the track's start stands in. With
    // 4 bars the line read is barLineTimes[3].
    if (record.barCount == 0 || record.tables == nullptr) return record.startTime;
    return record.tables->barLineTimes[record.barCount - 1];
}

// The frame of a time on the note, or the body's end frame when not given.
int32_t FrameOf(NoteObject* note, double time) {
    // The body and the note's Fep are used without a null test, so a caller must run NoteValidate
    // first, as both parsers below do.
    const DLNoteData* body = ScriptNoteBody(note);
    if (time == kScriptNotGiven) return body->endFrame;
    return static_cast<int32_t>(TimeToFrameCount(ScriptNoteRecord(note), note->fep->track, static_cast<float>(time)));
}

// Sorts one positional value of the bar and time families.
bool SortBarOrTime(PyObject* value, bool barFamily, double* number, PyObject** fep) {
    if (value == nullptr) return true;
    // The bar family takes integers only: a positional 2.0 is no bar, falls through to the Fep
    // test and ends in the TypeError at the bottom. The time family takes what IsScriptNumber
    // accepts.
    const bool counts = barFamily ? PyLong_Check(value) : IsScriptNumber(value);
    if (counts) {
        // The number may already come from the keyword or the other positional value, so (2,
        // bar=3) is refused here.
        if (*number != kScriptNotGiven) {
            return TypeFail(barFamily ? "Only one 'bar' can be supplied" : "Only one 'time' can be supplied");
        }
        *number = PyFloat_AsDouble(value);
        // -1.0 is both a possible value and the conversion's failure mark, so only the pending
        // error tells them apart. An integer too large for a double fails this way.
        if (PyErr_Occurred() != nullptr) return false;
        return true;
    }
    if (PyObject_TypeCheck(value, &FepType)) {
        if (*fep != nullptr) return TypeFail("Only one 'fep' can be supplied");
        *fep = value;
        return true;
    }
    return TypeFail("Argument must be a Fep or a number");
}

bool ParseOneFloat(PyObject* arguments, PyObject* keywords, const char* keyword, const char* missing, double* out) {
    // Built on each call, unlike the static lists in most other parsers, because the keyword
    // differs from caller to caller. The value may come by position or by keyword, and the "d"
    // format also converts an integer.
    const char* names[] = {keyword, nullptr};
    double value = kScriptNotGiven;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d", const_cast<char**>(names), &value)) return false;
    if (value == kScriptNotGiven) return TypeFail(missing);
    *out = value;
    return true;
}

}  // namespace

// Gives the Fep a script object belongs to, borrowed and not validated, or null. Types with a Fep
// field are read directly and the rest go through their note, so a Harmonic is followed to its
// slice range, that range's note and then the Fep.
FepObject* ScriptOwnFep(PyObject* caller) {
    if (caller == nullptr) return nullptr;
    if (PyObject_TypeCheck(caller, &FepType)) return reinterpret_cast<FepObject*>(caller);
    if (PyObject_TypeCheck(caller, &NoteType)) return reinterpret_cast<NoteObject*>(caller)->fep;
    if (PyObject_TypeCheck(caller, &BarType)) return reinterpret_cast<BarObject*>(caller)->fep;
    if (PyObject_TypeCheck(caller, &NoteGroupType)) return reinterpret_cast<NoteGroupObject*>(caller)->fep;
    if (PyObject_TypeCheck(caller, &TimeRangeType)) return reinterpret_cast<TimeRangeObject*>(caller)->fep;
    if (PyObject_TypeCheck(caller, &BarRangeType)) return reinterpret_cast<BarRangeObject*>(caller)->fep;
    NoteObject* note = ScriptOwnNote(caller);
    return note == nullptr ? nullptr : note->fep;
}

NoteObject* ScriptOwnNote(PyObject* caller) {
    if (caller == nullptr) return nullptr;
    if (PyObject_TypeCheck(caller, &SliceType)) return reinterpret_cast<SliceObject*>(caller)->note;
    if (PyObject_TypeCheck(caller, &SliceRangeType)) return reinterpret_cast<SliceRangeObject*>(caller)->note;
    if (PyObject_TypeCheck(caller, &HarmonicType)) {
        // A Harmonic may have no slice range, in which case there is no note to report.
        const SliceRangeObject* range = reinterpret_cast<HarmonicObject*>(caller)->sliceRange;
        return range == nullptr ? nullptr : range->note;
    }
    return nullptr;
}

int32_t ScriptFepTrack(PyObject* caller, FepObject* fep) {
    // A Fep named in the call wins over the one the caller belongs to.
    FepObject* chosen = fep != nullptr ? fep : ScriptOwnFep(caller);
    // The negative test precedes the unsigned comparison with the track count. With 8 tracks, 7
    // passes and 8 fails. Callers index DLTracks with the result without testing its range again,
    // so they must first check for kScriptNoneIndex, which comes with the error set.
    if (chosen == nullptr || chosen->track == kScriptNoneIndex || chosen->track < 0 ||
        static_cast<uint32_t>(chosen->track) >= DLNumTracks) {
        SetScriptError(PyExc_RuntimeError, "Fep not found", ScriptSuffix::Report);
        return kScriptNoneIndex;
    }
    return chosen->track;
}

bool ParseBarArgument(PyObject* caller, PyObject* arguments, PyObject* keywords, int32_t* bar, FepObject** fep) {
    // Empty names make the first two parameters positional only, and the "$" in the format makes
    // bar and fep keyword only. Names and format units must stay in step.
    static const char* names[] = {"", "", "bar", "fep", nullptr};
    PyObject* first = nullptr;
    PyObject* second = nullptr;
    PyObject* keywordBar = nullptr;
    PyObject* givenFep = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OO$O!O!", const_cast<char**>(names), &first, &second,
                                     &PyLong_Type, &keywordBar, &FepType, &givenFep)) {
        return false;
    }
    double number = kScriptNotGiven;
    if (keywordBar != nullptr) {
        number = PyFloat_AsDouble(keywordBar);
        if (PyErr_Occurred() != nullptr) return false;
    }
    // The keyword values are already in number and givenFep, so one call catches a clash between
    // keyword and position as well as between two positions.
    if (!SortBarOrTime(first, true, &number, &givenFep) || !SortBarOrTime(second, true, &number, &givenFep)) {
        return false;
    }
    auto* chosen = reinterpret_cast<FepObject*>(givenFep);
    if (chosen != nullptr && !ScriptValidateFep(givenFep, true, nullptr)) return false;
    // Scripts count bars from 1 and the result counts from 0, so bar 1 becomes 0 and bar 5 becomes
    // 4.
    if (number != kScriptNotGiven) {
        if (number < 1) {
            PyErr_SetString(PyExc_ValueError, "'bar' must be at least 1");
            return false;
        }
        *bar = static_cast<int32_t>(number - 1);
        *fep = chosen;
        return true;
    }
    // Without a bar the result is the bar count, one past the last index: a track with 8 bars, 0
    // to 7, gives 8. The count may come from the caller's own Fep, yet the Fep handed out stays
    // null unless the script named one.
    const int32_t track = ScriptFepTrack(caller, chosen);
    if (track == kScriptNoneIndex) return false;
    *bar = static_cast<int32_t>(DLTracks[track].barCount);
    *fep = chosen;
    return true;
}

bool ParseTimeArgument(PyObject* caller, PyObject* arguments, PyObject* keywords, bool defaultToEnd, double* time,
                       FepObject** fep) {
    static const char* names[] = {"", "", "time", "fep", nullptr};
    PyObject* first = nullptr;
    PyObject* second = nullptr;
    double number = kScriptNotGiven;
    PyObject* givenFep = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OO$dO!", const_cast<char**>(names), &first, &second,
                                     &number, &FepType, &givenFep)) {
        return false;
    }
    if (!SortBarOrTime(first, false, &number, &givenFep) || !SortBarOrTime(second, false, &number, &givenFep)) {
        return false;
    }
    auto* chosen = reinterpret_cast<FepObject*>(givenFep);
    if (chosen != nullptr && !ScriptValidateFep(givenFep, true, nullptr)) return false;
    // A negative time moves to the first bar's start, and a missing one becomes the last bar line
    // if defaultToEnd is set. Otherwise a missing time leaves as kScriptNotGiven and the caller
    // must deal with it. The track is looked up only for these replacements, so a call with time
    // 3.5 succeeds even where no Fep can be found.
    if ((number != kScriptNotGiven && number < 0) || (number == kScriptNotGiven && defaultToEnd)) {
        const int32_t track = ScriptFepTrack(caller, chosen);
        if (track == kScriptNoneIndex) return false;
        number = number == kScriptNotGiven ? LastBarLine(track) : FirstBarStart(track);
    }
    *time = number;
    *fep = chosen;
    return true;
}

bool ParseTimeRangeArguments(PyObject* arguments, PyObject* keywords, double* start, double* end, double* duration) {
    static const char* names[] = {"start", "end", "duration", nullptr};
    double values[3] = {kScriptNotGiven, kScriptNotGiven, kScriptNotGiven};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|ddd", const_cast<char**>(names), &values[0], &values[1],
                                     &values[2])) {
        return false;
    }
    // One value is enough, and a start may go with either an end or a duration. Values not given
    // go out as kScriptNotGiven, and working out the missing side is left to the caller.
    if (values[0] == kScriptNotGiven && values[1] == kScriptNotGiven && values[2] == kScriptNotGiven) {
        return TypeFail("Either 'start', 'end' or 'duration' must be supplied");
    }
    if (values[1] != kScriptNotGiven && values[2] != kScriptNotGiven) {
        return TypeFail("Only one of 'end' or 'duration' may be supplied");
    }
    // Negative values are raised to 0, but the not-given mark is passed over so that it survives
    // for the caller.
    for (double& value : values) {
        if (value != kScriptNotGiven && value < 0) value = 0;
    }
    // Swapping after the clamp keeps the order right for clamped values too: start 5 and end -1
    // become 5 and 0, then 0 and 5.
    if (values[0] != kScriptNotGiven && values[1] != kScriptNotGiven && values[0] > values[1]) {
        std::swap(values[0], values[1]);
    }
    *start = values[0];
    *end = values[1];
    *duration = values[2];
    return true;
}

bool ParseNotesArgument(PyObject* arguments, PyObject* keywords, PyObject** notes) {
    static const char* names[] = {"notes", nullptr};
    PyObject* value = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O", const_cast<char**>(names), &value)) return false;
    // Each kind has its own validator, and the result does not say which kind it is, so the caller
    // has to check the type again.
    if (PyObject_TypeCheck(value, &NoteGroupType)) {
        if (!ScriptNoteGroupValidate(value, nullptr)) return false;
    } else if (PyObject_TypeCheck(value, &NoteType)) {
        if (!NoteValidate(value, nullptr)) return false;
    } else {
        return TypeFail("'notes' must be a Note or a NoteGroup");
    }
    *notes = value;
    return true;
}

bool ParseNoteEffectTimeArguments(PyObject* caller, PyObject* arguments, PyObject* keywords, NoteObject** note,
                                  int32_t* frame, PyObject** effect) {
    static const char* names[] = {"", "", "", "note", "time", "effect", nullptr};
    PyObject* positional[3] = {nullptr, nullptr, nullptr};
    PyObject* givenNote = nullptr;
    double time = kScriptNotGiven;
    PyObject* givenEffect = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OOO$O!dO", const_cast<char**>(names), &positional[0],
                                     &positional[1], &positional[2], &NoteType, &givenNote, &time, &givenEffect)) {
        return false;
    }
    // Each value is claimed by the first kind that fits: number, Note, then callable. A positional
    // None fits none of them and raises, whereas effect=None is accepted and goes out as null.
    for (PyObject* value : positional) {
        if (value == nullptr) continue;
        if (IsScriptNumber(value)) {
            if (time != kScriptNotGiven) return TypeFail("Only one 'time' can be supplied");
            time = PyFloat_AsDouble(value);
            if (PyErr_Occurred() != nullptr) return false;
        } else if (PyObject_TypeCheck(value, &NoteType)) {
            if (givenNote != nullptr) return TypeFail("Only one 'note' can be supplied");
            givenNote = value;
        } else if (PyCallable_Check(value)) {
            if (givenEffect != nullptr) return TypeFail("Only one 'effect' can be supplied");
            givenEffect = value;
        } else {
            return TypeFail("Argument must be a note, an effect function, or a time");
        }
    }
    // With no note given, the caller's own is used. ScriptOwnNote finds one for a Slice, a
    // SliceRange or a Harmonic, so a call from another kind of object has to name its note.
    NoteObject* chosen = givenNote != nullptr ? reinterpret_cast<NoteObject*>(givenNote) : ScriptOwnNote(caller);
    if (chosen == nullptr) return SetScriptError(PyExc_TypeError, "Could not parse arguments", ScriptSuffix::Report);
    // Validation must come before FrameOf, which reads the note's body. If no time was given, the
    // frame is the body's end frame.
    if (!NoteValidate(reinterpret_cast<PyObject*>(chosen), nullptr)) return false;
    *note = chosen;
    *frame = FrameOf(chosen, time);
    *effect = givenEffect == Py_None ? nullptr : givenEffect;
    return true;
}

bool ParseNoteTimeArguments(PyObject* caller, PyObject* arguments, PyObject* keywords, NoteObject** note,
                            int32_t* frame) {
    static const char* names[] = {"", "", "note", "time", nullptr};
    PyObject* positional[2] = {nullptr, nullptr};
    PyObject* givenNote = nullptr;
    double time = kScriptNotGiven;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OO$O!d", const_cast<char**>(names), &positional[0],
                                     &positional[1], &NoteType, &givenNote, &time)) {
        return false;
    }
    for (PyObject* value : positional) {
        if (value == nullptr) continue;
        if (IsScriptNumber(value)) {
            if (time != kScriptNotGiven) return TypeFail("Only one 'time' can be supplied");
            time = PyFloat_AsDouble(value);
            if (PyErr_Occurred() != nullptr) return false;
        } else if (PyObject_TypeCheck(value, &NoteType)) {
            if (givenNote != nullptr) return TypeFail("Only one 'note' can be supplied");
            givenNote = value;
        } else {
            return TypeFail("Argument must be a note or a time");
        }
    }
    NoteObject* chosen = reinterpret_cast<NoteObject*>(givenNote);
    if (chosen == nullptr) {
        // The fallback is narrower than in ParseNoteEffectTimeArguments: only a Slice or a
        // Harmonic supplies its own note, and a SliceRange caller must name one although
        // ScriptOwnNote could find it.
        const bool ownsNote = caller != nullptr &&
                              (PyObject_TypeCheck(caller, &SliceType) || PyObject_TypeCheck(caller, &HarmonicType));
        if (!ownsNote) return SetScriptError(PyExc_TypeError, "Could not parse arguments", ScriptSuffix::Report);
        chosen = ScriptOwnNote(caller);
    }
    if (!NoteValidate(reinterpret_cast<PyObject*>(chosen), nullptr)) return false;
    *note = chosen;
    *frame = FrameOf(chosen, time);
    return true;
}

// The number goes out as given, with no range test here or in ParseToArgument, so negative values
// reach the caller.
bool ParseByArgument(PyObject* arguments, PyObject* keywords, double* by) {
    return ParseOneFloat(arguments, keywords, "by", "'by' must be supplied", by);
}

bool ParseToArgument(PyObject* arguments, PyObject* keywords, double* to) {
    return ParseOneFloat(arguments, keywords, "to", "'to' must be supplied", to);
}

bool ParseSliceEffectArguments(PyObject* arguments, PyObject* keywords, SliceEffectArgs* out) {
    // Twelve names answer to twelve format units: three positional objects, the slice range, five
    // doubles, the integer mix and two plain objects. A new parameter has to be added to the
    // names, the format and the address list at the same position.
    static const char* names[] = {"",      "",          "",       "slice_range", "this_volume", "volume",
                                  "fade_in", "fade_out", "transpose_by", "mix", "effect", "remove_to", nullptr};
    PyObject* positional[3] = {nullptr, nullptr, nullptr};
    PyObject* sliceRange = nullptr;
    double thisVolume = kScriptNotGiven;
    double volume = kScriptNotGiven;
    double fadeIn = kScriptNotGiven;
    double fadeOut = kScriptNotGiven;
    double transposeBy = kScriptNotGiven;
    PyObject* mix = nullptr;
    PyObject* effect = nullptr;
    PyObject* removeTo = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|OOO$O!dddddO!OO", const_cast<char**>(names),
                                     &positional[0], &positional[1], &positional[2], &SliceRangeType, &sliceRange,
                                     &thisVolume, &volume, &fadeIn, &fadeOut, &transposeBy, &PyLong_Type, &mix,
                                     &effect, &removeTo)) {
        return false;
    }
    for (PyObject* value : positional) {
        if (value == nullptr) continue;
        if (PyObject_TypeCheck(value, &SliceRangeType)) {
            if (sliceRange != nullptr) return TypeFail("Only one 'slice_range' can be supplied");
            sliceRange = value;
        } else if (PyCallable_Check(value)) {
            // effect=None does not count as given, so a positional function can still take its
            // place.
            if (effect != nullptr && effect != Py_None) return TypeFail("Only one 'effect' can be supplied");
            effect = value;
        }
    }
    uint32_t mixValue = 31;
    if (mix != nullptr) {
        // Reading as unsigned makes a negative mix fail with OverflowError. The default of 31
        // holds only when the keyword is absent, since mix=None is already refused by the integer
        // type check in the format.
        const unsigned long read = PyLong_AsUnsignedLong(mix);
        if (PyErr_Occurred() != nullptr) return false;
        mixValue = static_cast<uint32_t>(read);
    }
    if (sliceRange == Py_None) sliceRange = nullptr;
    // None means not given and has to become null before the validation below. A successful parse
    // can therefore hand out a null slice range, effect or remove_to.
    if (removeTo == Py_None) removeTo = nullptr;
    if (effect == Py_None) effect = nullptr;
    if (sliceRange != nullptr && !SliceRangeValidate(sliceRange, nullptr)) return false;
    if (removeTo != nullptr && !SliceRangeValidate(removeTo, nullptr)) return false;
    // Numbers not given become 0.0, so the caller cannot tell an omitted volume from an explicit
    // 0. The record is filled by position and puts the fades before the volumes, unlike the
    // keyword order; swapping two of these doubles would still compile.
    auto orZero = [](double value) { return value == kScriptNotGiven ? 0.0 : value; };
    *out = SliceEffectArgs{sliceRange,         orZero(fadeIn), orZero(fadeOut), orZero(thisVolume), orZero(volume),
                           orZero(transposeBy), mixValue,      effect,          removeTo};
    return true;
}

bool ParseSliceFadeArguments(PyObject* arguments, PyObject* keywords, SliceFadeArgs* out) {
    static const char* names[] = {"slice_range", "volume", "fade_in", "fade_out", "remove_other", "remove_to", nullptr};
    PyObject* sliceRange = nullptr;
    double volume = kScriptNotGiven;
    double fadeIn = kScriptNotGiven;
    double fadeOut = kScriptNotGiven;
    int removeOther = 0;
    PyObject* removeTo = nullptr;
    // The slice range is required here, and the absence of "$" lets every argument be given by
    // position as well. The "p" unit takes any object's truth value and stores it through an int
    // pointer, so removeOther must not be declared bool.
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "O!|dddpO", const_cast<char**>(names), &SliceRangeType,
                                     &sliceRange, &volume, &fadeIn, &fadeOut, &removeOther, &removeTo)) {
        return false;
    }
    if (!SliceRangeValidate(sliceRange, nullptr)) return false;
    if (removeTo == Py_None) removeTo = nullptr;
    if (removeTo != nullptr && !SliceRangeValidate(removeTo, nullptr)) return false;
    // As in the effect parser, omitted numbers become 0.0 and the record's order, fades before
    // volume, differs from the keyword order.
    auto orZero = [](double value) { return value == kScriptNotGiven ? 0.0 : value; };
    *out = SliceFadeArgs{sliceRange, orZero(fadeIn), orZero(fadeOut), orZero(volume), removeOther != 0, removeTo};
    return true;
}

PyObject* ParseNumberArgument(PyObject* arguments, PyObject* keywords, const char* keyword, PyTypeObject* child,
                              PyObject* owner) {
    const char* names[] = {keyword, nullptr};
    int number = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "i", const_cast<char**>(names), &number)) return nullptr;
    // Numbers count from 1 in scripts. Only the lower bound is tested here, as the item count is
    // not known at this point.
    if (number < 1) {
        PyErr_Format(PyExc_ValueError, "'%s' must be at least 1", keyword);
        return nullptr;
    }
    // The child type is called with the owner and the index from 0, so number 3 builds the child
    // with index 2. The result is a new reference, or null with the error of that call.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(child), "Oi", owner, number - 1);
}

bool SortMessageProgress(PyObject* value, const char** message, double* progress) {
    // An optional positional value that was not passed is no error and leaves both outputs alone.
    if (value == nullptr) return true;
    if (IsScriptNumber(value)) {
        if (*progress != kScriptNotGiven) return TypeFail("Only one 'progress' can be supplied");
        *progress = PyFloat_AsDouble(value);
        return PyErr_Occurred() == nullptr;
    }
    if (PyUnicode_Check(value)) {
        if (*message != nullptr) return TypeFail("Only one 'message' can be supplied");
        *message = PyUnicode_AsUTF8(value);
        // The text is a buffer kept inside the string object, so it is valid only while the caller
        // keeps that object alive. Null means the string could not be encoded as UTF-8, for
        // instance because of a lone surrogate, and the error is set.
        return *message != nullptr;
    }
    return TypeFail("Argument must be a string or a number");
}

// Sorts like SortMessageProgress, but hands out the string object itself, borrowed, so no UTF-8
// conversion can fail here and a caller that keeps it must take its own reference.
bool SortMessageDuration(PyObject* value, PyObject** message, double* duration) {
    if (value == nullptr) return true;
    if (IsScriptNumber(value)) {
        if (*duration != kScriptNotGiven) return TypeFail("Only one 'duration' can be supplied");
        *duration = PyFloat_AsDouble(value);
        return PyErr_Occurred() == nullptr;
    }
    if (PyUnicode_Check(value)) {
        if (*message != nullptr) return TypeFail("Only one 'message' can be supplied");
        *message = value;
        return true;
    }
    return TypeFail("Argument must be a string or a number");
}
