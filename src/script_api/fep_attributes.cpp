// The attributes of quendal.Fep (see fep_attributes.h): each getter and setter validates the Fep first,
// "check" attributes only against the FepList, the others with the track resolved (loaded when needed).
// The level, selected notes and bars objects are cached in the Fep object. Relies on the saved
// selection sets, bar lines, note-set collection, the FepList lookups and paths, the transport and the
// library's TimeSignature, Volume and db. Main thread, interpreter lock held; playback_time takes
// SelectionMutex briefly.
#include "script_api/fep_attributes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/timing/bar_lines.h"
#include "document/timing/bar_ranges.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "platform/file_operations.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "render/mix_gains.h"
#include "script_api/fep_list_types.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_track_edit.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_paths.h"
#include "storage/level_field.h"

namespace {

// The cast has no type check of its own: these functions are reached through the attribute table
// of quendal.Fep, and Python's getset descriptors verify the object's type before calling them.
FepObject* Of(PyObject* object) { return reinterpret_cast<FepObject*>(object); }

// The Fep's track record (resolved Fep).
const DLTrack& TrackOf(PyObject* object) { return DLTracks[Of(object)->track]; }

// Confirms the Fep against the FepList without resolving its track, so after Check alone the track
// field must not be used as an index.
bool Check(PyObject* object) { return ScriptValidateFep(object, false, nullptr); }
// The precondition of TrackOf and of direct DLTracks indexing: once it succeeds, the Fep's track
// field names a loaded track.
bool Resolve(PyObject* object) { return ScriptValidateFep(object, true, nullptr); }

// Raises the script error and hands back the null that Python expects from a failing getter, so a
// getter can return the call directly.
PyObject* Fail(PyObject* type, const char* text, ScriptSuffix suffix) {
    SetScriptError(type, text, suffix);
    return nullptr;
}

// The setter counterpart of Fail: Python's setter protocol signals failure with -1 and success
// with 0.
int Refuse(PyObject* type, const char* text, ScriptSuffix suffix = ScriptSuffix::None) {
    SetScriptError(type, text, suffix);
    return -1;
}

// The whole-track edit guard of the Fep, one undo step per script call.
bool Guard(PyObject* object) { return ScriptBeginTrackEdit(Of(object)->fepId, -1, false, false, 0, true); }

// The entry of the Fep (its Fep's entry for a FepCut), null when not listed; *cut the cut index or -1.
FepListEntry* EntryOf(PyObject* object, int32_t* cut) {
    // Both indices start at -1, which stands for not found. The pointer returned by EntryOf leads
    // into the list itself, so a write through it changes the listed Fep. For a FepCut it is the
    // owning Fep's entry, and the caller must look at the cut index to tell the two apart.
    int32_t entry = -1;
    *cut = -1;
    FepListFindById(Of(object)->fepId, &entry, cut);
    return entry < 0 ? nullptr : &FepListEntries[entry];
}

// A module attribute the library supplies (its lookup error stands); null without the module.
PyObject* LibraryName(const char* name) {
    // The library's classes are looked up by name at the time of use and come back as new
    // references, which the callers release after the call or instance test.
    if (ScriptingModule == nullptr) {
        return Fail(PyExc_RuntimeError, "The quendal module is not available", ScriptSuffix::Report);
    }
    return PyObject_GetAttrString(ScriptingModule, name);
}

PyObject* WideText(const char16_t* text) {
    // The length is passed explicitly from the converted string; the Python string copies the
    // bytes, so the local buffer may go away on return.
    const std::string utf8 = WideToUtf8(text);
    return PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size()));
}

PyObject* MakeGroup(PyTypeObject* type, PyObject* object, uint32_t setId) {
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(type), "OI", object, setId);
}

// ---- selection and ranges

