// The track headers of project files as the FepList keeps them: a Fep's or FepCut's duration, keys,
// name, cut attribute, source copy name, fingerprint and tempo, so that an entry shows them without
// its document being loaded. Relies on storage/fep_list.h. Main thread; callers that may race with
// list changes hold FepListMutex.
#pragma once

#include <cstdint>

// Stores a header into entry (-1 = CurrentFep) for the Fep itself (cut < 0) or its FepCut cut. Nothing
// for an invalid entry or a cut at or past the entry's cut count. The Fep takes duration, start key and
// end key always, the name and the source copy name only when it has none, tempo and tempo copy only
// when non-zero. A FepCut takes duration, start key, name, cut attribute and fingerprint always, the
// tempo only when non-zero. Null texts count as empty.
// Interim: the FepList panel is not asked to refresh.
void FepListStoreTrackHeader(int32_t entry, int32_t cut, const uint16_t* startKey, const uint16_t* endKey,
                             const char16_t* name, uint32_t cutAttribute, const char16_t* sourceName,
                             int64_t fingerprint, float duration, float tempo, float tempoCopy);
