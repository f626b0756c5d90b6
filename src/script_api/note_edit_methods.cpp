// The edit methods of quendal.Note (see note_edit_methods.h). Every method validates the note, checks its
// arguments and the model's limits, opens the script edit of the Fep (ScriptBeginTrackEdit, which takes
// the edit lock for the script call and stores its undo step), runs the model operation and keeps the
// Fep's bar lines covering the note. Relies on the note deletion, copy, slice, transpose, multi-edit and
// preview services of the document and editor. Main thread, inside a script call, interpreter lock held.
#include "script_api/note_edit_methods.h"

#include <algorithm>
#include <cmath>

#include "audio_io/playback/range_previews.h"
#include "document/notes/body_measurements.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_stretch.h"
#include "document/notes/note_record.h"
#include "document/selection/range_copy.h"
#include "document/selection/script_note_edits.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/analysis/input_layer_recording.h"
#include "editor/notes/note_transpose.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/note_time_effects.h"
#include "script_api/fep_object_registries.h"
#include "script_api/script_api_internal.h"
#include "script_api/script_argument_parsers.h"
#include "script_api/script_error_texts.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_validators.h"
#include "script_api/script_value_objects.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/script_track_edit.h"
#include "sounds/layer_sounds.h"
#include "sounds/palette_note_apply.h"

namespace {

// apply_defaults: the level of a lone one-layer harmonic, and the palette entry of the default sound.
constexpr uint16_t kDefaultHarmonicLevel = 4000;
constexpr EffectKey kDefaultSoundPaletteKey = 2;

constexpr uint32_t kMostNotes = 5000000;
// Equals 100 hours. An end time of exactly this value is still accepted, because the checks use
// greater-than.
constexpr int kLongestFepSeconds = 360000;
// Tested only when slices are inserted; stretching checks the Fep limit alone.
constexpr int kLongestNoteSeconds = 30;
// The display frequency range formant pitches are held to (Hz).
constexpr float kLowestFrequency = 33.0f;
constexpr float kHighestFrequency = 2217.0f;

// A plain cast without a type check, so the public methods run NoteValidate before using it.
NoteObject* Of(PyObject* self) { return reinterpret_cast<NoteObject*>(self); }
// Looks the record up on each call. Methods that change the note through a pointer fetch it again
// after opening the edit instead of keeping one from before.
DLNote* Record(PyObject* self) { return ScriptNoteRecord(Of(self)); }

// Returns a new reference, as Python expects of a method result, which lets scripts chain calls on
// the same note.
PyObject* Self(PyObject* self) {
    Py_INCREF(self);
    return self;
}

// The edit guard on the note itself (commit: the note's pending edit copy is committed first).
bool GuardNote(PyObject* self, bool commit, int32_t count = 0) {
    return ScriptBeginTrackEdit(Of(self)->fep->fepId, Of(self)->index, commit, false, count, true);
}

// Always returns null, so a caller can set the error and leave in one statement.
PyObject* FepTooLong() {
    PyErr_Format(PyExc_RuntimeError, "The Fep duration cannot be longer than %d seconds", kLongestFepSeconds);
    return nullptr;
}

// The empty format rejects any positional or keyword argument and leaves the interpreter's
// TypeError pending.
bool NoArguments(PyObject* arguments, PyObject* keywords) {
    static const char* names[] = {nullptr};
    return PyArg_ParseTupleAndKeywords(arguments, keywords, "", const_cast<char**>(names)) != 0;
}

// Uses the placement end rather than the plain end, so callers run it after the note has its final
// times.
void UpdateExtent(int32_t track, const DLNote* note) {
    if (note != nullptr) DLTrackUpdateExtent(static_cast<uint16_t>(track), note->placementEnd);
}

// Each layer's amplitude and pan of every frame and harmonic of the body, handed to change.
template <typename Change>
void ForEachLayerFrame(DLNoteData* body, Change change) {
    if (body == nullptr) return;
    const int32_t frames = NoteDataFrameCount(body);
    for (int h = 0; h < body->harmonicCount; ++h) {
        DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr) continue;
        for (int layer = 0; layer < body->layerCounts[h]; ++layer) {
            for (int32_t f = 0; f < frames; ++f) {
                // Layers lie one after another, each frames entries long: with 200 frames, layer 1
                // at frame 10 is entry 210. The callback gets references and writes in place.
                const size_t at = static_cast<size_t>(layer) * static_cast<size_t>(frames) + static_cast<size_t>(f);
                change(harmonic->amplitude[at], harmonic->pan[at]);
            }
        }
    }
}

