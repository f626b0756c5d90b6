// The methods of quendal.Fep through which a script asks for note groups, time ranges, bars and bar
// ranges of a Fep (with the rules that fill in, order and bound their times and bar numbers), adds an
// empty FepCut or a note, saves, moves, plays and stops it, inserts bars or time, and brackets its edits in
// several script calls into one undo step. Relies on the note-set collection, bar
// lines, time insertion and previews of the document model, the transport, the FepList and the script
// edit guard. Main thread, inside a script call holding the interpreter lock.
#include "script_api/fep_methods.h"

#include <algorithm>
#include <string>
#include <utility>

#include "audio_io/playback/range_previews.h"
#include "audio_io/playback/transport.h"
#include "document/timing/bar_lines.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_move.h"
#include "document/timing/inserted_time.h"
#include "document/notes/body_from_summary.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/panel_refresh.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "platform/system_string.h"
#include "document/tracks/layer_render_state.h"
#include "script_api/fep_document_methods.h"
#include "script_api/fep_export.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_validators.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/script_track_edit.h"
#include "sounds/sound_groups.h"
#include "sounds/sound_library.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/project_save.h"

namespace {

// The latest time a group or range may reach, in seconds, and the most bars a Fep holds.
constexpr double kLatestTime = 360000.0;
// Both users of this limit allow the same last bar, counted differently: bar_range() tests a
// number from 1 with '>', so 3072 passes, and insert_bars() tests an index from 0 with '>=', so
// 3071 passes.
constexpr int kMostBars = 3072;
// The capacity of the empty note set of note_group() without times.
constexpr uint32_t kEmptyGroupCapacity = 1024;

// The cast checks nothing by itself. The methods here call ScriptValidateFep before they read any
// field through it.
FepObject* Of(PyObject* object) { return reinterpret_cast<FepObject*>(object); }

// The Fep's end: its last bar line, 0 without bars.
double FepEnd(const FepObject* fep) {
    // Bar line i closes bar i, so the line with index barCount - 1 is the end of the last bar. The
    // count is unsigned, and the test for 0 keeps the subtraction from wrapping round. The track
    // is used as an index unchecked, so the Fep must have been validated.
    const DLTrack& track = DLTracks[fep->track];
    return track.barCount == 0 ? 0.0 : DLBarLineTime(track.barCount - 1, fep->track);
}

// Parses the optional start and end times ("|dd"); kScriptNotGiven for a missing one.
bool ParseTimes(PyObject* arguments, PyObject* keywords, double* start, double* end) {
    // PyArg_ParseTupleAndKeywords leaves the target of a missing optional argument untouched, so
    // the values stored beforehand are what tells the callers that a time was left out. An
    // explicit None is refused, since 'd' wants a number.
    static const char* names[] = {"start", "end", nullptr};
    *start = kScriptNotGiven;
    *end = kScriptNotGiven;
    return PyArg_ParseTupleAndKeywords(arguments, keywords, "|dd", const_cast<char**>(names), start, end) != 0;
}

// Calls the Python type itself, so InitNoteGroup or InitTimeRange checks the set id and takes a
// reference to the Fep. The new object then owns the set and releases it when it dies. Gives a new
// reference, or null with the Python error set.
PyObject* MakeOwned(PyTypeObject* type, PyObject* fep, uint32_t setId) {
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(type), "OI", fep, setId);
}

