// quendal.NoteGroup's sequence, methods and attributes and the notices that keep its running loops in
// place: a note group is a note set of a Fep's track, iterated as quendal.Note objects; scripts add and
// take out notes and set its time and pitch range. The record slots live with the other Fep-owned types
// (fep_note_bar_types.cpp). Main thread, interpreter lock held.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// The note index n is about to be added to (removed from) the group's set: each live iterator that has
// returned an item, with m the note index at its position, moves up when n < m (back when n <= m; from
// 0 to before the first item). Nothing when the set already holds n (does not hold it), or for a group
// that does not validate (its error cleared).
void ScriptNoteGroupShiftIterators(PyObject* group, uint32_t n, bool removed);
// Every live iterator of the group goes to the end of its set (after an undo replaced the notes).
void ScriptNoteGroupEndIterators(PyObject* group);
// Every live iterator of the group starts again before its first item (after its notes were deleted):
// its next item is the one at position 0.
void ScriptNoteGroupResetIterators(PyObject* group);

// Whether the note set is one of the two the Fep's track (or, while it is unloaded, its FepList entry)
// keeps for the saved selection and the selected range.
bool ScriptIsTrackOwnNoteSet(const FepObject* fep, uint32_t setId);
// The release of a note group's or time range's note set: removed from the model unless it is one of
// the track's own two; nothing without a Fep or a set id.
void ScriptReleaseNoteSet(const FepObject* fep, uint32_t setId);

// The type's slots and tables.
Py_ssize_t NoteGroupLength(PyObject* group);
PyObject* NoteGroupIterate(PyObject* group);
extern PyMethodDef NoteGroupMethods[];
extern PyGetSetDef NoteGroupAttributes[];