// Carries both methods: the arguments and limits are checked first, then the edits are opened, and
// NoteCopyTo does the work. A copy ends in a new script object, while a move keeps the caller's
// object and, for another Fep, gives it a new owner and index.
PyObject* CopyOrMove(PyObject* self, PyObject* arguments, PyObject* keywords, bool copy) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double time = kScriptNotGiven;
    FepObject* destination = nullptr;
    if (!ParseTimeArgument(self, arguments, keywords, false, &time, &destination)) return nullptr;
    NoteObject* note = Of(self);
    FepObject* own = note->fep;
    const DLNote* record = Record(self);
    if (copy && DLTracks[own->track].noteLists[0].count >= kMostNotes) {
        PyErr_Format(PyExc_ValueError, "It is not possible to have more than %d notes in a Fep",
                     static_cast<int>(kMostNotes));
        return nullptr;
    }
    // Without a time the note keeps its start, which is what a plain move to another Fep needs.
    if (time == kScriptNotGiven) time = record->start;
    // Tests where the note would end, not where it starts: a 10 second note placed at 359995 would
    // end at 360005 and is refused.
    if (time + (static_cast<double>(record->end) - record->start) > kLongestFepSeconds) return FepTooLong();
    // Naming the note's own Fep as destination counts as staying, so the track passed to
    // NoteCopyTo is then -1.
    const bool elsewhere = destination != nullptr && destination->track != own->track;
    if (copy) {
        // A copy leaves the source unchanged, so the edit is opened only on the Fep that receives
        // the new note.
        FepObject* guarded = destination != nullptr ? destination : own;
        if (!ScriptBeginTrackEdit(guarded->fepId, -1, destination == nullptr, false, 1, true)) return nullptr;
    } else {
        // A move between Feps changes two of them, so the source note is guarded first and the
        // receiving Fep second. Both must succeed before anything is moved.
        if (!GuardNote(self, true, 1)) return nullptr;
        if (elsewhere && !ScriptBeginTrackEdit(destination->fepId, -1, false, false, 1, true)) return nullptr;
    }
    const int32_t target = destination != nullptr ? destination->track : own->track;
    const uint32_t index = NoteCopyTo(own->track, static_cast<uint32_t>(note->index), elsewhere ? target : -1, copy,
                                      static_cast<float>(time));
    if (index == kNoNoteIndex) {
        if (copy) {
            PyErr_SetString(PyExc_RuntimeError, "Note could not be copied");
        } else {
            SetScriptError(PyExc_RuntimeError, "Note could not be moved", ScriptSuffix::Report);
        }
        return nullptr;
    }
    // The returned index belongs to the note list of the track that now holds the note, so the
    // lookup below must use that track.
    const int32_t holder = elsewhere ? target : own->track;
    UpdateExtent(holder, &DLTracks[holder].noteLists[0].notes[index]);
    if (copy) {
        PyObject* owner = reinterpret_cast<PyObject*>(destination != nullptr ? destination : own);
        // Calling the type runs the normal construction for the copy, just as if a script had
        // built the Note from its Fep and index.
        return PyObject_CallFunction(reinterpret_cast<PyObject*>(&NoteType), "Oi", owner, static_cast<int>(index));
    }
    if (elsewhere) {
        // The deletion from the own track has already taken the object out of the old registry.
        Py_INCREF(destination);
        note->fep = destination;
        // The old Fep is released only after the new one is referenced and stored, so the note is
        // never left with an owner it does not hold.
        Py_DECREF(own);
        note->index = static_cast<int32_t>(index);
        // Filed last, when the object's Fep and index already describe its new place.
        if (!ScriptFepRegisterNote(destination, self)) return nullptr;
    }
    return Self(self);
}

}  // namespace

// The script object outlives the note it stood for: it stays with its index set to none and its
// cached values detached.
PyObject* NoteDeleteMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    NoteObject* note = Of(self);
    // The edit needs the note's index, so it is opened before the deletion and before the index is
    // cleared.
    if (!GuardNote(self, false)) return nullptr;
    const uint32_t fepId = note->fep->fepId;
    DLDeleteNote(static_cast<uint32_t>(note->index), note->fep->track, fepId, 0, true);
    // The deletion's index notice has already done this for a registered object.
    note->index = kScriptNoneIndex;
    if (!ScriptValuesDetach(&note->values)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* NoteCopyToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(self, arguments, keywords, true);
}