// Works in three ways: without times it makes an empty set, with one time it fills in the other,
// and with both it raises negative ones to 0. The last two ways share the ordering, the upper
// limit and the collecting step.
PyObject* NoteGroupMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    double start = 0.0;
    double end = 0.0;
    if (!ParseTimes(arguments, keywords, &start, &end)) return nullptr;
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    FepObject* self = Of(object);
    if (start == kScriptNotGiven && end == kScriptNotGiven) {
        NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(self->track), kEmptyGroupCapacity, false);
        if (set == nullptr) {
            SetScriptError(PyExc_RuntimeError, "NoteGroup could not be created (1)", ScriptSuffix::Report);
            return nullptr;
        }
        return MakeOwned(&NoteGroupType, object, set->id);
    }
    // A value filled in is not clamped: a negative start given without an end stays negative.
    const bool both = start != kScriptNotGiven && end != kScriptNotGiven;
    // Only one of the two defaults can apply here, as the case without both has returned. In a Fep
    // that ends at 10, an end of 8 alone gives 0 to 8, and a start of 3 alone gives 3 to 10.
    if (end == kScriptNotGiven) end = FepEnd(self);
    if (start == kScriptNotGiven) start = 0.0;
    // Times of -2 and 5 become 0 and 5, and two negative times both become 0. With a start of -3
    // alone this is passed over, and the range runs from -3 to the Fep's end.
    if (both) {
        start = std::max(start, 0.0);
        end = std::max(end, 0.0);
    }
    // A start past the filled-in end is turned round rather than refused: 12 alone in a Fep that
    // ends at 10 gives 10 to 12. The limit below relies on this order, since it tests only 'end'.
    // Exactly 360000 still passes.
    if (start > end) std::swap(start, end);
    if (end > kLatestTime) {
        // PyErr_Format has no floating-point conversion, so the limit is cast to int to match
        // '%d'.
        PyErr_Format(PyExc_RuntimeError, "NoteGroup 'end' time must not be greater than %d seconds",
                     static_cast<int>(kLatestTime));
        return nullptr;
    }
    // The second argument is what sets this call apart from the ones in TimeRangeMethod and
    // InsertTimeMethod, which pass true. The times are narrowed from double to float here, after
    // all comparisons have been made in double.
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(self->track), false, false, 0, false, false,
                                                  false, false, nullptr, 0, static_cast<float>(start),
                                                  static_cast<float>(end));
    // An id alone is not enough: the set must also be found in the collection, because the object
    // made below keeps nothing but the id.
    if (id == kNoteSetNoId || NoteSetFind(id) == nullptr) {
        SetScriptError(PyExc_RuntimeError, "NoteGroup could not be created (2)", ScriptSuffix::Report);
        return nullptr;
    }
    return MakeOwned(&NoteGroupType, object, id);
}

// Differs from NoteGroupMethod in two rules: at least one time must be given, and negative times
// are raised to 0 even when the other one was filled in.
PyObject* TimeRangeMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    double start = 0.0;
    double end = 0.0;
    if (!ParseTimes(arguments, keywords, &start, &end)) return nullptr;
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    if (start == kScriptNotGiven && end == kScriptNotGiven) {
        SetScriptError(PyExc_RuntimeError, "At least one of 'start' or 'end' must be supplied", ScriptSuffix::None);
        return nullptr;
    }
    FepObject* self = Of(object);
    // The defaults must be in place before the clamping and ordering below, which would otherwise
    // work on the mark for a missing value. A start of -3 alone thus becomes 0 to the Fep's end.
    if (start == kScriptNotGiven) start = 0.0;
    if (end == kScriptNotGiven) end = FepEnd(self);
    start = std::max(start, 0.0);
    // The start is at least 0 by now, so swapping it with an end of 0 always leaves the pair in
    // order. A start of 4 with an end of -1 gives 0 to 4.
    if (end < 0.0) {
        // A negative end stands for 0: the range then runs from 0 to the start given.
        end = 0.0;
        std::swap(start, end);
    } else if (start > end) {
        std::swap(start, end);
    }
    // Tested after the ordering, so 'end' is the later time whichever argument it came from.
    if (end > kLatestTime) {
        PyErr_Format(PyExc_RuntimeError, "TimeRange 'end' time must not be greater than %d seconds",
                     static_cast<int>(kLatestTime));
        return nullptr;
    }
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(self->track), true, false, 0, false, false,
                                                  false, false, nullptr, 0, static_cast<float>(start),
                                                  static_cast<float>(end));
    if (id == kNoteSetNoId || NoteSetFind(id) == nullptr) {
        SetScriptError(PyExc_RuntimeError, "TimeRange could not be created", ScriptSuffix::Report);
        return nullptr;
    }
    return MakeOwned(&TimeRangeType, object, id);
}

