// The methods of quendal.Fep that make note groups, time ranges, bars and bar ranges of a Fep, add an
// empty FepCut, save, move, play and stop it, insert bars or time and bracket edits into one undo step.
// Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// The method table of quendal.Fep; ends with a null entry.
extern PyMethodDef FepMethods[];