// Returns the same script object, so references a script already holds follow the note to its new
// place.
PyObject* NoteMoveToMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    return CopyOrMove(self, arguments, keywords, false);
}

// Sets the new times first, then rebuilds the body from a snapshot, scaled by the ratio of the new
// length to the old. Values outside the note's limits are pulled in rather than refused, apart
// from an end beyond the Fep limit.
PyObject* NoteStretchMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double start = kScriptNotGiven;
    double end = kScriptNotGiven;
    double duration = kScriptNotGiven;
    if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return nullptr;
    const DLNote* record = Record(self);
    // The limits are checked before the edit is opened, so a refused call leaves no edit behind. A
    // duration is measured from the current start.
    if ((end != kScriptNotGiven && end > kLongestFepSeconds) ||
        (duration != kScriptNotGiven && duration + record->start > kLongestFepSeconds)) {
        return FepTooLong();
    }
    if (!GuardNote(self, true)) return nullptr;
    const int32_t track = Of(self)->fep->track;
    DLNote* note = Record(self);
    // Copied by value because the start and end are overwritten below and the old length is still
    // needed for the ratio.
    const DLNote saved = *note;
    DLNoteData* snapshot = nullptr;
    // The stretch reads the old body from this copy while it changes the note's own. The copy is
    // made before any time changes, so running out of memory leaves the note as it was.
    if (note->part.body != nullptr &&
        NoteDataCopy(note->part.body, &snapshot, false, false, false, 0, nullptr, true, -1.0f, -1.0f, true) == 0) {
        PyErr_SetString(PyExc_MemoryError, "Could not stretch Note due to a memory allocation problem");
        return nullptr;
    }
    // A note never becomes shorter than one analysis frame.
    const auto step = static_cast<float>(DLTracks[track].timeStep);
    // A start is held between zero and one step before the end: for a note from 1.0 to 2.0 with a
    // step of 0.01, asking for 5 gives 1.99.
    if (start != kScriptNotGiven) note->start = std::max(0.0f, std::min(static_cast<float>(start), note->end - step));
    // Comes after the start is set, so the minimum length of one step is measured from the new
    // start.
    if (end != kScriptNotGiven) note->end = std::max(static_cast<float>(end), note->start + step);
    if (duration != kScriptNotGiven) note->end = note->start + std::max(static_cast<float>(duration), step);
    DLNoteApplyTimeEffects(note, track, nullptr, 0);
    const float before = saved.end - saved.start;
    // A note without a body has nothing to stretch, and an old length of zero would make the ratio
    // divide by zero.
    if (snapshot != nullptr && before > 0.0f) {
        // The factor is new length over old: a note going from 2 to 3 seconds is stretched by 1.5.
        NoteStretch(note, snapshot, (note->end - note->start) / before, kNoteStretchTime, track);
        DLNoteApplyTimeEffects(note, track, nullptr, 0);
    }
    if (snapshot != nullptr) {
        // This method owns the snapshot. The first call releases what the body holds and delete
        // frees the body itself.
        DLNoteDataDestroy(snapshot);
        delete snapshot;
    }
    UpdateExtent(track, note);
    return Self(self);
}

PyObject* NoteReverseMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    if (!GuardNote(self, true)) return nullptr;
    NoteReverseSlices(static_cast<uint32_t>(Of(self)->index), 0, -1, nullptr, Of(self)->fep->track);
    return Self(self);
}

