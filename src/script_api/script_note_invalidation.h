// Telling the live script objects of a note that its body was replaced, so that the Slice objects and
// slice ranges made before the change no longer stand for frames of another body. Called by the undo
// store for the notes of each step it stores, by the document model after it reshapes a body at the
// end of a script call, and by the Fep object's registry rebuild. Main thread.
#pragma once

#include <cstdint>

#define PY_SSIZE_T_CLEAN
#include <Python.h>

struct UndoChangeEntry;

// When the Note validates: every live Slice of it reports itself deleted and leaves its registry, every
// live slice range of it becomes empty (the LayerSlices under its Harmonics and Layers report themselves
// deleted) and its cached slices object is dropped; the Note stays valid.
// Nothing (and no error) when it does not validate. Interpreter lock held.
void NoteInvalidateDependents(PyObject* note);

// NoteInvalidateDependents for every live Note of note noteIndex of the Fep (or FepCut) with the id;
// nothing without a live, valid Fep object. Takes the interpreter lock.
void ScriptInvalidateNoteObjects(uint32_t fepId, uint32_t noteIndex);

// The same for each listed note (count entries of an undo change set).
void ScriptInvalidateNoteObjects(const UndoChangeEntry* entries, uint32_t count);
