// Validators of the script objects and the model records behind them (see script_validators.h).
// Relies on the track table, note bodies, the FepList lookup and script_api/indexed_range.h for the
// well-formed test. Main thread, interpreter lock held.
#include "script_api/script_validators.h"

#include "document/feps/fep_cuts.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "script_api/indexed_range.h"
#include "script_api/script_error_texts.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// Goes with errors for null or wrongly typed objects and for indexes that do not fit the model.
// Deleted notes, slices, layer slices and bars, and ids absent from the FepList, get
// ScriptSuffix::None instead.
constexpr ScriptSuffix kReport = ScriptSuffix::Report;

// Callers return this result as their own answer, so it has to be false. The plain text names the
// missing object itself; the labelled one has a %s for the object the script used.
bool Fail(const char* plain, const char* labelled, const char* label, ScriptSuffix suffix) {
    return SetScriptErrorEither(PyExc_RuntimeError, plain, labelled, label, suffix);
}

// Looks the id up in the FepList: "Fep not found" when absent, "FepCut not found" for a cut index
// past the entry's cuts.
bool FepListed(uint32_t fepId, const char* label) {
    // Both start at -1, so an entry still negative after the lookup counts as absent and a
    // negative cut as an id that names no cut.
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    if (entry < 0) return Fail("Fep not found", "%s is from a missing Fep", label, ScriptSuffix::None);
    // Must follow the entry test, because entry indexes FepListEntries here. With cutCount 2, cuts
    // 0 and 1 pass, 2 fails and -1 skips the test.
    if (cut >= 0 && cut >= FepListEntries[entry].cutCount) {
        return Fail("FepCut not found", "%s is from a missing FepCut", label, ScriptSuffix::None);
    }
    return true;
}

// Keeps the outermost label on the way up the owner chain. LayerSliceValidate passes "LayerSlice",
// so a Fep missing five levels up is still reported as "LayerSlice is from a missing Fep";
// NoteValidate called with null reports it under "Note".
const char* LabelOr(const char* label, const char* own) { return label != nullptr ? label : own; }

}  // namespace

// With resolve set, success guarantees a track index that callers may use on DLTracks at once.
// With it clear, a Fep whose track is still unresolved also passes, so DLTracks must not be
// indexed on the strength of that answer alone.
bool ScriptValidateFep(PyObject* object, bool resolve, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &FepType)) {
        return Fail("Fep not found (1)", "%s is from a missing Fep (1)", label, kReport);
    }
    auto* fep = reinterpret_cast<FepObject*>(object);
    // fepId is unsigned, so the none marker is cast to the same type before the comparison.
    if (fep->fepId == static_cast<uint32_t>(kScriptNoneIndex)) {
        return Fail("Fep not found", "%s is from a missing Fep", label, ScriptSuffix::None);
    }
    if (resolve) {
        // A track stored by an earlier call only needs its id confirmed in the FepList. Otherwise
        // FepIdToTrack writes the track into the object itself, and the range test below, not a
        // return value, decides whether that worked.
        if (fep->track != kScriptNoneIndex) {
            if (!FepListed(fep->fepId, label)) return false;
        } else {
            FepIdToTrack(fep->fepId, &fep->track, 1);
        }
        // Also catches a stored track that has fallen outside the table since it was resolved:
        // with DLNumTracks at 4, tracks 0 to 3 pass.
        if (fep->track < 0 || static_cast<uint32_t>(fep->track) >= DLNumTracks) {
            return Fail("Fep not found (2)", "%s is from a missing Fep (2)", label, kReport);
        }
        return true;
    }
    // The check-only path leaves fep->track as it is and tests its range only when one has been
    // stored.
    if (!FepListed(fep->fepId, label)) return false;
    if (fep->track != kScriptNoneIndex && (fep->track < 0 || static_cast<uint32_t>(fep->track) >= DLNumTracks)) {
        return Fail("Fep not found (3)", "%s is from a missing Fep (3)", label, kReport);
    }
    return true;
}

