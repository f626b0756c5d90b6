// The registries of a quendal.Fep object and the model's notices that keep them true: the Fep object files
// the live Note and Bar objects of its Fep by index and lists its NoteGroups, BarRanges and FepcutGroups;
// after notes or bars of its track are inserted, removed, swapped, re-sorted, restored by undo or moved,
// the registries are re-keyed and the objects' own indexes follow. The document model announces the notices
// as change records (document/script_index_notices.h), which ScriptInstallIndexNotices listens to, and so
// does an undo restore (FepNotesRestored, answered by ScriptFepNotesRestored). Main thread; the notices
// take the interpreter lock themselves and never raise.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

struct UndoNoteMapEntry;

// Files the object under its own index in the Fep object's note or bar registry. False with the
// interpreter's error when the weak reference cannot be made.
bool ScriptFepRegisterNote(FepObject* fep, PyObject* note);
bool ScriptFepRegisterBar(FepObject* fep, PyObject* bar);
// Appends the object to the Fep object's NoteGroup, BarRange or FepcutGroup list.
bool ScriptFepRegisterNoteGroup(FepObject* fep, PyObject* group);
bool ScriptFepRegisterRange(FepObject* fep, PyObject* range);
bool ScriptFepRegisterFepcutGroup(FepObject* fep, PyObject* group);
// Drops the first live reference to the object from the NoteGroup or BarRange list; nothing when absent.
void ScriptFepUnregisterNoteGroup(FepObject* fep, PyObject* group);
void ScriptFepUnregisterRange(FepObject* fep, PyObject* range);

// FepCut cut of the Fep object's Fep was added (or removed): the live iterators of each of its valid
// FepcutGroups move on (back) with the FepCuts. Never raises.
void ScriptFepCutsChanged(FepObject* fep, int32_t cut, bool removed);

// The Fep object's note registry rebuilt: each live Note filed under a key below count takes
// oldToNew[key] or records[key].newIndex (an undo restore's records, 12 bytes each) (exactly one of the two is given, else nothing happens); a Note
// whose record says gone keeps the none index and leaves the registry, one whose record has the refresh
// flag drops its slices and slice ranges first. Interpreter lock held.
void ScriptFepRebuildNoteRegistry(FepObject* fep, const uint32_t* oldToNew, const UndoNoteMapEntry* records,
                                  uint32_t count);

// Listens to the document's index notices (ScriptFepNotesShifted, ScriptFepNotesSwapped,
// ScriptFepNotesReordered, ScriptShiftBarIndices, ScriptFepBarsMoved) and to the notes an undo restore
// renumbered (FepNotesRestored), replacing what an earlier call added.
// Start-up of the scripting module, main thread.
void ScriptInstallIndexNotices();