PyObject* GetSelectedNotes(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    FepObject* self = Of(object);
    // The group is built on the first read and then kept, so later reads give a script the
    // identical object. A failed construction leaves the cache empty and the next read tries
    // again.
    if (self->selectedNotes == nullptr) {
        const uint32_t id = NoteSelectionSavedSetId(self->track, true);
        PyObject* group = MakeGroup(&NoteGroupType, object, id);
        if (group == nullptr) return nullptr;
        self->selectedNotes = group;
    }
    // The Fep object keeps one reference in its cache and the getter must return another; without
    // this increment the caller's release would free the cached group.
    Py_INCREF(self->selectedNotes);
    return self->selectedNotes;
}

PyObject* GetSelectedTimeRange(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    // Uses the same saved set as selected_notes but builds a new TimeRange on each read, with no
    // caching.
    return MakeGroup(&TimeRangeType, object, NoteSelectionSavedSetId(Of(object)->track, true));
}

PyObject* GetLoopTimeRange(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    // Differs from selected_time_range in the id it asks for: the saved range of the track, not
    // the saved note selection.
    return MakeGroup(&TimeRangeType, object, NoteSelectionSavedRangeId(Of(object)->track, true));
}

PyObject* GetSelectedBarRange(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    const NoteSet* selection = NoteSetFind(0);
    if (selection == nullptr) {
        return Fail(PyExc_RuntimeError, "Selected BarRange could not be accessed", ScriptSuffix::Report);
    }
    // A negative end marks a selection without a time range, which scripts see as None and not as
    // an error. The test comes before the conversion to bars, which needs real times.
    if (selection->end < 0.0f) Py_RETURN_NONE;
    uint32_t first = 0;
    uint32_t last = 0;
    if (!BarRangeFromSelection(Of(object)->track, &first, &last, selection->start, selection->end)) {
        return Fail(PyExc_RuntimeError, "Selected BarRange could not be accessed", ScriptSuffix::Report);
    }
    // The two bar indices are zero-based and inclusive, as in GetBars: a selection within the
    // third bar alone gives first 2 and last 2.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "OII", object, first, last);
}

PyObject* GetBars(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    FepObject* self = Of(object);
    if (self->barsObject == nullptr) {
        const uint32_t count = TrackOf(object).barCount;
        // Without bars the result is None and nothing is cached, so a later read can still build
        // the range once bars exist. The early return also keeps the unsigned count - 1 below from
        // wrapping to a huge index. With 8 bars the range runs from 0 to 7.
        if (count == 0) Py_RETURN_NONE;
        PyObject* bars = PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "OIIO", object, 0u,
                                               count - 1, Py_True);
        if (bars == nullptr) return nullptr;
        self->barsObject = bars;
    }
    Py_INCREF(self->barsObject);
    return self->barsObject;
}

// The time of the last bar line, the bar origin without bars.
double LastBarLine(PyObject* object) {
    const DLTrack& track = TrackOf(object);
    // The guard protects the unsigned subtraction below. With no bars the Fep's start and end
    // coincide, so the end attribute equals start and the notes attribute covers an empty stretch
    // of time.
    if (track.barCount == 0) return track.startTime;
    return DLBarLineTime(track.barCount - 1, Of(object)->track);
}

PyObject* GetNotes(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    const auto track = static_cast<uint32_t>(Of(object)->track);
    // Collects the track's notes between the bar origin and the last bar line into a note set and
    // wraps its id in a group. The work is repeated on each read, so the result follows edits made
    // between two reads.
    const uint32_t id =
        NoteSetCollectInTimeRange(track, false, false, 0, false, false, false, false, nullptr, 0,
                                  TrackOf(object).startTime, static_cast<float>(LastBarLine(object)));
    // Two failures are caught here: the collection gave no id, or the id it gave does not lead to
    // a set. Either one would leave the NoteGroup with nothing behind it.
    if (id == kNoteSetNoId || NoteSetFind(id) == nullptr) {
        return Fail(PyExc_RuntimeError, "Notes could not be accessed", ScriptSuffix::Report);
    }
    return MakeGroup(&NoteGroupType, object, id);
}

PyObject* GetStart(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    return PyFloat_FromDouble(TrackOf(object).startTime);
}

PyObject* GetEnd(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    return PyFloat_FromDouble(LastBarLine(object));
}

