// The deferred track removal (see deferred_track_removal.h). Main thread.
#include "audio_io/playback/deferred_track_removal.h"

#include "audio_io/playback/transport.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_table.h"
#include "storage/fep_list_locks.h"

void DLRunDeferredTrackRemoval(bool force) {
    if (DeferredRemovalTrack < 0) return;
    // Returning here leaves the request recorded, so a later call tries again.
    if (!force && DLIsPlaying(1, nullptr, nullptr)) return;
    const int32_t track = DeferredRemovalTrack;
    // Negative indexes returned above, so the cast cannot wrap; with 3 tracks, index 3 is dropped.
    if (static_cast<uint32_t>(track) >= DLNumTracks) {
        DocumentsAndFepListLock lock;
        DeferredRemovalTrack = -1;
        DeferredRemovalIsCut = false;
        return;
    }
    // Cleared before the removal, from the local copy, so a request recorded during DLDeleteTrack
    // is not wiped.
    DeferredRemovalTrack = -1;
    DeferredRemovalIsCut = false;
    DLDeleteTrack(static_cast<uint32_t>(track), false, 1, true);
}
