// Note-set upkeep by Fep id (see note_sets_by_fep.h).
#include "document/notes/note_sets_by_fep.h"

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_table.h"
#include "document/notes/note_set.h"

namespace {

// The entry an explicit index names (-1 is not accepted here), or null.
const FepListEntry* EntryAt(int32_t entryIndex) {
    // The sign is tested before the cast, so a negative index is refused whatever the count is.
    if (entryIndex < 0 || static_cast<uint32_t>(entryIndex) >= FepListCount || FepListEntries == nullptr) {
        return nullptr;
    }
    return &FepListEntries[entryIndex];
}

// Gives each set of the entry's documents a track: the entry's own for its id, a cut's for the cut's
// id, or `fixedTrack` for both when fixedTrack is not null.
void RetrackSets(const FepListEntry& entry, const int16_t* fixedTrack) {
    if (NoteSelectionSet == nullptr) return;
    for (NoteSet* set = NoteSelectionSet->next; set != nullptr; set = set->next) {
        // The entry's own id is tested before its cuts, and the first matching cut ends the
        // search. A set that matches neither keeps its track.
        if (set->fepId == entry.fepId) {
            set->track = fixedTrack != nullptr ? *fixedTrack : static_cast<int16_t>(entry.track);
            continue;
        }
        for (uint32_t c = 0; c < entry.cutCount && entry.cuts != nullptr; ++c) {
            if (set->fepId != entry.cuts[c].fepId) continue;
            set->track = fixedTrack != nullptr ? *fixedTrack : static_cast<int16_t>(entry.cuts[c].track);
            break;
        }
    }
}

}  // namespace

void NoteSetsRebindFep(int32_t entryIndex) {
    const FepListEntry* entry = EntryAt(entryIndex);
    if (entry != nullptr) RetrackSets(*entry, nullptr);
}

void NoteSetsDetachFep(int32_t entryIndex) {
    const FepListEntry* entry = EntryAt(entryIndex);
    // A pointer carries the fixed track because null has to mean "use the entry's tracks"; the
    // local only needs to live for the call.
    const int16_t unloaded = kNoteSetFepUnloaded;
    if (entry != nullptr) RetrackSets(*entry, &unloaded);
}

void NoteSetsRemoveForFep(int32_t entryIndex, int32_t cutIndex) {
    const FepListEntry* entry = EntryAt(entryIndex);
    if (entry == nullptr || NoteSelectionSet == nullptr) return;
    uint32_t fepId = entry->fepId;
    // Any negative cut index selects the entry's own id.
    if (cutIndex >= 0) {
        if (static_cast<uint32_t>(cutIndex) >= entry->cutCount || entry->cuts == nullptr) return;
        fepId = entry->cuts[cutIndex].fepId;
    }
    // Starting at the head makes unlinking the same for each set and keeps the head itself out of
    // reach. After a removal `previous` stays put, so two matching neighbours are both freed.
    NoteSet* previous = NoteSelectionSet;
    while (previous->next != nullptr) {
        NoteSet* set = previous->next;
        if (set->fepId != fepId) {
            previous = set;
            continue;
        }
        previous->next = set->next;
        NoteSetFree(set);
    }
}

void NoteSetsRemapIndexes(const NoteIndexMapRecord* map, uint32_t oldCount, uint32_t fepId) {
    // A null map passes with an oldCount of 0: each entry then fails the bound test before the map
    // is read, and matching sets end up empty.
    if (NoteSelectionSet == nullptr || (map == nullptr && oldCount != 0)) return;
    for (NoteSet* set = NoteSelectionSet->next; set != nullptr; set = set->next) {
        if (set->fepId != fepId) continue;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < set->count; ++i) {
            const uint32_t index = set->indexes[i];
            // Compaction works in place because `kept` never runs ahead of i. With oldCount 4,
            // index 0 mapped to 1 and index 2 gone, the entries {0, 2, 5} become {1}.
            if (index >= oldCount || map[index].newIndex == kNoteIndexGone) continue;
            set->indexes[kept++] = map[index].newIndex;
        }
        set->count = kept;
    }
}
