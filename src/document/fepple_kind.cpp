// The Fepple kind test of a FepCut and of a track's owner. Relies on document/fep_list_table.h and
// document/track_owner.h. See document/fepple_kind.h.
#include "document/fepple_kind.h"

#include "document/fep_cuts.h"
#include "document/fep_list_table.h"
#include "document/track_owner.h"

bool FepCutIsFepple(int32_t fep, int32_t cut) {
    if (fep < 0 || cut < 0) return false;
    const FepCutEntry* record = FepListCutAt(fep, cut);
    return record != nullptr && (record->flags & kFepCutKindMask) == kFepCutKindFepple;
}

bool FepIsFeppleCut(int32_t track) {
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, track);
    return FepCutIsFepple(entry, cut);
}