// After success the Fep's track is resolved, the index lies inside the track's first note list and
// the note has a body. The harmonic and layer validators rely on that last point when they
// dereference ScriptNoteBody without a null test.
bool NoteValidate(PyObject* object, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &NoteType)) {
        return Fail("Note not found (1)", "%s is from a missing Note (1)", label, kReport);
    }
    auto* note = reinterpret_cast<NoteObject*>(object);
    // Tested before the Fep, so that a deleted note gets its own message whatever the state of its
    // Fep.
    if (note->index == kScriptNoneIndex) {
        return Fail("Note not found - has it been deleted?", "%s is from a missing Note - has it been deleted?",
                    label, ScriptSuffix::None);
    }
    // resolve must be true, since the next statement indexes DLTracks with the track it stores.
    if (!ScriptValidateFep(reinterpret_cast<PyObject*>(note->fep), true, LabelOr(label, "Note"))) return false;
    const DLTrack& track = DLTracks[note->fep->track];
    if (note->index < 0 || static_cast<uint32_t>(note->index) >= track.noteLists[0].count) {
        return Fail("Note not found (2)", "%s is from a missing Note (2)", label, kReport);
    }
    // A note that exists but has no body raises TypeError when validated directly, and
    // RuntimeError when reached through another object whose label is given.
    if (track.noteLists[0].notes[note->index].part.body == nullptr) {
        if (label == nullptr) {
            return SetScriptError(PyExc_TypeError, "Note contains invalid slice data", ScriptSuffix::ReportWithFep);
        }
        return SetScriptError(PyExc_RuntimeError, "%s is from a Note that contains invalid slice data", kReport,
                              label);
    }
    return true;
}

bool SliceRangeValidate(PyObject* object, const char* label) {
    if (object == nullptr) return SetScriptError(PyExc_RuntimeError, "SliceRange not found (1)", kReport);
    if (!PyObject_TypeCheck(object, &SliceRangeType)) {
        return SetScriptError(PyExc_RuntimeError, "SliceRange not found (2)", kReport);
    }
    auto* range = reinterpret_cast<SliceRangeObject*>(object);
    if (!NoteValidate(reinterpret_cast<PyObject*>(range->note), LabelOr(label, "SliceRange"))) return false;
    // last is inclusive: in a note of 10 frames 9 passes and 10 fails. A negative last is not
    // compared with the frame count; IndexedRangeIsWellFormed alone judges it. The count is only
    // meaningful once the note has been validated above.
    if (!IndexedRangeIsWellFormed(&range->range) ||
        (range->range.last >= 0 && range->range.last >= ScriptNoteFrameCount(range->note))) {
        return SetScriptError(PyExc_RuntimeError, "SliceRange not found (2)", kReport);
    }
    return true;
}

bool HarmonicValidate(PyObject* object, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &HarmonicType)) {
        return Fail("Harmonic not found (1)", "%s is from a missing Harmonic (1)", label, kReport);
    }
    auto* harmonic = reinterpret_cast<HarmonicObject*>(object);
    if (!SliceRangeValidate(reinterpret_cast<PyObject*>(harmonic->sliceRange), LabelOr(label, "Harmonic"))) {
        return false;
    }
    // Cannot be null here, because SliceRangeValidate has passed the note through NoteValidate.
    const DLNoteData* body = ScriptNoteBody(harmonic->sliceRange->note);
    // The index has to fit both the fixed maximum and this note's own count: with harmonicCount
    // 12, index 11 passes and 12 fails. LayerValidate then uses it as a subscript of layerCounts.
    if (harmonic->index < 0 || harmonic->index >= static_cast<int32_t>(kMaxHarmonics) ||
        harmonic->index >= body->harmonicCount) {
        return Fail("Harmonic not found (2)", "%s is from a missing Harmonic (2)", label, kReport);
    }
    return true;
}