PyObject* GetNumberOfBars(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    return PyLong_FromUnsignedLong(TrackOf(object).barCount);
}

// ---- names and files

PyObject* GetName(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    // The name comes from the FepList by id, which is why Check is enough and reading it does not
    // need the track loaded.
    const char16_t* name = FepNameById(Of(object)->fepId);
    if (name == nullptr) return Fail(PyExc_RuntimeError, "Fep not found (1)", ScriptSuffix::Report);
    return WideText(name);
}

int SetName(PyObject* object, PyObject* value, void*) {
    if (!Check(object)) return -1;
    // Python calls a setter with a null value when a script deletes the attribute, so this test
    // has to come before value is used. The other setters do the same.
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Fep's name cannot be deleted");
    if (!PyUnicode_Check(value)) return Refuse(PyExc_TypeError, "A Fep's name must be a string");
    const char* utf8 = PyUnicode_AsUTF8(value);
    // The conversion fails for strings that have no UTF-8 form, such as one holding a lone
    // surrogate. Python's own exception is cleared so that the script sees the Fep error instead.
    if (utf8 == nullptr) {
        PyErr_Clear();
        return Refuse(PyExc_RuntimeError, "Fep name could not be set", ScriptSuffix::Report);
    }
    std::u16string name = Utf8ToWide(utf8);
    // One unit of the capacity is left for the terminating null. If the last unit kept were
    // 0xD83D, the first half of an emoji, masking with 0xFC00 gives 0xD800 and the length drops by
    // one more. A name that fits is not touched by the surrogate test.
    size_t length = std::min<size_t>(name.size(), kFepNameCapacity - 1);
    // A cut never leaves half of a surrogate pair behind.
    if (length < name.size() && length > 0 && (name[length - 1] & 0xFC00) == 0xD800) --length;
    name.resize(length);
    if (name.empty()) return Refuse(PyExc_RuntimeError, "Fep name cannot be empty");
    int32_t cut = -1;
    FepListEntry* entry = EntryOf(object, &cut);
    if (entry == nullptr) return 0;
    // A negative cut index means the object is the Fep itself and its entry is renamed. Otherwise
    // the FepCut's record is renamed, after the index is checked against the current count. The
    // two name fields have separate capacities.
    if (cut < 0) {
        WideCopy(entry->name, kFepNameCapacity, name.c_str());
    } else if (cut < entry->cutCount) {
        WideCopy(entry->cuts[cut].name, kFepCutNameCapacity, name.c_str());
    }
    return 0;
}

PyObject* GetFileName(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    const char16_t* path = FepFilePathById(Of(object)->fepId);
    if (path == nullptr) return Fail(PyExc_RuntimeError, "Fep not found (2)", ScriptSuffix::Report);
    return WideText(path);
}

PyObject* GetSourceFileName(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    const char16_t* path = FepSourcePathById(Of(object)->fepId);
    if (path == nullptr) return Fail(PyExc_RuntimeError, "Fep not found (2)", ScriptSuffix::Report);
    return WideText(path);
}

// The video file is the source copy kept beside the document (FepListSourcePath).
PyObject* GetVideoFileName(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    const char16_t* path = FepListSourcePath(Of(object)->fepId);
    if (path == nullptr) return Fail(PyExc_RuntimeError, "Fep not found (2)", ScriptSuffix::Report);
    // A missing video is an ordinary state and gives None, whereas a null path, tested first,
    // means the Fep was not found and raises. The empty path is ruled out before the disk is
    // asked.
    if (path[0] == 0 || FileExists(path) == 0) Py_RETURN_NONE;
    return WideText(path);
}

PyObject* GetSourceSampleRate(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    int32_t cut = -1;
    const FepListEntry* entry = EntryOf(object, &cut);
    // The FepList entry is the preferred source; the track's own format serves when the Fep is not
    // listed. A FepCut reports the values of the Fep it belongs to, since EntryOf returns that
    // entry. GetSourceChannels follows the same order.
    if (entry == nullptr) return PyLong_FromUnsignedLong(TrackOf(object).sourceFormat.sampleRate);
    return PyLong_FromLong(entry->sourceSampleRate);
}

