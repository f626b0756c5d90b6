// The live script objects of notes following frame edits and body replacements (see
// script_note_invalidation.h and script_slice_notices.h); frame edits reach the Harmonics of the note's
// slice ranges too. Relies on the Fep object's note registry, the registry walks of
// script_api/script_registry.h and the validators. Main thread; the notices take the interpreter lock
// and never raise.
#include "script_api/script_note_invalidation.h"

#include <vector>

#include "script_api/indexed_range.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_registry.h"
#include "script_api/script_slice_notices.h"
#include "script_api/script_validators.h"
#include "script_api/slice_range_type.h"
#include "scripting/host/python_host.h"
#include "storage/undo_change_set.h"

namespace {

// Runs visit on every live Note registered under the note index of the Fep's live, valid object, with
// the interpreter lock held.
template <typename Visit>
void ForEachNoteObject(uint32_t fepId, uint32_t noteIndex, Visit visit) {
    if (fepId == static_cast<uint32_t>(kScriptNoneIndex) || noteIndex >= static_cast<uint32_t>(kScriptNoneIndex) ||
        !Py_IsInitialized()) {
        return;
    }
    const int32_t state = ScriptGILEnsure();
    PyObject* fep = ScriptFindFepObject(fepId);
    if (fep != nullptr && ScriptValidateFep(fep, true, nullptr)) {
        ScriptRegistry* notes = reinterpret_cast<FepObject*>(fep)->notes;
        std::vector<PyObject*> found;
        if (notes != nullptr) {
            auto [first, last] = notes->equal_range(static_cast<int32_t>(noteIndex));
            for (auto it = first; it != last; ++it) {
                PyObject* object = ScriptWeakTarget(it->second);
                if (object == nullptr || !PyObject_TypeCheck(object, &NoteType)) continue;
                Py_INCREF(object);
                found.push_back(object);
            }
        }
        // The registry may change while a Note is visited: the Notes were collected first.
        for (PyObject* object : found) {
            visit(reinterpret_cast<NoteObject*>(object));
            Py_DECREF(object);
        }
    }
    PyErr_Clear();
    Py_XDECREF(fep);
    ScriptGILRelease(state);
}

// New references to the note's live slice ranges (passing edits on may release objects).
std::vector<SliceRangeObject*> LiveSliceRanges(const NoteObject* note) {
    std::vector<SliceRangeObject*> ranges;
    if (note->sliceRanges == nullptr) return ranges;
    for (PyObject* reference : *note->sliceRanges) {
        PyObject* range = ScriptWeakTarget(reference);
        if (range == nullptr || !PyObject_TypeCheck(range, &SliceRangeType)) continue;
        Py_INCREF(range);
        ranges.push_back(reinterpret_cast<SliceRangeObject*>(range));
    }
    return ranges;
}

// Every object of the registry reports itself deleted and leaves it.
void ForgetAll(ScriptRegistry* registry) {
    if (registry == nullptr) return;
    for (auto& entry : *registry) {
        ScriptRegistrySetIndex(entry.second, kScriptNoneIndex);
        Py_XDECREF(entry.second);
    }
    registry->clear();
}

// The LayerSlices reached through the range's live Harmonics and their live Layers.
void ForgetLayerSlices(const SliceRangeObject* range) {
    if (range->harmonics == nullptr) return;
    for (const auto& harmonicEntry : *range->harmonics) {
        auto* harmonic = reinterpret_cast<HarmonicObject*>(ScriptWeakTarget(harmonicEntry.second));
        if (harmonic == nullptr || harmonic->layers == nullptr) continue;
        for (const auto& layerEntry : *harmonic->layers) {
            auto* layer = reinterpret_cast<LayerObject*>(ScriptWeakTarget(layerEntry.second));
            if (layer != nullptr) ForgetAll(layer->slices);
        }
    }
}

}  // namespace

void NoteInvalidateDependents(PyObject* object) {
    if (!NoteValidate(object, nullptr)) {
        PyErr_Clear();
        return;
    }
    auto* note = reinterpret_cast<NoteObject*>(object);
    ForgetAll(note->slices);
    if (note->sliceRanges != nullptr) {
        for (PyObject* reference : *note->sliceRanges) {
            PyObject* range = ScriptWeakTarget(reference);
            if (range == nullptr || !PyObject_TypeCheck(range, &SliceRangeType)) continue;
            auto* record = reinterpret_cast<SliceRangeObject*>(range);
            record->range.first = kEmptyRangeFirst;
            record->range.last = kEmptyRangeLast;
            ForgetLayerSlices(record);
        }
    }
    Py_CLEAR(note->slicesObject);
}

void ScriptInvalidateNoteObjects(uint32_t fepId, uint32_t noteIndex) {
    ForEachNoteObject(fepId, noteIndex,
                      [](NoteObject* note) { NoteInvalidateDependents(reinterpret_cast<PyObject*>(note)); });
}

void ScriptInvalidateNoteObjects(const UndoChangeEntry* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) ScriptInvalidateNoteObjects(entries[i].fepId, entries[i].noteIndex);
}

void NoteShiftFrames(uint32_t fepId, uint32_t noteIndex, int32_t position, int32_t count) {
    if (count == 0) return;
    ForEachNoteObject(fepId, noteIndex, [position, count](NoteObject* note) {
        ScriptRegistryShift(note->slices, note->sliceRanges, position, count);
        for (SliceRangeObject* range : LiveSliceRanges(note)) {
            SliceRangeForwardInsertDelete(range, position, count);
            Py_DECREF(range);
        }
    });
}

void NoteMoveFrames(uint32_t fepId, uint32_t noteIndex, int32_t from, int32_t to, int32_t count) {
    if (from == to || count == 0) return;
    ForEachNoteObject(fepId, noteIndex, [from, to, count](NoteObject* note) {
        ScriptRegistryMove(note->slices, note->sliceRanges, from, to, count);
        for (SliceRangeObject* range : LiveSliceRanges(note)) {
            SliceRangeForwardMove(range, from, to, count);
            Py_DECREF(range);
        }
    });
}
