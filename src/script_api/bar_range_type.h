// quendal.BarRange's methods and attributes: a run of bars of a Fep that scripts delete, move, copy,
// stretch, reverse, play, mix notes into, and read the span, notes and key of; and the making of the
// bars a range names past the Fep's end. The record slots, first and last, length and iteration live
// with quendal.IndexedRange (indexed_range.cpp). Main thread, inside a script call holding the
// interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// Makes the range's bars up to its last exist (inside the script edit guard, the script bar baseline
// recorded). False with RuntimeError "BarRange 'last' bar number must not be greater than 3072", the
// guard's error, or "Could not set BarRange. There may be too many bars in the fep".
bool BarRangeEnsureBars(PyObject* range);

extern PyMethodDef BarRangeMethods[];
extern PyGetSetDef BarRangeAttributes[];