PyObject* GetSourceChannels(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    int32_t cut = -1;
    const FepListEntry* entry = EntryOf(object, &cut);
    if (entry == nullptr) return PyLong_FromLong(TrackOf(object).sourceFormat.channels);
    return PyLong_FromLong(entry->sourceChannels);
}

// ---- FepCuts and loops

PyObject* GetFepcuts(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    int32_t cut = -1;
    // Called for the cut index alone. A FepCut has no FepCuts of its own to offer, so its group is
    // constructed without an owner, while a Fep is passed to its group.
    EntryOf(object, &cut);
    if (cut >= 0) return PyObject_CallNoArgs(reinterpret_cast<PyObject*>(&FepcutGroupType));
    return PyObject_CallOneArg(reinterpret_cast<PyObject*>(&FepcutGroupType), object);
}

PyObject* GetProgress(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    // The sentinel marks a Fep object that was not given a progress value; reading it then raises
    // instead of returning the sentinel as a number.
    if (Of(object)->progress == kScriptNotGiven) {
        return Fail(PyExc_RuntimeError, "Progress of Fep through a loop not available", ScriptSuffix::None);
    }
    return PyFloat_FromDouble(Of(object)->progress);
}

PyObject* GetShowFepcuts(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    int32_t cut = -1;
    const FepListEntry* entry = EntryOf(object, &cut);
    // The flag lives in the Fep's entry, so a FepCut reports its Fep's setting. A Fep without an
    // entry reads as False.
    return PyBool_FromLong(entry != nullptr && (entry->flags & kFepShowCuts) != 0);
}

int SetShowFepcuts(PyObject* object, PyObject* value, void*) {
    if (!Check(object)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Fep's show_fepcuts status cannot be deleted");
    // Python truth rules apply, so 1 or a non-empty list counts as True. The TypeError is reached
    // when the object's own truth test raises.
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) {
        PyErr_Clear();
        return Refuse(PyExc_TypeError, "'show_fepcuts' must be set to True or False");
    }
    int32_t cut = -1;
    FepListEntry* entry = EntryOf(object, &cut);
    if (entry == nullptr) return 0;
    // The bit is cleared first and then set if wanted, which leaves the other flags as they were.
    // The casts return the int result of the bit operations to the 16-bit field.
    entry->flags = static_cast<uint16_t>(entry->flags & ~kFepShowCuts);
    if (truth != 0) entry->flags = static_cast<uint16_t>(entry->flags | kFepShowCuts);
    return 0;
}

// ---- time signature and level

PyObject* GetTimeSignature(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    PyObject* type = LibraryName("TimeSignature");
    if (type == nullptr) return nullptr;
    // A fepped Fep whose metre was never chosen works in the default one, as its view shows.
    uint16_t numerator = 0;
    uint16_t denominator = 0;
    TrackTimeSignatureOrDefault(&TrackOf(object), &numerator, &denominator);
    PyObject* result = PyObject_CallFunction(type, "II", static_cast<unsigned int>(numerator),
                                             static_cast<unsigned int>(denominator));
    // The class reference from LibraryName is released whether or not the construction succeeded;
    // a null result passes on with its exception.
    Py_DECREF(type);
    return result;
}

// The integer attribute name of value; false with its error.
bool IntegerAttribute(PyObject* value, const char* name, long* out) {
    PyObject* attribute = PyObject_GetAttrString(value, name);
    if (attribute == nullptr) return false;
    *out = PyLong_AsLong(attribute);
    Py_DECREF(attribute);
    // PyLong_AsLong returns -1 both for the number -1 and for a failure such as a non-integer or
    // an overflow, so the pending exception decides between them.
    return !(*out == -1 && PyErr_Occurred() != nullptr);
}