// The Fep is validated before the argument is parsed, the reverse of the other methods with
// arguments here, because ParseNumberArgument does the parsing and is handed BarType and the Fep
// for the result.
PyObject* BarMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    return ParseNumberArgument(arguments, keywords, "number", &BarType, object);
}

// Finds the bar by walking the bar lines from the first until one lies after the time. A time on a
// line belongs to the bar that follows it: with a start of 0 and lines at 2, 4 and 6, time 2 gives
// index 1, while time 6 gives None.
PyObject* BarAtMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"time", nullptr};
    double time = 0.0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d", const_cast<char**>(names), &time)) return nullptr;
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    const FepObject* self = Of(object);
    const DLTrack& track = DLTracks[self->track];
    // Without this test a time before the track's start would match the first bar, whose closing
    // line also lies after it.
    if (time < track.startTime) Py_RETURN_NONE;
    for (uint32_t bar = 0; bar < track.barCount; ++bar) {
        if (DLBarLineTime(bar, self->track) > time) {
            // The index counts from 0, as InitBar expects, and is unsigned to fit the 'I' in both
            // format strings.
            return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarType), "OI", object, bar);
        }
    }
    Py_RETURN_NONE;
}

// Scripts count bars from 1 and both ends are included; BarRangeType is given indexes from 0. With
// 8 bars, a first of 3 alone means bars 3 to 8 and is passed on as 2 and 7.
PyObject* BarRangeMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"first", "last", nullptr};
    int first = kScriptNoneIndex;
    int last = kScriptNoneIndex;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|ii", const_cast<char**>(names), &first, &last)) {
        return nullptr;
    }
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    if (first == kScriptNoneIndex && last == kScriptNoneIndex) {
        SetScriptError(PyExc_RuntimeError, "At least one of 'first' or 'last' must be supplied", ScriptSuffix::None);
        return nullptr;
    }
    if (first == kScriptNoneIndex) first = 1;
    // In a Fep without bars this gives 0, which the next test turns into an empty range.
    if (last == kScriptNoneIndex) last = static_cast<int>(DLTracks[Of(object)->track].barCount);
    // A number below 1 gives an empty range, not an error and not a range cut to fit: 0 and 5 do
    // not become bars 1 to 5.
    if (first < 1 || last < 1) {
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "Oii", object, kEmptyRangeFirst,
                                     kEmptyRangeLast);
    }
    // Numbers in reverse order are accepted: 5 and 2 are passed on as indexes 1 and 4. The limit
    // below needs the larger number in 'last'. That number may lie past the Fep's present bar
    // count, which is not tested here.
    if (first > last) std::swap(first, last);
    if (last > kMostBars) {
        PyErr_Format(PyExc_RuntimeError, "BarRange 'last' bar number must not be greater than %d", kMostBars);
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "Oii", object, first - 1, last - 1);
}

// The interpreter takes over the reference a method returns, so handing back the object itself
// needs one more. Returning the Fep lets a script chain calls.
PyObject* Self(PyObject* object) {
    Py_INCREF(object);
    return object;
}

// The result is always null, so callers can set the error and leave in one return statement.
// ListedEntry compares it with null to get false, and AddNoteMethod uses it for its creation
// errors too.
PyObject* NotFound(const char* text) {
    SetScriptError(PyExc_RuntimeError, text, ScriptSuffix::Report);
    return nullptr;
}

