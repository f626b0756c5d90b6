// The owner of a track: a linear scan of the FepList entries and their cuts. Relies on
// storage/fep_list.h and document/tracks/track_table.h. See document/tracks/track_owner.h.
#include "document/tracks/track_owner.h"

#include "document/feps/fep_list_table.h"
#include "document/tracks/track_table.h"

void DLTrackOwner(int32_t* entry, int32_t* cut, int32_t track) {
    int32_t foundEntry = -1;
    int32_t foundCut = -1;
    if (track == -1) {
        track = DLCurrentTrack;
    }
    for (uint32_t index = 0; track >= 0 && FepListEntries != nullptr && index < FepListCount; ++index) {
        const FepListEntry& record = FepListEntries[index];
        if (record.track == track) {
            foundEntry = static_cast<int32_t>(index);
            break;
        }
        for (int32_t c = 0; record.cuts != nullptr && c < record.cutCount; ++c) {
            if (record.cuts[c].track == track) {
                foundEntry = static_cast<int32_t>(index);
                foundCut = c;
                break;
            }
        }
        if (foundEntry >= 0) {
            break;
        }
    }
    if (entry != nullptr) {
        *entry = foundEntry;
    }
    if (cut != nullptr) {
        *cut = foundCut;
    }
}