// Turns the times into frame counts, inserts that many slices and returns a SliceRange over them,
// so a script can edit the new slices straight away.
PyObject* NoteInsertSlicesMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double duration = 0.0;
    double at = kScriptNotGiven;
    static const char* names[] = {"duration", "at", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "d|d", const_cast<char**>(names), &duration, &at)) {
        return nullptr;
    }
    if (duration <= 0.0) {
        PyErr_SetString(PyExc_ValueError, "'duration' must be greater than zero");
        return nullptr;
    }
    if (at != kScriptNotGiven && at < 0.0) {
        PyErr_SetString(PyExc_ValueError, "'at' must not be less than zero");
        return nullptr;
    }
    const DLNote* record = Record(self);
    // The resulting length is what counts: a 25 second note cannot take 6 more seconds, while 5
    // more are still accepted.
    if (static_cast<double>(record->end) - record->start + duration > kLongestNoteSeconds) {
        PyErr_Format(PyExc_RuntimeError, "Notes cannot be longer than %d seconds", kLongestNoteSeconds);
        return nullptr;
    }
    if (!GuardNote(self, true)) return nullptr;
    NoteObject* note = Of(self);
    const int32_t track = note->fep->track;
    DLNote* own = Record(self);
    // Without a position the slices are appended, because the frame count is the index just past
    // the last frame.
    const int32_t position = at == kScriptNotGiven
                                 ? ScriptNoteFrameCount(note)
                                 : static_cast<int32_t>(TimeToFrameCount(own, track, static_cast<float>(at)));
    // A duration shorter than one frame still inserts one slice.
    const auto count =
        std::max<int32_t>(1, static_cast<int32_t>(TimeToFrameCount(own, track, static_cast<float>(duration))));
    const int32_t inserted = NoteInsertSlices(own, position, count, false, track, static_cast<int32_t>(note->fep->fepId),
                                              static_cast<uint32_t>(note->index));
    // Fewer slices than asked for is treated as failure, because the range returned below would
    // otherwise cover frames that were not inserted.
    if (inserted < count) {
        PyErr_SetString(PyExc_RuntimeError, "Could not insert slices into Note");
        return nullptr;
    }
    UpdateExtent(track, own);
    // The last index is inclusive, hence the minus one: 5 slices inserted at 10 give the range 10
    // to 14.
    return PyObject_CallFunction(reinterpret_cast<PyObject*>(&SliceRangeType), "Oii", self, static_cast<int>(position),
                                 static_cast<int>(position + count - 1));
}

PyObject* NoteAdjustPitchMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double by = kScriptNotGiven;
    int formants = 0;
    static const char* names[] = {"by", "update_formants", nullptr};
    if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "|dp", const_cast<char**>(names), &by, &formants)) {
        return nullptr;
    }
    // Both arguments are optional in the format, so a missing shift has to be detected here by its
    // preset value.
    if (by == kScriptNotGiven) {
        PyErr_SetString(PyExc_TypeError, "'by' must be supplied");
        return nullptr;
    }
    if (!GuardNote(self, true)) return nullptr;
    TransposeNote(Of(self)->fep->track, static_cast<uint32_t>(Of(self)->index), 0, 0, 0, 0, 1, 0, -1, -1, true,
                  formants != 0, static_cast<float>(by));
    return Self(self);
}

PyObject* NoteAdjustFormantPitchMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double by = 0.0;
    if (!ParseByArgument(arguments, keywords, &by)) return nullptr;
    // No commit is requested, so a pending edit copy of the note is not committed first, unlike in
    // the pitch method above.
    if (!GuardNote(self, false)) return nullptr;
    // Shifting 1.0 yields the plain factor, which is worked out once and applied to every frame. A
    // shift of zero skips the calculation and uses exactly 1.
    const float factor = by == 0.0 ? 1.0f : ShiftBySemitones(1.0f, static_cast<float>(by));
    DLNoteData* body = ScriptNoteBody(Of(self));
    if (body != nullptr && body->formant != nullptr) {
        const int32_t frames = NoteDataPitchFrameCount(body);
        for (int32_t f = 0; f < frames; ++f) {
            // The clamp applies even with a factor of 1, so values already outside the range are
            // pulled in. A factor of 2 on 2000 Hz gives 2217, not 4000.
            body->formant[f] = std::clamp(factor * body->formant[f], kLowestFrequency, kHighestFrequency);
        }
    }
    return Self(self);
}

PyObject* NoteAdjustVolumeMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double by = 0.0;
    if (!ParseByArgument(arguments, keywords, &by)) return nullptr;
    if (!GuardNote(self, false)) return nullptr;
    const double gain = by == 0.0 ? 1.0 : DecibelsToGain(static_cast<float>(by));
    ForEachLayerFrame(ScriptNoteBody(Of(self)), [gain](uint16_t& amplitude, int16_t&) {
        // Scales the current value, not a reference copy, so repeated calls compound. The added
        // 0.5 rounds to nearest: gain 1.5 on 3 gives 5, and gain 2 on 20000 stops at 32767.
        amplitude = static_cast<uint16_t>(std::min(32767.0, gain * amplitude + 0.5));
    });
    return Self(self);
}