// Moves a Fep within the FepList, or a FepCut within the cuts of its own entry, by a signed number
// of places. A move past either end stops at that end.
PyObject* MoveMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"by", nullptr};
    int by = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "i", const_cast<char**>(names), &by)) return nullptr;
    if (!ScriptValidateFep(object, false, nullptr)) return nullptr;
    // After the search a negative entry means the id is not listed, and a negative cut means the
    // id belongs to the Fep itself and not to one of its cuts.
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(Of(object)->fepId, &entry, &cut);
    if (entry < 0) return NotFound("Fep not found");
    // The sum is made in 64 bits, so a very large 'by' cannot overflow before it is clamped. From
    // place 2 of 5, a move by 10 gives 4 and by -10 gives 0. The count must be at least 1, as
    // std::clamp needs its lower bound not to exceed the upper one.
    const auto clamp = [by](int64_t at, int64_t count) {
        return static_cast<int32_t>(std::clamp<int64_t>(at + by, 0, count - 1));
    };
    if (cut < 0) {
        const int32_t target = clamp(entry, FepListCount);
        // A move that ends where it began, such as the first Fep moved up, leaves the list
        // untouched and still succeeds.
        if (target != entry) FepListMoveFep(0, target, entry, 0);
        return Self(object);
    }
    const int32_t count = FepListEntries[entry].cutCount;
    // Besides reporting a stale cut, this makes sure that the count is at least 1 before it
    // reaches the clamp.
    if (cut >= count) return NotFound("FepCut not found");
    const int32_t target = clamp(cut, count);
    if (target != cut) FepCutMove(0, entry, target, cut, 0);
    return Self(object);
}

PyObject* PlayMethod(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    const int32_t track = Of(object)->track;
    const uint32_t bars = DLTracks[track].barCount;
    // Plays from the first bar to the last. Without bars nothing is started, as bars - 1 would
    // wrap round to a huge unsigned index, and the Fep is still returned.
    if (bars > 0) BarRangePlay(track, 0, bars - 1, false, nullptr, 0);
    return Self(object);
}

PyObject* StopMethod(PyObject* object, PyObject*, PyObject*) {
    if (!ScriptValidateFep(object, false, nullptr)) return nullptr;
    const int32_t track = Of(object)->track;
    // Playback of another Fep's track goes on. The test for a missing track comes first because
    // InitFep can store a Fep without one, and such a Fep has no track to compare with the playing
    // one.
    if (track != kScriptNoneIndex && DLPlayingTrackIndex() == track) DLStopPlayback(false, false);
    Py_RETURN_NONE;
}

// Makes room for 'number' bars, the first of them becoming bar 'at' counted from 1, and returns a
// BarRange over the new bars.
PyObject* InsertBarsMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"at", "number", nullptr};
    int at = 0;
    int number = 0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "ii", const_cast<char**>(names), &at, &number)) {
        return nullptr;
    }
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    // Both arguments are checked before the edit begins, so a refused call does not start one.
    if (at < 1) {
        SetScriptError(PyExc_ValueError, "'at' must be at least 1", ScriptSuffix::None);
        return nullptr;
    }
    if (number < 1) {
        SetScriptError(PyExc_ValueError, "'number' must be at least 1", ScriptSuffix::None);
        return nullptr;
    }
    const FepObject* self = Of(object);
    // The edit guard has to accept the change before the track is touched. On false the method
    // returns null at once.
    if (!ScriptBeginTrackEdit(self->fepId, -1, false, false, 0, true)) return nullptr;
    // Turns a first number and a count into two inclusive indexes from 0: 'at' 5 with 'number' 3
    // gives 4 to 6. The arithmetic is in 64 bits, so two large int arguments cannot overflow.
    const int64_t first = static_cast<int64_t>(at) - 1;
    const int64_t last = first + number - 1;
    // The limit is tested first, so BarRangeInsert is reached only with indexes below 3072, which
    // the casts to 32 bits leave unchanged.
    if (last >= kMostBars ||
        BarRangeInsert(self->track, static_cast<uint32_t>(first), static_cast<uint32_t>(last)) == 0) {
        SetScriptError(PyExc_RuntimeError, "BarRange could not be inserted", ScriptSuffix::Recurrence);
        return nullptr;
    }
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&BarRangeType), "Oii", object, static_cast<int>(first),
                                 static_cast<int>(last));
}