int SetTimeSignature(PyObject* object, PyObject* value, void*) {
    if (!Resolve(object)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Fep's time_signature cannot be deleted");
    PyObject* type = LibraryName("TimeSignature");
    if (type == nullptr) return -1;
    const int instance = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    if (instance < 0) return -1;
    if (instance == 0) {
        return Refuse(PyExc_TypeError, "A Fep's time_signature must be set to a TimeSignature object");
    }
    long beats = 0;
    long unit = 0;
    // The values are read into long and compared with the permitted lists before being narrowed. A
    // large number is therefore refused, not wrapped into a valid one by the 16-bit casts below.
    if (!IntegerAttribute(value, "beats", &beats) || !IntegerAttribute(value, "beat_unit", &unit)) return -1;
    if (beats != 2 && beats != 3 && beats != 4 && beats != 6 && beats != 9) {
        return Refuse(PyExc_TypeError, "'beats' must be 2, 3, 4, 6 or 9");
    }
    if (unit != 2 && unit != 4 && unit != 8) return Refuse(PyExc_TypeError, "'beat_unit' must be 2, 4 or 8");
    // The guard is opened after the value has passed its checks, so a refused assignment does not
    // start an edit or an undo step.
    if (!Guard(object)) return -1;
    DLTrack& track = DLTracks[Of(object)->track];
    track.timeSigNumerator = static_cast<uint16_t>(beats);
    track.timeSigDenominator = static_cast<uint16_t>(unit);
    return 0;
}

// Binds value to the Fep through its "_owner" attribute; false with the error.
bool SetOwner(PyObject* value, PyObject* owner) { return PyObject_SetAttrString(value, "_owner", owner) == 0; }

PyObject* GetLevel(PyObject* object, void*) {
    if (!Resolve(object)) return nullptr;
    FepObject* self = Of(object);
    if (self->levelObject == nullptr) {
        PyObject* db = LibraryName("db");
        if (db == nullptr) return nullptr;
        // The master level is stored in steps of 1/128 dB: a stored -768 reads as -6.0 dB.
        const double decibels = TrackOf(object).mixValues[kTrackMixMaster] / 128.0;
        PyObject* level = PyObject_CallFunction(db, "d", decibels);
        Py_DECREF(db);
        if (level == nullptr) return nullptr;
        // The level is bound to its Fep before it enters the cache; if binding fails it is
        // released and the cache stays empty, so an unbound level is not handed out later.
        if (!SetOwner(level, object)) {
            Py_DECREF(level);
            return nullptr;
        }
        self->levelObject = level;
    }
    Py_INCREF(self->levelObject);
    return self->levelObject;
}

int SetLevel(PyObject* object, PyObject* value, void*) {
    if (!Resolve(object)) return -1;
    if (value == nullptr) return Refuse(PyExc_AttributeError, "A Fep's level cannot be deleted");
    PyObject* type = LibraryName("Volume");
    if (type == nullptr) return -1;
    const int instance = PyObject_IsInstance(value, type);
    Py_DECREF(type);
    if (instance < 0) return -1;
    if (instance == 0) return Refuse(PyExc_TypeError, "A Fep's level must be set to a Volume object");
    PyObject* db = PyObject_GetAttrString(value, "db");
    if (db == nullptr) return -1;
    const double decibels = PyFloat_AsDouble(db);
    Py_DECREF(db);
    // -1.0 is a valid level in decibels as well as PyFloat_AsDouble's error value, so the
    // exception state has to be consulted too.
    if (decibels == -1.0 && PyErr_Occurred() != nullptr) return -1;
    if (!Guard(object)) return -1;
    // A level that is not a number stores 0 dB (the conversion takes only numbers).
    DLTracks[Of(object)->track].mixValues[kTrackMixMaster] = LevelDecibelsTo128(std::isnan(decibels) ? 0.0 : decibels);
    FepObject* self = Of(object);
    // When a script assigns back the object it got from this Fep, the stored level has already
    // been updated above and the cache and owner are right as they stand. Going on would detach
    // and rebind the same object.
    if (self->levelObject == value) return 0;
    PyObject* old = self->levelObject;
    // The new level is referenced and cached before the old one is touched. Detaching and
    // releasing the old object can run Python code, and by then the cache already points to a live
    // object. The old level loses its owner so that it no longer stands for this Fep.
    Py_INCREF(value);
    self->levelObject = value;
    if (old != nullptr) {
        const bool released = SetOwner(old, Py_None);
        Py_DECREF(old);
        if (!released) return -1;
    }
    return SetOwner(value, object) ? 0 : -1;
}

// ---- playback

PyObject* GetPlaybackTime(PyObject* object, void*) {
    if (!Check(object)) return nullptr;
    const int32_t track = TrackOfFepId(Of(object)->fepId, false);
    // The Fep was checked but not resolved, so it may have no track; it cannot be playing then,
    // and the answer is None.
    if (track < 0) Py_RETURN_NONE;
    if (DLIsPreviewing()) {
        // The mutex covers both the null test and the read of the start, so the set cannot be
        // swapped between them by code that takes the same lock. A preview reports the start of
        // its note set, not a moving position. If the set is on another track, control goes on to
        // the transport.
        MutexGuard lock(&SelectionMutex);
        if (PlayingNoteSet != nullptr && PlayingNoteSet->track == track) {
            return PyFloat_FromDouble(PlayingNoteSet->start);
        }
    }
    if (DLPlayingTrackIndex() == track) {
        const float time = DLPlaybackTime(0);
        // The position is rounded to hundredths: 12.3456 becomes 1234.56, rounds to 1235 and
        // returns 12.35. The sentinel for no position is compared before rounding and leads to
        // None.
        if (time != kNoPlaybackTime) return PyFloat_FromDouble(std::round(time * 100.0) / 100.0);
    }
    Py_RETURN_NONE;
}

}  // namespace

