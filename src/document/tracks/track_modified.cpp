// Marking a track's owning document changed (see track_modified.h). Main thread.
#include "document/tracks/track_modified.h"

#include "document/feps/fep_list_marks.h"
#include "document/feps/fepple_kind.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"

// Turns the track into a table index, looks up the FepList entry and cut holding it, and hands
// both to the list's change mark.
void DLTrackSetModified(int32_t track, int32_t changed) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    if (FepIsFeppleCut(resolved)) return;
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, resolved);
    if (entry < 0) return;
    // cut is still -1 here when the track is the entry's own rather than a FepCut's.
    FepListSetChanged(entry, changed != 0, cut);
}