// Works through two note sets: a temporary one that marks the span from 'at' to 'at' plus
// 'duration', and the one DLInsertTimeAt reports, which the returned TimeRange takes over.
PyObject* InsertTimeMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"at", "duration", nullptr};
    double at = 0.0;
    double duration = 0.0;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "dd", const_cast<char**>(names), &at, &duration)) {
        return nullptr;
    }
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    if (at < 0.0) {
        SetScriptError(PyExc_ValueError, "'at' must be at least 0", ScriptSuffix::None);
        return nullptr;
    }
    // Written as a negation so that NaN is refused too; a test for 'duration <= 0.0' would let it
    // through.
    if (!(duration > 0.0)) {
        SetScriptError(PyExc_ValueError, "'duration' must be greater than 0", ScriptSuffix::None);
        return nullptr;
    }
    const FepObject* self = Of(object);
    if (!ScriptBeginTrackEdit(self->fepId, -1, false, false, 0, true)) return nullptr;
    // The end is worked out in double and then narrowed: 'at' 2 with 'duration' 1.5 marks 2 to
    // 3.5.
    const uint32_t range = NoteSetCollectInTimeRange(static_cast<uint32_t>(self->track), true, false, 0, false, false,
                                                     false, false, nullptr, 0, static_cast<float>(at),
                                                     static_cast<float>(at + duration));
    if (range == kNoteSetNoId || NoteSetFind(range) == nullptr) {
        SetScriptError(PyExc_RuntimeError, "TimeRange could not be created", ScriptSuffix::Report);
        return nullptr;
    }
    const uint32_t inserted = DLInsertTimeAt(range, true);
    // The temporary set belongs to no script object, so it is removed by hand, and before the
    // result is tested, so that the failing path drops it as well.
    NoteSetRemove(range);
    if (inserted == kNoteSetNoId || inserted == 0) {
        SetScriptError(PyExc_RuntimeError, "TimeRange could not be inserted", ScriptSuffix::Recurrence);
        return nullptr;
    }
    return MakeOwned(&TimeRangeType, object, inserted);
}

// The FepList entry and cut of the Fep object's id; false with "Fep not found" or "FepCut not found".
bool ListedEntry(const FepObject* self, int32_t* entry, int32_t* cut) {
    // Serves undo_begin() and undo_end(), which both need the Fep to be in the list still. A cut
    // of -1 passes the second test, so a Fep that is not a cut is accepted.
    FepListFindById(self->fepId, entry, cut);
    if (*entry < 0) return NotFound("Fep not found") != nullptr;
    if (*cut >= FepListEntries[*entry].cutCount) return NotFound("FepCut not found") != nullptr;
    return true;
}

