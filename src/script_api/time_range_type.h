// quendal.TimeRange's validation, methods and attributes: a span of time of one Fep, kept as the time
// extent of a note set the range owns, that scripts read, set, delete, move, copy, stretch, reverse,
// play and mix notes into. The record slots live with the other Fep-owned types
// (fep_note_bar_types.cpp). Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// "TimeRange not found (1)" for no object, "(2)" when its note set is gone, then its Fep's (loaded,
// labelled "TimeRange").
bool TimeRangeValidate(PyObject* object);

extern PyMethodDef TimeRangeMethods[];
extern PyGetSetDef TimeRangeAttributes[];