// A null setter makes the attribute read-only, and Python itself raises AttributeError on
// assignment. The last field is the closure, unused here, which is why the functions leave their
// void pointer unnamed. Python's descriptors keep pointers to these rows, so the table must
// outlive the type.
PyGetSetDef FepAttributes[] = {
    {"selected_notes", GetSelectedNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"selected_time_range", GetSelectedTimeRange, nullptr, ":rtype: quendal.TimeRange", nullptr},
    {"selected_bar_range", GetSelectedBarRange, nullptr, ":rtype: quendal.BarRange", nullptr},
    {"bars", GetBars, nullptr, ":rtype: quendal.BarRange", nullptr},
    {"notes", GetNotes, nullptr, ":rtype: quendal.NoteGroup", nullptr},
    {"start", GetStart, nullptr, ":rtype: float", nullptr},
    {"end", GetEnd, nullptr, ":rtype: float", nullptr},
    {"name", GetName, SetName, ":rtype: str", nullptr},
    {"file_name", GetFileName, nullptr, ":rtype: str", nullptr},
    {"source_file_name", GetSourceFileName, nullptr, ":rtype: str", nullptr},
    {"video_file_name", GetVideoFileName, nullptr, ":rtype: str", nullptr},
    {"number_of_bars", GetNumberOfBars, nullptr, ":rtype: int", nullptr},
    {"fepcuts", GetFepcuts, nullptr, ":rtype: quendal.FepcutGroup", nullptr},
    {"progress", GetProgress, nullptr, ":rtype: float", nullptr},
    {"show_fepcuts", GetShowFepcuts, SetShowFepcuts, ":rtype: bool", nullptr},
    {"source_channels", GetSourceChannels, nullptr, ":rtype: int", nullptr},
    {"source_sample_rate", GetSourceSampleRate, nullptr, ":rtype: int", nullptr},
    {"time_signature", GetTimeSignature, SetTimeSignature, ":rtype: quendal.TimeSignature", nullptr},
    {"loop_time_range", GetLoopTimeRange, nullptr, ":rtype: quendal.TimeRange", nullptr},
    {"level", GetLevel, SetLevel, ":rtype: quendal.Volume", nullptr},
    {"playback_time", GetPlaybackTime, nullptr, ":rtype: float", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
