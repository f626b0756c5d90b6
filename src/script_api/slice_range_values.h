// The value attributes and adjustments of quendal.SliceRange: pitch, formant pitch, volume and panning
// of the range's frames over the harmonics its mask selects, the four adjust_ methods and the internal
// readings and adjustments the scripting library's value objects call. Main thread, interpreter lock
// held; the note changes under the edit lock ScriptBeginTrackEdit takes.
#pragma once

#include <vector>

#include "script_api/script_object_records.h"

// Appends the entries of the value methods and attributes to the type's tables (no terminator).
void AppendSliceRangeValueMethods(std::vector<PyMethodDef>* methods);
void AppendSliceRangeValueAttributes(std::vector<PyGetSetDef>* attributes);
