// Lookups in the FepList by id, name and track, the current Fep's id, and the undo history of a
// track's owner. Relies on document/feps/fep_list_table.h, document/tracks/track_owner.h and
// document/tracks/track_table.h, and on platform/collation.h for names. See document/feps/fep_list_queries.h.
#include "document/feps/fep_list_queries.h"

#include "document/feps/fep_list_table.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"

namespace {

// The id's record: the Fep's own (cut -1) or one of its cuts; false when not found.
bool FindId(uint32_t id, int32_t* entryOut, int32_t* cutOut) {
    *entryOut = -1;
    *cutOut = -1;
    // Both reserved ids are turned away before the scan, so a record that happened to hold one of
    // them could never be returned as a match.
    if (id == 0 || id == kNoFepId || FepListEntries == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < FepListCount; ++index) {
        const FepListEntry& entry = FepListEntries[index];
        if (entry.fepId == id) {
            *entryOut = static_cast<int32_t>(index);
            return true;
        }
        // The index counts from 0 here, while an entry's currentCut counts from 1. A match on the
        // second cut of entry 4 gives entry 4, cut 1.
        for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
            if (entry.cuts[cut].fepId == id) {
                *entryOut = static_cast<int32_t>(index);
                *cutOut = cut;
                return true;
            }
        }
    }
    return false;
}

// The scripting host's question whether a running script bound a Fep (null: none is bound).
ScriptBoundFepQuestion scriptBoundFepQuestion = nullptr;

// The history of the track's owner, or null when no entry owns the track or the owner has none.
FepUndoHistory* OwnerHistory(int32_t track) {
    int32_t entry = -1;
    int32_t cut = -1;
    // A negative entry afterwards means that no Fep or FepCut owns the track, so the entry must be
    // tested before it is used as an index.
    DLTrackOwner(&entry, &cut, track);
    if (entry < 0) {
        return nullptr;
    }
    if (cut < 0) {
        return FepListEntries[entry].undo;
    }
    FepCutEntry* cutRecord = FepListCutAt(entry, cut);
    return cutRecord == nullptr ? nullptr : cutRecord->undo;
}

}  // namespace

void FepListFindById(uint32_t id, int32_t* entry, int32_t* cut) {
    int32_t foundEntry = -1;
    int32_t foundCut = -1;
    // The returned flag can be ignored because FindId sets both outputs to -1 before searching.
    // The locals let a caller pass null for an output it does not need.
    FindId(id, &foundEntry, &foundCut);
    if (entry != nullptr) {
        *entry = foundEntry;
    }
    if (cut != nullptr) {
        *cut = foundCut;
    }
}

int32_t TrackOfLoadedFep(uint32_t id) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(id, &entry, &cut);
    if (entry < 0) return -1;
    // The cut array needs no null check here: a cut index of 0 or more comes only from a match
    // inside that array.
    const int32_t track = cut < 0 ? FepListEntries[entry].track : FepListEntries[entry].cuts[cut].track;
    return track >= 0 ? track : -1;
}

uint32_t CurrentFepId() {
    FepListEntry* entry = FepListEntryAt(-1);
    // Both tests are needed, because unloading the current Fep with noQuestion set clears
    // DLCurrentTrack but leaves CurrentFep pointing at the entry.
    if (entry == nullptr || DLResolveTrack(-1) < 0) {
        return kNoFepId;
    }
    if (entry->currentCut == 0) {
        return entry->fepId;
    }
    // With currentCut 3 this reads cuts[2]; a currentCut beyond the cut count gives null and so
    // kNoFepId.
    FepCutEntry* cut = FepListCutAt(-1, entry->currentCut - 1);
    return cut == nullptr ? kNoFepId : cut->fepId;
}

uint32_t FepIdOfTrack(int32_t track) {
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, track);
    if (entry < 0) {
        return kNoFepId;
    }
    if (cut < 0) {
        return FepListEntries[entry].fepId;
    }
    FepCutEntry* cutRecord = FepListCutAt(entry, cut);
    return cutRecord == nullptr ? kNoFepId : cutRecord->fepId;
}

int32_t FepListFindByName(const char16_t* name) {
    // Without the empty-name test, an entry whose own name is empty would count as a match.
    if (name == nullptr || name[0] == 0 || FepListEntries == nullptr) {
        return -1;
    }
    for (uint32_t index = 0; index < FepListCount; ++index) {
        if (_wcsicoll(FepListEntries[index].name, name) == 0) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

char16_t* FepNameById(uint32_t id) {
    int32_t entry = -1;
    int32_t cut = -1;
    // The result points into the entry or its cut array, so it must not be kept across a change
    // that reallocates or moves list records.
    if (!FindId(id, &entry, &cut)) {
        return nullptr;
    }
    return cut < 0 ? FepListEntries[entry].name : FepListEntries[entry].cuts[cut].name;
}

bool FepListEntryOwnsTrack(int32_t index, int32_t track) {
    const FepListEntry* entry = FepListEntryAt(index);
    // Unloaded documents store -1 as their track, so a negative argument would otherwise match
    // each of them.
    if (entry == nullptr || track < 0) {
        return false;
    }
    if (entry->track == track) {
        return true;
    }
    for (int32_t cut = 0; entry->cuts != nullptr && cut < entry->cutCount; ++cut) {
        if (entry->cuts[cut].track == track) {
            return true;
        }
    }
    return false;
}

bool HasUndoState(int32_t track) {
    return OwnerHistory(track) != nullptr;
}

FepUndoHistory* UndoStateOf(int32_t track) {
    return OwnerHistory(track);
}

bool FepIsBoundToScript(int32_t track) {
    if (scriptBoundFepQuestion == nullptr) return false;
    // The id is checked before the host is asked, so the installed question is never called with
    // kNoFepId.
    const uint32_t fepId = FepIdOfTrack(track);
    return fepId != kNoFepId && scriptBoundFepQuestion(fepId);
}

ScriptBoundFepQuestion SetScriptBoundFepQuestion(ScriptBoundFepQuestion question) {
    const ScriptBoundFepQuestion previous = scriptBoundFepQuestion;
    scriptBoundFepQuestion = question;
    return previous;
}

bool CurrentFepIsLoaded() {
    const FepListEntry* entry = FepListEntryAt(-1);
    // This tests the Fep's own track even when a cut is shown: a loaded cut whose Fep has track -1
    // gives false.
    return entry != nullptr && DLResolveTrack(-1) >= 0 && entry->track != -1;
}
