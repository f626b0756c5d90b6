// The document that owns a track: the FepList entry whose track it is, or the entry and FepCut whose
// cut track it is. Reads the FepList (storage/fep_list.h); callers that may race with list changes
// hold FepListMutex. Any thread.
#pragma once

#include <cstdint>

// Finds the owner of track (-1 = DLCurrentTrack): *entry receives the entry index and *cut -1 for the
// Fep's own track, or the 0-based index of the FepCut whose track it is. Both -1 when no document owns
// it, including a negative track left after resolving -1: unloaded documents (track -1) never match.
// Either output may be null.
void DLTrackOwner(int32_t* entry, int32_t* cut, int32_t track);
