// Marking the document that owns a track as changed or unchanged, for the FepList and the save
// question. Unlike the render's change marks it always marks, also while change marking is suppressed,
// so the undo store and the end of a fep never leave a changed Fep unmarked. Relies on
// document/track_owner.h; the FepList's change mark and the mixer's Fepple cuts are reached through the
// hooks the shell installs at start-up (SetTrackModifiedHooks). Main thread.
#pragma once

#include <cstdint>

// For a valid track (-1 = current) that is not a Fepple cut kept by the mixer, sets (changed != 0) or
// clears the changed mark of the Fep or FepCut that owns it. Nothing for a bad track or one no
// document owns.
void DLTrackSetModified(int32_t track, int32_t changed);

// The services DLTrackSetModified calls; every program installs both, and a call without one stops it.
struct TrackModifiedHooks {
    // Whether the track is a Fepple cut that the mixer keeps.
    bool (*isFeppleCut)(int32_t track);
    // Sets or clears the changed mark of FepList entry `entry` (cut -1: the Fep, else its 0-based
    // FepCut).
    void (*setChanged)(int32_t entry, bool changed, int32_t cut);
};

// Installs the services and returns the ones they replace. Start-up, main thread.
TrackModifiedHooks SetTrackModifiedHooks(TrackModifiedHooks hooks);
