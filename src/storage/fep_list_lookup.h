// Finding the track of a Fep or FepCut by id, loading its document when asked, and the changed word of
// a track owner's undo history. The lookups that only read the list are document/feps/fep_list_queries.h's
// (included here for the callers of both). Callers that may race with list changes hold FepListMutex
// (storage/fep_list_locks.h).
#pragma once

#include <cstdint>

#include "document/feps/fep_list_queries.h"

// The track of the Fep or FepCut with the id when it is loaded; when it is not and load is true,
// FepIdToTrack is tried. -1 when there is no track.
int32_t TrackOfFepId(uint32_t id, bool load);

// Only when *track is 0x7fffffff: finds the id, makes sure the entry's document is loaded
// (FepListEnsureLoaded, storage/fep_list_entries.h, passing flag on) and stores the track of the Fep or
// of the cut in *track; it stays 0x7fffffff otherwise (an unknown id, a failed load, or a cut that the
// loaded file did not bring).
void FepIdToTrack(uint32_t id, int32_t* track, int32_t flag);

// The address of the changed word of the undo history of the track's owner (-1 = current track).
// When no entry owns the track or the owner has no history, a spare word, so that callers can always
// write.
uint32_t* UndoDirtyFlagOf(int32_t track);
