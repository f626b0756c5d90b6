// Finding a track by Fep id, loading the document when asked, and the changed word of a track owner's
// undo history. Relies on document/feps/fep_list_queries.h for the lookups, storage/fep_list_entries.h for
// loading and storage/undo_store.h for the history block. See storage/fep_list_lookup.h.
#include "storage/fep_list_lookup.h"

#include "document/feps/fep_list_table.h"
#include "storage/fep_list_entries.h"
#include "storage/undo_store.h"

namespace {

// Written by callers of UndoDirtyFlagOf when no entry owns their track; read by nobody.
uint32_t spareDirtyWord = 0;

}  // namespace

int32_t TrackOfFepId(uint32_t id, bool load) {
    const int32_t track = TrackOfLoadedFep(id);
    if (track >= 0 || !load) {
        return track;
    }
    int32_t loaded = static_cast<int32_t>(kNoFepId);
    FepIdToTrack(id, &loaded, 0);
    return loaded == static_cast<int32_t>(kNoFepId) ? -1 : loaded;
}

void FepIdToTrack(uint32_t id, int32_t* track, int32_t flag) {
    if (track == nullptr || *track != static_cast<int32_t>(kNoFepId)) {
        return;
    }
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(id, &entry, &cut);
    if (entry < 0 || !FepListEnsureLoaded(entry, nullptr, flag)) {
        return;
    }
    // Loading may have moved nothing, but the cut array may have grown: look the id up again.
    FepListFindById(id, &entry, &cut);
    if (entry < 0) {
        return;
    }
    int32_t found = cut < 0 ? FepListEntries[entry].track : FepListEntries[entry].cuts[cut].track;
    if (found >= 0) {
        *track = found;
    }
}

uint32_t* UndoDirtyFlagOf(int32_t track) {
    FepUndoHistory* history = UndoStateOf(track);
    return history == nullptr ? &spareDirtyWord : &history->UndoChangedFlag;
}
