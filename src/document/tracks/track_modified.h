// Marking the document that owns a track as changed or unchanged, for the FepList and the save
// question. Unlike the render's change marks it always marks, also while change marking is suppressed,
// so the undo store and the end of a fep never leave a changed Fep unmarked. Relies on
// document/tracks/track_owner.h, the FepList's change marks (document/feps/fep_list_marks.h) and the Fepple kind
// (document/feps/fepple_kind.h). Main thread.
#pragma once

#include <cstdint>

// For a valid track (-1 = current) that is not a Fepple cut kept by the mixer, sets (changed != 0) or
// clears the changed mark of the Fep or FepCut that owns it. Nothing for a bad track or one no
// document owns.
void DLTrackSetModified(int32_t track, int32_t changed);
