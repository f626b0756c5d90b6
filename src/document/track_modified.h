// Marking the document that owns a track as changed since it was saved, so that the save questions
// and the FepList panel see it. Relies on document/track_owner.h and storage/fep_list_marks.h.
// Main thread.
#pragma once

#include <cstdint>

// Sets the changed mark of the Fep or FepCut that owns the track (-1 = current). Nothing when no
// document owns it.
void DLTrackSetModified(int32_t track);
