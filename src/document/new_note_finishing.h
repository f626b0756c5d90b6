// Finishing notes that the analysis or live input appended to a track: the track's extent, the note
// post-processing passes, settling the notes still flagged new and the bodies' sequence numbers; and
// trimming a note's quiet tail. Runs on the fepping worker and on the main thread under the edit lock,
// then the note image cache mutex (always in that order).
#pragma once

#include <cstdint>

// Finishes the notes of the track (-1 = current) appended from index from on. False, with nothing
// done and no lock taken, for an invalid track. from equal to the note count only recomputes the
// extent and runs the passes.
bool DLFinaliseNewNotes(uint32_t from, int32_t track);