// Adds the cut to the entry that owns this object's track and returns a Fep object for the new
// cut. The owner's own cut index is not asked for, so the entry alone decides where the cut goes.
PyObject* NewFepcutMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"name", nullptr};
    PyObject* name = nullptr;
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "U", const_cast<char**>(names), &name)) return nullptr;
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    // Fails with the Python error already set when the text holds lone surrogates. The buffer
    // belongs to the str object, and the conversion below makes the copy that is used from then
    // on.
    const char* utf8 = PyUnicode_AsUTF8(name);
    if (utf8 == nullptr) return nullptr;
    const std::u16string wide = Utf8ToWide(utf8);
    int32_t entry = -1;
    DLTrackOwner(&entry, nullptr, Of(object)->track);
    if (entry < 0) return NotFound("Fep not found");
    int32_t cut = -1;
    // A cut that could not be added is reported to the script as None, not as an exception, so
    // scripts have to test the result.
    if (FepCutAdd(entry, wide.c_str(), 0, &cut, 0, 1) < 0 || cut < 0) Py_RETURN_NONE;
    FepCutEntry& record = FepListEntries[entry].cuts[cut];
    record.flags |= kFepCutMadeByScript;
    DLTrackResetLayerRenderState(record.track);
    FepListSetChanged(entry, true, cut);
    RequestPanelRefresh();
    // Sounds of the built-in palette come from its cuts, so a new cut there calls for building the
    // palette again.
    if (FepListIsBuiltInPalette(entry, nullptr, false)) DLBuildSoundPalette();
    // Looked up afresh, so the returned object does not depend on a reference taken before the
    // list, panel and palette calls above.
    const FepCutEntry& made = FepListEntries[entry].cuts[cut];
    return ScriptFepObject(made.fepId, made.track, kScriptNotGiven);
}

PyObject* SaveMethod(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, false, nullptr)) return nullptr;
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(Of(object)->fepId, &entry, &cut);
    // A Fep that is no longer listed, or whose entry has no document path, is returned without
    // being written and without an error.
    if (entry < 0 || FepListEntries[entry].documentPath[0] == 0) return Self(object);
    const bool palette = FepListIsBuiltInPalette(entry, nullptr, false);
    if (palette && cut >= 0 && cut < FepListEntries[entry].cutCount) {
        // A palette sound's groups are put in sound order and its fingerprint made afresh when written.
        DLNormaliseSoundGroups(entry, cut);
        FepListEntries[entry].cuts[cut].fingerprint = 0;
    }
    // The path and the track are those of the entry, also when the object stands for one of its
    // cuts.
    DLSaveProject(FepListEntries[entry].documentPath, entry, false, false, false, FepListEntries[entry].track, false,
                  0);
    if (palette) {
        DLBuildSoundPalette();
    } else {
        RequestPanelRefresh();
    }
    FepListSetChanged(entry, false, -1);
    return Self(object);
}

// Starts a stretch of edits that shares one undo step: the step is stored first, and only then is
// the Fep's id put on the running script's undoDisabled list. In the reverse order the id would
// already be listed when the step is to be stored.
PyObject* UndoBeginMethod(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    int32_t entry = -1;
    int32_t cut = -1;
    if (!ListedEntry(Of(object), &entry, &cut)) return nullptr;
    const uint32_t fepId = Of(object)->fepId;
    // The undo step stored now, the Fep's first in this call, records every note of the track.
    if (!ScriptBeginTrackEdit(fepId, -1, false, true, 0, false)) return nullptr;
    QDFepScript* script = CurrentFepScript();
    // The id is listed at most once, so calls do not nest: after two undo_begin() calls a single
    // undo_end() closes the stretch. Without a current script there is no list to enter it in.
    if (script != nullptr &&
        std::find(script->undoDisabled.begin(), script->undoDisabled.end(), fepId) == script->undoDisabled.end()) {
        script->undoDisabled.push_back(fepId);
    }
    return Self(object);
}

// Takes the Fep's id off the script's list again. A call without an earlier undo_begin() finds no
// id and changes nothing.
PyObject* UndoEndMethod(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, false, nullptr)) return nullptr;
    int32_t entry = -1;
    int32_t cut = -1;
    if (!ListedEntry(Of(object), &entry, &cut)) return nullptr;
    QDFepScript* script = CurrentFepScript();
    if (script != nullptr) {
        auto found = std::find(script->undoDisabled.begin(), script->undoDisabled.end(), Of(object)->fepId);
        if (found != script->undoDisabled.end()) script->undoDisabled.erase(found);
    }
    return Self(object);
}