bool LayerValidate(PyObject* object, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &LayerType)) {
        return Fail("Layer not found (1)", "%s is from a missing Layer (1)", label, kReport);
    }
    auto* layer = reinterpret_cast<LayerObject*>(object);
    if (!HarmonicValidate(reinterpret_cast<PyObject*>(layer->harmonic), LabelOr(label, "Layer"))) return false;
    const DLNoteData* body = ScriptNoteBody(layer->harmonic->sliceRange->note);
    // Layers are counted per harmonic. If layerCounts[3] is 2, a layer of harmonic 3 may have
    // index 0 or 1, even when another harmonic of the note has more.
    if (layer->index < 0 || layer->index >= static_cast<int32_t>(kMaxHarmonicLayers) ||
        layer->index >= body->layerCounts[layer->harmonic->index]) {
        return Fail("Layer not found (2)", "%s is from a missing Layer (2)", label, kReport);
    }
    return true;
}

bool SliceValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &SliceType)) {
        return SetScriptError(PyExc_RuntimeError, "Slice not found (1)", kReport);
    }
    auto* slice = reinterpret_cast<SliceObject*>(object);
    // SliceDeleteMethod sets this marker and also clears slice->note, so the test must come before
    // NoteValidate; otherwise a deleted slice would be reported as coming from a missing Note.
    if (slice->index == kScriptNoneIndex) {
        return SetScriptError(PyExc_RuntimeError, "Slice not found - has it been deleted?", ScriptSuffix::None);
    }
    if (!NoteValidate(reinterpret_cast<PyObject*>(slice->note), "Slice")) return false;
    // The range is optional. A slice made without one is checked against its note only.
    if (slice->sliceRange != nullptr && !SliceRangeValidate(slice->sliceRange, "Slice")) return false;
    if (slice->index < 0 || slice->index >= ScriptNoteFrameCount(slice->note)) {
        return SetScriptError(PyExc_RuntimeError, "Slice not found (2)", kReport);
    }
    return true;
}

bool LayerSliceValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &LayerSliceType)) {
        return SetScriptError(PyExc_RuntimeError, "LayerSlice not found (1)", kReport);
    }
    auto* slice = reinterpret_cast<LayerSliceObject*>(object);
    // Checked before the owner chain, so deletion is reported ahead of a fault in the layer or
    // anything above it.
    if (slice->index == kScriptNoneIndex) {
        return SetScriptError(PyExc_RuntimeError, "LayerSlice not found - has it been deleted?",
                              ScriptSuffix::None);
    }
    if (!LayerValidate(reinterpret_cast<PyObject*>(slice->layer), "LayerSlice")) return false;
    // The index counts frames of the whole note, not of the slice range. Every link followed here
    // was confirmed by LayerValidate.
    if (slice->index < 0 || slice->index >= ScriptNoteFrameCount(slice->layer->harmonic->sliceRange->note)) {
        return SetScriptError(PyExc_RuntimeError, "LayerSlice not found (2)", kReport);
    }
    return true;
}

bool BarValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &BarType)) {
        return SetScriptError(PyExc_RuntimeError, "Bar not found (1)", kReport);
    }
    auto* bar = reinterpret_cast<BarObject*>(object);
    // Runs before the deleted test, unlike in NoteValidate: a deleted bar whose Fep is also gone
    // reports the Fep. It also resolves the track used for barCount below.
    if (!ScriptValidateFep(reinterpret_cast<PyObject*>(bar->fep), true, "Bar")) return false;
    if (bar->index == kScriptNoneIndex) {
        return SetScriptError(PyExc_RuntimeError, "Bar not found - has it been deleted?", ScriptSuffix::None);
    }
    if (bar->index < 0 || static_cast<uint32_t>(bar->index) >= DLTracks[bar->fep->track].barCount) {
        return SetScriptError(PyExc_RuntimeError, "Bar not found (2)", kReport);
    }
    return true;
}

