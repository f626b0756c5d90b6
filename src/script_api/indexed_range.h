// quendal.IndexedRange and its two derived types quendal.BarRange (bars of a Fep) and
// quendal.SliceRange (frames of a note): first and last index, 1-based for scripts, the length, and
// the rules by which a range stays on its items when its owner's items are inserted, removed or moved.
// Relies on script_api/script_validators.h and script_api/script_iterator.h. Main thread, interpreter
// lock held.
#pragma once

#include "script_api/script_object_records.h"

// Unset ranges are not; a normal range has 0 <= first <= last; an empty one is (-1, -2); a whole
// range must also be empty or start at 0.
bool IndexedRangeIsWellFormed(const IndexedRangeObject* range);

// After count items were inserted (count > 0) or -count removed at position. Never raises.
void IndexedRangeShift(IndexedRangeObject* range, int32_t position, int32_t count);
// After the block [from, from + count) moved so that its first item is now at to. A range that does
// not validate is left alone (the error cleared). Never raises.
void IndexedRangeMove(IndexedRangeObject* range, int32_t from, int32_t to, int32_t count);

// The first and last setters of the base type (a derived range's own setters add their rules around
// them): 0, or -1 with the error.
int IndexedRangeSetFirst(PyObject* range, PyObject* value);
int IndexedRangeSetLast(PyObject* range, PyObject* value);

// Fills the three type records (before the interpreter readies them).
void FillIndexedRangeTypes();
