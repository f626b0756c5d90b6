// The track removal that waits for playback to end: a removal of a track whose notes are being
// previewed is recorded here instead of carried out, and the idle timer carries it out once nothing
// plays. Relies on the transport's queries (transport.h), the track table and the documents and
// FepList locks (storage/fep_list_locks.h). Main thread.
#pragma once

#include <cstdint>

#include "audio_io/playback/range_previews.h"  // DeferredRemovalTrack, DeferredRemovalIsCut: what waits

// Carries out the waiting removal: nothing without one or, unless forced, while something plays or a
// restart is pending (DLIsPlaying(1)). An index no longer below the track count is dropped (under the
// documents and FepList locks); otherwise the track is removed (table compacted, edit lock held) and
// the record cleared. Called by the idle timer, and forced before another removal is deferred.
// A FepCut's track is removed like any other; the cut flag is kept with the request.
void DLRunDeferredTrackRemoval(bool force);
