// Fepples: the FepCuts of kind 8 that the mixer makes as variations of a Fep. They are never saved with
// their Fep: saving drops them first and leaves their tracks out. Relies on document/track_owner.h,
// storage/fep_list.h and document/track_table.h. Main thread; callers that may race with list
// changes hold FepListMutex.
#pragma once

#include <cstdint>

// True when the track (-1 = current) belongs to a FepCut whose kind bits (flags & 0x18) are 8.
bool FepIsFeppleCut(int32_t track);

// Deletes the FepCuts of kind 8 of the Fep that owns the track (-1 = current): a loaded one's track is
// freed (its slot left free), its undo history released and its record taken out of the cut array.
// Interim: the cuts' undo files and note sets are left alone, and the current cut index is only kept
// within the shortened array.
void FepDropFeppleCuts(int32_t track);