// The summary of a note add_note makes: middle C with one harmonic, or a low percussion note with 48.
constexpr float kAddedPitch = 60.0f;
// Follows from the pitch in equal temperament with pitch 69 at 440 Hz: 440 * 2^((60 - 69) / 12) is
// about 261.63. Both values are stored in the note, so they must be changed together.
constexpr float kAddedFrequency = 261.62558f;
constexpr float kAddedPercussionPitch = 28.0f;
// The same formula for pitch 28, which lies 41 semitones below pitch 69: 440 * 2^(-41 / 12) is
// about 41.20.
constexpr float kAddedPercussionFrequency = 41.203445f;
constexpr uint8_t kPercussionHarmonics = 48;

// Builds the note in stages: a slot in the track's first note list, a note of no length at 'at', a
// body from a small summary, then frames for the duration. The track's extent is brought up to
// date last.
PyObject* AddNoteMethod(PyObject* object, PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {"at", "duration", "percussion", nullptr};
    double at = 0.0;
    double duration = 0.0;
    int percussion = 0;
    // 'p' takes any Python value and stores its truth as 0 or 1, so 'percussion' need not be a
    // bool.
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d|dp", const_cast<char**>(names), &at, &duration,
                                     &percussion)) {
        return nullptr;
    }
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    if (at < 0.0) {
        SetScriptError(PyExc_ValueError, "'at' must not be less than 0", ScriptSuffix::None);
        return nullptr;
    }
    if (duration < 0.0) {
        SetScriptError(PyExc_ValueError, "'duration' must not be less than 0", ScriptSuffix::None);
        return nullptr;
    }
    const FepObject* self = Of(object);
    const auto track = static_cast<uint32_t>(self->track);
    // Tested before the edit begins, so a full list is refused without starting one. The count is
    // the one before the addition, so a list may reach kMaxNotesPerList exactly.
    if (DLTracks[track].noteLists[0].count >= kMaxNotesPerList) {
        PyErr_Format(PyExc_ValueError, "It is not possible to have more than %d notes in a Fep",
                     static_cast<int>(kMaxNotesPerList));
        return nullptr;
    }
    if (!ScriptBeginTrackEdit(self->fepId, -1, false, false, 0, true)) return nullptr;
    if (DLAddNotes(track, 0, 1) == 0) return NotFound("Could not create note (1)");
    DLNoteList& list = DLTracks[track].noteLists[0];
    // The count is raised here and not by DLAddNotes, so the old count is the new note's index:
    // with 7 notes it gets index 7 and the count becomes 8. The list is read only after DLAddNotes
    // has run.
    const uint32_t index = list.count;
    ++list.count;
    DLNote* note = &list.notes[index];
    DLNoteInit(note, 1);
    const auto time = static_cast<float>(at);
    // All eight times start out equal, so the note has no length yet. The duration comes in only
    // with NoteInsertFrames below.
    note->sourceStart = note->sourceEnd = note->start = note->end = time;
    note->placementStart = note->placementEnd = note->sortedStart = note->sortedEnd = time;
    note->part.pitch = percussion != 0 ? kAddedPercussionPitch : kAddedPitch;
    note->part.frequency = percussion != 0 ? kAddedPercussionFrequency : kAddedFrequency;
    // The summary starts zeroed and gets one layer for each harmonic: one layer in all for a
    // pitched note, 48 for percussion.
    DLNoteData shape{};
    shape.harmonicCount = percussion != 0 ? kPercussionHarmonics : 1;
    for (uint8_t h = 0; h < shape.harmonicCount; ++h) shape.layerCounts[h] = 1;
    if (percussion != 0) shape.flags = static_cast<int16_t>(kNoteDataPercussion);
    if (DLAddNoteFromData(note, 0, &shape, static_cast<int32_t>(track), 0, 0.0) == 0) {
        return NotFound("Could not create note (2)");
    }
    // Receives the note's present length and, after it, the duration wanted, in seconds. Only a
    // negative result counts as failure.
    if (NoteInsertFrames(note, false, static_cast<int32_t>(track), note->end - note->start,
                         static_cast<float>(duration), note->part.frequency) < 0) {
        return NotFound("Could not create note (3)");
    }
    // Done after the frames are in, so that the extent is given the note's final end and not the
    // one it was created with.
    DLTrackUpdateExtent(static_cast<uint16_t>(track), note->end);
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", object, static_cast<int>(index));
}