PyObject* NoteAdjustPanningMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    double by = 0.0;
    if (!ParseByArgument(arguments, keywords, &by)) return nullptr;
    if (!GuardNote(self, false)) return nullptr;
    ForEachLayerFrame(ScriptNoteBody(Of(self)), [by](uint16_t&, int16_t& pan) {
        // The shift is added as an angle, not to the stored pan value. From 30, a shift of 20
        // stops at 45, and shifting back by 20 then gives 25 rather than 30.
        const float angle = std::clamp(static_cast<float>(PanToAngle(pan) + by), -45.0f, 45.0f);
        pan = static_cast<int16_t>(AngleToPan(angle));
    });
    return Self(self);
}

PyObject* NoteEditsStartMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    // Takes the edit locks directly, without going through the track edit that the changing
    // methods open.
    ScriptTakeEditLocks();
    if (NoteEditsBegin(Of(self)->index, Of(self)->fep->track) == 0) {
        PyErr_SetString(PyExc_RuntimeError, "Could not set up multiple Note edits");
        return nullptr;
    }
    return Self(self);
}

PyObject* NoteEditsPauseMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    ScriptTakeEditLocks();
    // A result of zero means that no multiple edits were started on the note, which the script
    // sees as an error.
    if (NoteEditsPause(Of(self)->index, Of(self)->fep->track) == 0) {
        PyErr_SetString(PyExc_RuntimeError, "Note is not set up for multiple edits");
        return nullptr;
    }
    return Self(self);
}

PyObject* NoteEditsEndMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    ScriptTakeEditLocks();
    // No result is checked, so unlike pausing, this raises no error when no edits were started.
    NoteEditsEnd(Of(self)->index, Of(self)->fep->track);
    return Self(self);
}

PyObject* NoteAutoPhaseOnMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    // The flag is stored in the negative, so switching auto phase on clears the bit and switching
    // it off sets it.
    Record(self)->flags &= ~kNoteNoAutoPhase;
    return Self(self);
}

PyObject* NoteAutoPhaseOffMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    // The edit is opened only when the note has an edit copy, which is then committed before the
    // flag changes. Without a copy the flag is set directly.
    if (NoteEditCopyExists(Of(self)->fep->fepId, Record(self)) != 0 && !GuardNote(self, true)) return nullptr;
    Record(self)->flags |= kNoteNoAutoPhase;
    return Self(self);
}

PyObject* NotePlayMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    DLPlayNote(Of(self)->fep->track, static_cast<uint32_t>(Of(self)->index));
    return Self(self);
}

// Makes sure the track has a layer to use, ties the note to it, then gives that layer a sound and
// the note the default palette effect. When the track or its layers cannot be had, the note is
// returned as it is, without an error.
PyObject* NoteApplyDefaultsMethod(PyObject* self, PyObject* arguments, PyObject* keywords) {
    if (!NoteValidate(self, nullptr)) return nullptr;
    if (!NoArguments(arguments, keywords)) return nullptr;
    ScriptTakeEditLocks();
    const int32_t track = Of(self)->fep->track;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return Self(self);
    // Runs before the tables and the note record are read, so that what follows works on the state
    // after any default layer has been set up.
    if (record->layerCount == 0 || DLFirstSelectedLayerIndex(track) < 0) LayerApplyDefaults(track, true);
    DLTrackTables* tables = DLTrackTablesOf(record);
    DLNote* note = Record(self);
    if (record->layerCount == 0 || tables == nullptr || note == nullptr) return Self(self);
    // Asked again because the defaults may have changed the selection. If there is still none,
    // layer 0 is used, which exists because the layer count was just checked.
    const int32_t selected = DLFirstSelectedLayerIndex(track);
    DLLayer* layer = &tables->layers[selected >= 0 ? selected : 0];
    DLNoteData* body = note->part.body;
    if (body != nullptr) {
        body->layerBlock[0].layerId = layer->id;
        // A lone one-layer harmonic (a note drawn by hand) is given a steady, audible level.
        if (body->harmonicCount == 1 && body->layerCounts[0] == 1) {
            body->flags = static_cast<int16_t>(body->flags | kNoteDataNoJoin);
            const int32_t frames = NoteDataFrameCount(body);
            // With a single layer the amplitude array is exactly one run of frames, so no layer
            // offset is needed.
            for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[t] = kDefaultHarmonicLevel;
        }
    }
    DLEnsureLayerSound(layer, !InputLayerRecordingActive(false, false));
    DLNoteApplyPaletteEffect(kDefaultSoundPaletteKey, static_cast<uint32_t>(Of(self)->index), track, 0);
    return Self(self);
}
