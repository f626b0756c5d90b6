// The registries of quendal.Fep objects and the notices that keep them true (see
// fep_object_registries.h). Relies on the registry walks of script_api/script_registry.h, the Fep
// registry of the singleton, the Note's dependents invalidation and the capture and fepping flags of
// the document. Main thread; every notice takes the interpreter lock for its run and never raises.
#include "script_api/fep_object_registries.h"

#include <utility>
#include <vector>

#include "document/document_changes.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "platform/task.h"
#include "script_api/fep_list_types.h"
#include "script_api/note_group_type.h"
#include "script_api/quendal_singleton.h"
#include "script_api/script_note_invalidation.h"
#include "script_api/script_registry.h"
#include "script_api/script_validators.h"
#include "script_api/undo_script_notices.h"
#include "scripting/host/python_host.h"
#include "document/notes/undo_note_map.h"

namespace {

// Holds the interpreter lock for a notice's run.
class InterpreterLock {
public:
    // Ties the lock to a scope: the state from the ensure call goes back to the matching release
    // when the notice returns by any path, early returns included. Copying is deleted so that one
    // ensure can't be released twice.
    InterpreterLock() : state_(ScriptGILEnsure()) {}
    ~InterpreterLock() { ScriptGILRelease(state_); }
    InterpreterLock(const InterpreterLock&) = delete;
    InterpreterLock& operator=(const InterpreterLock&) = delete;

private:
    int32_t state_;
};

// Note notices wait while the track is being filled by a capture or a fep, and run on the main thread only.
bool NoteNoticesAllowed() { return IsMainTask() && !FeppingInProgress && !CaptureRecording(); }

// The live Fep object of the id when it validates with its track resolved (new reference), else null with
// no error set. Interpreter lock held.
FepObject* ValidFepObject(uint32_t fepId) {
    // The none index is refused before the registry is searched. The caller owns the reference it
    // gets back and drops it once the notice is done, while the lock is still held.
    if (fepId == static_cast<uint32_t>(kScriptNoneIndex) || !Py_IsInitialized()) return nullptr;
    PyObject* fep = ScriptFindFepObject(fepId);
    if (fep == nullptr) return nullptr;
    // Validation may raise, but a notice has no script caller to report to. The error is cleared
    // and the reference from the lookup given back before null is returned, so callers just stop.
    if (!ScriptValidateFep(fep, true, nullptr)) {
        PyErr_Clear();
        Py_DECREF(fep);
        return nullptr;
    }
    return reinterpret_cast<FepObject*>(fep);
}

// Each valid NoteGroup of the Fep hears of the removed note indexes, highest first, so that its
// running loops keep their place.
void TellNoteGroupsOfRemoval(FepObject* fep, uint32_t position, int64_t removed) {
    if (fep->noteGroups == nullptr) return;
    for (PyObject* reference : *fep->noteGroups) {
        PyObject* group = ScriptWeakTarget(reference);
        if (group == nullptr) continue;
        // One group that fails validation is skipped with its error cleared, so the remaining
        // groups still hear of the removal.
        if (!ScriptNoteGroupValidate(group, nullptr)) {
            PyErr_Clear();
            continue;
        }
        // For position 5 and removed 3 the groups are told 7, 6, 5. Going downwards keeps the
        // indexes still to be told correct, since taking out a higher note doesn't renumber a
        // lower one. The index is signed 64-bit so that the loop can end below zero when position
        // is 0.
        for (int64_t index = position + removed - 1; index >= static_cast<int64_t>(position); --index) {
            ScriptNoteGroupShiftIterators(group, static_cast<uint32_t>(index), true);
        }
    }
}

// A positive count means notes inserted at position, a negative one notes removed from there.
void NotesShifted(uint32_t fepId, uint32_t position, int32_t count) {
    if (count == 0 || !NoteNoticesAllowed()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    // Only a removal is passed on to the NoteGroups here. Widening the count before negating it
    // keeps the lowest 32-bit value from overflowing.
    if (count < 0) TellNoteGroupsOfRemoval(fep, position, -static_cast<int64_t>(count));
    // Registry keys are signed 32-bit, so a position above that range can't have a Note filed at
    // or after it and the shift is skipped.
    if (static_cast<int64_t>(position) <= INT32_MAX) {
        ScriptRegistryShift(fep->notes, nullptr, static_cast<int32_t>(position), count);
    }
    Py_DECREF(fep);
}

void NotesSwapped(uint32_t fepId, uint32_t a, uint32_t b) {
    if (a == b || !NoteNoticesAllowed()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    // With a = 2 and b = 7, the Note filed under 2 gets index 7 and the one under 7 gets index 2.
    // If just one of them has a live object, that one still moves.
    if (fep->notes != nullptr) {
        // Moved entries wait in a separate registry. Put back during the walk, an entry could be
        // met again under its new key and swapped back.
        ScriptRegistry swapped;
        const auto ia = static_cast<int32_t>(a);
        const auto ib = static_cast<int32_t>(b);
        for (auto it = fep->notes->begin(); it != fep->notes->end();) {
            if (it->first != ia && it->first != ib) {
                ++it;
                continue;
            }
            const int32_t other = it->first == ia ? ib : ia;
            ScriptRegistrySetIndex(it->second, other);
            // The same weak reference is carried over to the new key, so no reference count
            // changes.
            swapped.emplace(other, it->second);
            it = fep->notes->erase(it);
        }
        // Entries under both keys were erased in the walk, so the merge meets no entry already
        // holding either key.
        fep->notes->merge(swapped);
    }
    Py_DECREF(fep);
}

void NotesReordered(uint32_t fepId, const uint32_t* oldToNew, uint32_t count) {
    if (oldToNew == nullptr || !NoteNoticesAllowed()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    // The map is passed as oldToNew with null records, which meets the rebuild's demand for
    // exactly one of the two.
    ScriptFepRebuildNoteRegistry(fep, oldToNew, nullptr, count);
    Py_DECREF(fep);
}

void BarsShifted(uint32_t fepId, uint32_t position, int32_t count) {
    // Tests the main task alone, not NoteNoticesAllowed, so a bar shift is also applied while a
    // capture or a fep is running.
    if (fepId == static_cast<uint32_t>(kScriptNoneIndex) || count == 0 || !IsMainTask()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    if (static_cast<int64_t>(position) <= INT32_MAX) {
        // Ranges are handed over together with the bars, because a BarRange refers to bar
        // positions that the same shift changes.
        ScriptRegistryShift(fep->bars, fep->ranges, static_cast<int32_t>(position), count);
    }
    Py_DECREF(fep);
}

void BarsMoved(uint32_t fepId, uint32_t from, uint32_t to, uint32_t count) {
    // The range tests come before the casts to int32_t below. A negative 32-bit field of the
    // change record, once cast to unsigned, lies above INT32_MAX and is refused here as well.
    if (from == to || count < 1 || from > INT32_MAX || to > INT32_MAX || count > INT32_MAX) return;
    if (!NoteNoticesAllowed()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    ScriptRegistryMove(fep->bars, fep->ranges, static_cast<int32_t>(from), static_cast<int32_t>(to),
                       static_cast<int32_t>(count));
    Py_DECREF(fep);
}

// The listeners ScriptInstallIndexNotices added, kept so that a second install replaces them.
std::vector<DocumentChangeListenerId> indexListeners;

}  // namespace

bool ScriptFepRegisterNote(FepObject* fep, PyObject* note) {
    // The key is the index the Note holds at this moment, so it has to be set before registering;
    // later notices find the Note by that key.
    return ScriptRegistryAdd(fep->notes, reinterpret_cast<NoteObject*>(note)->index, note);
}

bool ScriptFepRegisterBar(FepObject* fep, PyObject* bar) {
    return ScriptRegistryAdd(fep->bars, reinterpret_cast<BarObject*>(bar)->index, bar);
}

bool ScriptFepRegisterNoteGroup(FepObject* fep, PyObject* group) { return ScriptDependentsAdd(fep->noteGroups, group); }

bool ScriptFepRegisterRange(FepObject* fep, PyObject* range) { return ScriptDependentsAdd(fep->ranges, range); }

bool ScriptFepRegisterFepcutGroup(FepObject* fep, PyObject* group) {
    return ScriptDependentsAdd(fep->fepcutGroups, group);
}

void ScriptFepCutsChanged(FepObject* fep, int32_t cut, bool removed) {
    if (fep == nullptr || fep->fepcutGroups == nullptr) return;
    // Groups are held by weak reference: one that has died gives a null target and is passed over,
    // and one that fails validation doesn't stop the others from being told.
    for (PyObject* reference : *fep->fepcutGroups) {
        PyObject* group = ScriptWeakTarget(reference);
        if (group == nullptr) continue;
        if (!FepcutGroupValidate(group)) {
            PyErr_Clear();
            continue;
        }
        FepcutGroupShiftIterators(group, cut, removed);
    }
}

void ScriptFepUnregisterNoteGroup(FepObject* fep, PyObject* group) { ScriptDependentsRemove(fep->noteGroups, group); }

void ScriptFepUnregisterRange(FepObject* fep, PyObject* range) { ScriptDependentsRemove(fep->ranges, range); }

void ScriptFepRebuildNoteRegistry(FepObject* fep, const uint32_t* oldToNew, const UndoNoteMapEntry* records,
                                  uint32_t count) {
    // Comparing the two null tests returns both when neither map is given and when both are.
    if ((oldToNew == nullptr) == (records == nullptr) || fep->notes == nullptr) return;
    // A fresh registry is filled because a new index may equal an old key not yet visited. With
    // oldToNew {2, 0, 1}, the Note under 0 goes to 2 while the Note under 2 goes to 1.
    ScriptRegistry rebuilt;
    for (auto& entry : *fep->notes) {
        if (entry.first < 0 || static_cast<uint32_t>(entry.first) >= count) continue;
        PyObject* object = ScriptWeakTarget(entry.second);
        if (object == nullptr || !PyObject_TypeCheck(object, &NoteType)) continue;
        // The weak target comes without a reference of its own, so one is held while the Note is
        // changed and its dependents are invalidated.
        Py_INCREF(object);
        auto* note = reinterpret_cast<NoteObject*>(object);
        const uint32_t key = static_cast<uint32_t>(entry.first);
        const uint32_t newIndex = oldToNew != nullptr ? oldToNew[key] : records[key].newIndex;
        // The unsigned comparison takes the none index and everything above it as gone; such a
        // Note isn't added to the rebuilt registry.
        if (newIndex >= static_cast<uint32_t>(kScriptNoneIndex)) {
            note->index = kScriptNoneIndex;
        } else {
            note->index = static_cast<int32_t>(newIndex);
            if (records != nullptr && records[key].changed != 0) NoteInvalidateDependents(object);
            if (!ScriptRegistryAdd(&rebuilt, note->index, object)) PyErr_Clear();
        }
        Py_DECREF(object);
    }
    // After the swap the local registry holds the old entries. Their weak references are released
    // by hand, since destroying the container would not do it; the new entries got theirs from
    // ScriptRegistryAdd.
    fep->notes->swap(rebuilt);
    for (auto& entry : rebuilt) Py_XDECREF(entry.second);
}

void ScriptFepNotesRestored(uint32_t fepId, const UndoNoteMapEntry* map, uint32_t count) {
    if (map == nullptr || !NoteNoticesAllowed()) return;
    InterpreterLock lock;
    FepObject* fep = ValidFepObject(fepId);
    if (fep == nullptr) return;
    if (fep->noteGroups != nullptr) {
        for (PyObject* reference : *fep->noteGroups) {
            PyObject* group = ScriptWeakTarget(reference);
            if (group == nullptr) continue;
            if (ScriptNoteGroupValidate(group, nullptr)) {
                // Running loops are ended rather than shifted: a restore can renumber notes in any
                // order, which no single insert or removal step describes.
                ScriptNoteGroupEndIterators(group);
            } else {
                PyErr_Clear();
            }
        }
    }
    ScriptFepRebuildNoteRegistry(fep, nullptr, map, count);
    Py_DECREF(fep);
}

void ScriptInstallIndexNotices() {
    // Earlier listeners go first. Left in place, they would answer each change a second time, and
    // an insertion of 2 bars would move the indexes by 4.
    for (const DocumentChangeListenerId id : indexListeners) StopListeningToDocumentChanges(id);
    indexListeners.clear();
    // The answer is a plain function pointer, so the lambdas below can't capture anything and take
    // all they need from the record.
    const auto listen = [](DocumentChange change, void (*answer)(const DocumentChangeRecord&)) {
        indexListeners.push_back(ListenToDocumentChanges(change, answer));
    };
    listen(DocumentChange::BarIndexesShifted, [](const DocumentChangeRecord& record) {
        BarsShifted(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value), record.count);
    });
    // For a move, value holds the first bar's old position and to its target.
    listen(DocumentChange::BarIndexesMoved, [](const DocumentChangeRecord& record) {
        BarsMoved(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value),
                  static_cast<uint32_t>(record.to), static_cast<uint32_t>(record.count));
    });
    listen(DocumentChange::NoteIndexesShifted, [](const DocumentChangeRecord& record) {
        NotesShifted(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value), record.count);
    });
    listen(DocumentChange::NoteIndexesReordered, [](const DocumentChangeRecord& record) {
        NotesReordered(static_cast<uint32_t>(record.fep), record.indexMap, static_cast<uint32_t>(record.count));
    });
    listen(DocumentChange::NoteIndexesSwapped, [](const DocumentChangeRecord& record) {
        NotesSwapped(static_cast<uint32_t>(record.fep), static_cast<uint32_t>(record.value),
                     static_cast<uint32_t>(record.to));
    });
    // Here count is the number of records in the restore map, which bounds the keys the rebuild
    // will look up.
    listen(DocumentChange::FepNotesRestored, [](const DocumentChangeRecord& record) {
        ScriptFepNotesRestored(static_cast<uint32_t>(record.fep), record.restoredNotes,
                               static_cast<uint32_t>(record.count));
    });
}
