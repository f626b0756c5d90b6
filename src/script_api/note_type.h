// quendal.Note's methods, attributes and the operations other script types use on a note: filing its
// Slices and slice ranges, and the harmonic list parser of slice ranges. The record slots live with the
// Fep, Bar and Slice types (fep_note_bar_types.cpp), the frame notices in script_slice_notices.h.
// Main thread, interpreter lock held.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// The type's method and attribute tables.
extern PyMethodDef NoteMethods[];
extern PyGetSetDef NoteAttributes[];

// Files a Slice under its frame position in the note's slice registry.
bool NoteRegisterSlice(NoteObject* note, PyObject* slice);
// Lists a slice range among the note's dependents; and drops it again (nothing when absent).
bool NoteAddDependent(NoteObject* note, PyObject* sliceRange);
void NoteRemoveDependent(NoteObject* note, PyObject* sliceRange);

// Fills the 48-entry harmonic mask from a sequence of 1-based harmonic multiples (null or None: true,
// mask unchanged), making sure the note's body has each harmonic named. True, or false with the error
// ("'harmonics' must be a sequence containing int values", "harmonic multiple must be at least 1",
// "harmonic multiple must not be greater than 48"); entries set before a failure stay set.
bool ParseHarmonicList(PyObject* note, uint8_t* mask, PyObject* sequence);
