// The attributes of quendal.Fep: read-only views of a Fep's selection, bars, notes, times, names,
// files, source format, FepCuts and playback position, and the writable name, show_fepcuts,
// time_signature and level. Main thread, interpreter lock held.
#pragma once

#include "script_api/script_object_records.h"

// The attribute table of quendal.Fep; ends with a null entry.
extern PyGetSetDef FepAttributes[];
