// Marking a track's document changed (see track_modified.h). Main thread.
#include "document/track_modified.h"

#include "document/track_owner.h"
#include "document/track_table.h"
#include "storage/fep_list_marks.h"

void DLTrackSetModified(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, resolved);
    if (entry < 0) return;
    FepListSetChanged(entry, true, cut);
}