// A method for the FepScript tests of the application: validates the Fep and changes nothing.
PyObject* TestFunction(PyObject* object, PyObject*) {
    if (!ScriptValidateFep(object, true, nullptr)) return nullptr;
    Py_RETURN_NONE;
}

}  // namespace

// The flags must match each function's signature: METH_NOARGS entries take two parameters,
// METH_KEYWORDS entries three. The latter are cast by way of void (*)() because their type differs
// from PyCFunction. The texts give each method's parameter and return types.
PyMethodDef FepMethods[] = {
    {"_test_function", TestFunction, METH_NOARGS, ":rtype: None"},
    {"export", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(FepExportMethod)),
     METH_VARARGS | METH_KEYWORDS,
     ":param file:\n:type: str or None\n:param type:\n:type: int or None\n:param sample_rate:\n:type: int or None\n"
     ":param channels:\n:type: int or None\n:rtype: int"},
    {"note_group", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(NoteGroupMethod)),
     METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:rtype: quendal.NoteGroup"},
    {"time_range", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(TimeRangeMethod)),
     METH_VARARGS | METH_KEYWORDS,
     ":param start:\n:type: float or None\n:param end:\n:type: float or None\n:rtype: quendal.TimeRange"},
    {"bar", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(BarMethod)), METH_VARARGS | METH_KEYWORDS,
     ":param int number:\n:rtype: quendal.Bar"},
    {"bar_at", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(BarAtMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param float time:\n:rtype: quendal.Bar or None"},
    {"bar_range", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(BarRangeMethod)),
     METH_VARARGS | METH_KEYWORDS,
     ":param first:\n:type: int or None\n:param last:\n:type: int or None\n:rtype: quendal.BarRange"},
    {"play", PlayMethod, METH_NOARGS, ":rtype: quendal.Fep"},
    {"move", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(MoveMethod)), METH_VARARGS | METH_KEYWORDS,
     ":param int by:\n:rtype: quendal.Fep"},
    {"insert_bars", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(InsertBarsMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param int at:\n:param int number:\n:rtype: quendal.BarRange"},
    {"insert_time", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(InsertTimeMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param float at:\n:param float duration:\n:rtype: quendal.TimeRange"},
    {"stop", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(StopMethod)), METH_VARARGS | METH_KEYWORDS,
     ":rtype: None"},
    {"add_note", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(AddNoteMethod)),
     METH_VARARGS | METH_KEYWORDS,
     ":param float at:\n:param duration:\n:type: float or None\n:param percussion:\n:type: bool or None\n"
     ":rtype: quendal.Note"},
    {"new_fepcut", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(NewFepcutMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param str name:\n:rtype: quendal.Fep or None"},
    {"add_fepcut", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(FepAddFepcutMethod)),
     METH_VARARGS | METH_KEYWORDS, ":param str file:\n:rtype: quendal.Fep"},
    {"remove", FepRemoveMethod, METH_NOARGS, ":rtype: None"},
    {"delete", FepDeleteMethod, METH_NOARGS, ":rtype: None"},
    {"save", SaveMethod, METH_NOARGS, ":rtype: quendal.Fep"},
    {"show_in_panel", FepShowInPanelMethod, METH_NOARGS, ":rtype: quendal.Fep"},
    {"undo_begin", UndoBeginMethod, METH_NOARGS, ":rtype: quendal.Fep"},
    {"undo_end", UndoEndMethod, METH_NOARGS, ":rtype: quendal.Fep"},
    {nullptr, nullptr, 0, nullptr},
};