// The label is ignored; a missing Fep is reported under "BarRange" whatever the caller passes.
bool BarRangeValidate(PyObject* object, const char* /*label*/) {
    if (object == nullptr) return SetScriptError(PyExc_RuntimeError, "BarRange not found (1)", kReport);
    if (!PyObject_TypeCheck(object, &BarRangeType)) {
        return SetScriptError(PyExc_RuntimeError, "BarRange not found (3)", kReport);
    }
    auto* range = reinterpret_cast<BarRangeObject*>(object);
    if (!ScriptValidateFep(reinterpret_cast<PyObject*>(range->fep), true, "BarRange")) return false;
    // last is inclusive, so with 16 bars 15 is inside and 16 is not. A negative last counts as
    // inside here and is left to the well-formed test; testing the sign first also keeps it out of
    // the unsigned cast.
    const bool inside = range->range.last < 0 ||
                        static_cast<uint32_t>(range->range.last) < DLTracks[range->fep->track].barCount;
    if (!IndexedRangeIsWellFormed(&range->range) || !inside) {
        return SetScriptError(PyExc_RuntimeError, "BarRange not found (2)", kReport);
    }
    return true;
}

bool HarmonicGroupValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &HarmonicGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "HarmonicGroup not found", kReport);
    }
    // The three group types share BodyGroupObject, and the owner's type depends on which group it
    // is. The type test above selects the right validator, which in turn checks the owner for null
    // and type.
    return SliceRangeValidate(reinterpret_cast<BodyGroupObject*>(object)->owner, "HarmonicGroup");
}

bool LayerGroupValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &LayerGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "LayerGroup not found", kReport);
    }
    return HarmonicValidate(reinterpret_cast<BodyGroupObject*>(object)->owner, "LayerGroup");
}

bool LayerSliceGroupValidate(PyObject* object) {
    if (object == nullptr || !PyObject_TypeCheck(object, &LayerSliceGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "LayerSliceGroup not found", kReport);
    }
    return LayerValidate(reinterpret_cast<BodyGroupObject*>(object)->owner, "LayerSliceGroup");
}

bool ScriptNoteGroupValidate(PyObject* object, const char* label) {
    if (object == nullptr || !PyObject_TypeCheck(object, &NoteGroupType)) {
        return SetScriptError(PyExc_RuntimeError, "NoteGroup not found (1)", kReport);
    }
    const uint32_t setId = reinterpret_cast<NoteGroupObject*>(object)->setId;
    // The marker is tested first, so NoteSetFind is not asked for an id that stands for no set.
    if (setId == static_cast<uint32_t>(kScriptNoneIndex) || NoteSetFind(setId) == nullptr) {
        return SetScriptError(PyExc_RuntimeError, "NoteGroup not found (2)", kReport);
    }
    return ScriptValidateFep(reinterpret_cast<PyObject*>(reinterpret_cast<NoteGroupObject*>(object)->fep), true,
                             LabelOr(label, "NoteGroup"));
}

// Reads only the stored track: it does not resolve one, consult the FepList or set an error. Call
// it after a validator that resolves.
DLTrack* ScriptFepTrackRecord(const FepObject* fep) {
    if (fep == nullptr || fep->track < 0 || static_cast<uint32_t>(fep->track) >= DLNumTracks) return nullptr;
    return &DLTracks[fep->track];
}

// Repeats the index test of NoteValidate silently, so a stale note yields null rather than a
// pointer past the list.
DLNote* ScriptNoteRecord(const NoteObject* note) {
    if (note == nullptr) return nullptr;
    DLTrack* track = ScriptFepTrackRecord(note->fep);
    if (track == nullptr || note->index < 0 || static_cast<uint32_t>(note->index) >= track->noteLists[0].count) {
        return nullptr;
    }
    return &track->noteLists[0].notes[note->index];
}

DLNoteData* ScriptNoteBody(const NoteObject* note) {
    DLNote* record = ScriptNoteRecord(note);
    return record == nullptr ? nullptr : record->part.body;
}

// Returning 0 without a body makes the validators' "index >= count" tests refuse every index.
int32_t ScriptNoteFrameCount(const NoteObject* note) {
    const DLNoteData* body = ScriptNoteBody(note);
    return body == nullptr ? 0 : NoteDataFrameCount(body);
}
