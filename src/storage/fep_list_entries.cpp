// Adding, loading and removing FepList entries (see fep_list_entries.h). Main thread.
#include "storage/fep_list_entries.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/message_box.h"
#include "audio_io/capture_counters.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_list_move.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/tracks/new_track_setting.h"
#include "document/notes/note_sets_by_fep.h"
#include "document/panel_refresh.h"
#include "document/feps/previous_fep.h"
#include "document/selection/selection.h"
#include "document/tracks/timbre_training_switch.h"
#include "document/tracks/track_table.h"
#include "platform/clocks.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_list_paths.h"
#include "storage/fep_list_save.h"
#include "document/feps/fep_list_selection.h"
#include "storage/fep_list_training_layers.h"
#include "document/feps/fep_name_kinds.h"
#include "storage/project_open.h"
#include "storage/undo_store.h"

namespace {

// Adds, loads and removes Fep list entries together with the tracks, cuts, undo histories and
// files that belong to them. Adding grows the array under FepListMutex, places and fills the new
// entry, and leaves activation until the lock is released. Loading opens the entry's file as a
// track and records the track's index in the entry. Removal runs the other way: documents, cuts
// and histories, the array slot, then the files. Indexes shift whenever an entry leaves, so a
// removal finds its entry again by fepId after an unload.
constexpr const char16_t* kNoMemoryForFep = u"There is a problem allocating memory for the Fep and it cannot be added.";

// Holds FepListMutex for one scope.
class FepListLock {
public:
    // Adding a palette document holds this lock while FepListEnsureLoaded takes it again in
    // FepListLoadDocument, so the mutex must allow nesting within one thread.
    FepListLock() { LockFepList(); }
    ~FepListLock() { ReleaseMutex(&FepListMutex); }
    FepListLock(const FepListLock&) = delete;
    FepListLock& operator=(const FepListLock&) = delete;
};

bool IsProjectExtension(const char16_t* extension) {
    // The extension includes its dot and case is ignored, so "Song.FEP" counts as a project.
    return _wcsicoll(extension, u".fep") == 0 || _wcsicoll(extension, u".odl") == 0;
}

// The first entry whose documentPath equals path under _wcsicoll; -1 when none.
int32_t EntryWithDocument(const char16_t* path) {
    for (uint32_t i = 0; FepListEntries != nullptr && i < FepListCount; ++i) {
        // Entries without a document path are passed over, so an empty path matches nothing.
        if (FepListEntries[i].documentPath[0] != 0 && _wcsicoll(FepListEntries[i].documentPath, path) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Frees a history block with the selection arrays its slots own.
void FreeHistory(FepUndoHistory** history) {
    if (*history == nullptr) return;
    // The slots' arrays go before the block that holds their pointers; free accepts a null
    // selection.
    for (FepUndoSlot& slot : (*history)->slots) std::free(slot.selection);
    std::free(*history);
    *history = nullptr;
}

// Whether another entry than index keeps a source copy of the same name.
bool SourceCopyShared(int32_t index, const char16_t* name) {
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (static_cast<int32_t>(i) == index) continue;
        if (_wcsicoll(FepListEntries[i].sourceCopyName, name) == 0) return true;
    }
    return false;
}

// Null and empty paths are accepted, so callers can pass buffers they never filled.
void DeleteIfPresent(const char16_t* path) {
    if (path != nullptr && path[0] != 0 && FileExists(path) == 1) DeleteFileChecked(path);
}

// Removes a loaded document's track at once; its slot stays counted and free, so the tracks of other
// documents keep their indexes.
void RemoveTrackNow(int32_t* track) {
    if (*track < 0) return;
    // The current track and note indexes are cleared before the track goes, so they do not name a
    // freed slot.
    if (*track == DLCurrentTrack) {
        DLCurrentTrack = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    // An index beyond the track table is only forgotten, not removed.
    if (static_cast<uint32_t>(*track) < DLNumTracks) {
        EditLockGuard lock;
        DLRemoveTrack(static_cast<uint32_t>(*track), 0);
    }
    *track = -1;
}

// When the removed entry was current: the current track goes when it showed this Fep or its cut.
void ForgetCurrentEntry(const FepListEntry& entry) {
    // The track on view: with cutCount 3, currentCut 2 gives cuts[1].track, while 0 or 4 falls
    // back to the Fep's own track.
    const int32_t shown = entry.currentCut == 0 || entry.cuts == nullptr || entry.currentCut > entry.cutCount
                              ? entry.track
                              : entry.cuts[entry.currentCut - 1].track;
    if (DLCurrentTrack >= 0 && (DLCurrentTrack == entry.track || DLCurrentTrack == shown)) {
        DLCurrentTrack = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    // With -1 here, the later step that moves CurrentFep down past the removed index leaves it
    // alone.
    CurrentFep = -1;
    if (entry.sourceCopyName[0] != 0) AnnounceDocumentChange({DocumentChange::FepVideoClosing});
}

// The entry being removed: the pruning an unload may run (finished, unloaded entries whose file is gone)
// leaves it to the removal; kNoFepId while no removal runs.
uint32_t RemovingFepId = kNoFepId;

// The index of the entry with the id, -1 when it is gone.
int32_t IndexOfEntryId(uint32_t fepId) {
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (FepListEntries[i].fepId == fepId) return static_cast<int32_t>(i);
    }
    return -1;
}

// Steps 5 and 6 of a removal: the Fep's document and its cuts' documents, with their note sets and
// undo states. Unloading may prune other entries whose files are gone, so the entry's index is found
// again by its id afterwards (written back to *index).
void RemoveDocuments(int32_t* index, bool direct) {
    // Read before any unload, because the index may name another entry afterwards while the id
    // stays with this one.
    const uint32_t fepId = FepListEntries[*index].fepId;
    if (FepListEntries[*index].track >= 0) {
        FepListEntry& entry = FepListEntries[*index];
        FepListFreeSelectionSet(*index);
        FepListFreeSelectionRangeSet(*index);
        // Undo states are found by track, so they are cleared while entry.track still holds it;
        // both removal paths below take the track away.
        UndoClearFep(entry.track);
        // The cuts' undo folders go while their tracks still name them; unloading takes the tracks.
        for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
            if (entry.cuts[cut].track >= 0) UndoClearFep(entry.cuts[cut].track);
        }
        if (direct) {
            RemoveTrackNow(&entry.track);
        } else {
            // The unload may prune other entries, but RemovingFepId protects this one, so the
            // lookup by id still finds it.
            FepUnload(*index, 0, 0);
            *index = IndexOfEntryId(fepId);
        }
    } else if (!direct) {
        FepListInvalidateReferences(*index, -1, true);
    }
    const int32_t at = *index;
    // The reference is taken afresh, since pruning can move or reallocate the array.
    FepListEntry& entry = FepListEntries[at];
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        FepCutEntry& record = entry.cuts[cut];
        // Handles cuts that still have a track: all loaded ones in a direct removal, otherwise
        // those the unload left.
        if (record.track >= 0) {
            FepCutFreeSelectionSet(at, cut);
            FepCutFreeSelectionRangeSet(at, cut);
            UndoClearFep(record.track);
            RemoveTrackNow(&record.track);
        } else if (!direct) {
            FepListInvalidateReferences(at, cut, true);
        }
    }
}

// Step 7: the cuts and the undo block.
void FreeCutsAndHistory(int32_t index) {
    FepListEntry& entry = FepListEntries[index];
    // The histories must be freed before the cut array shrinks, as its records hold the only
    // pointers used to reach them.
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) FreeHistory(&entry.cuts[cut].undo);
    entry.cutCount = 0;
    FepCutArrayResize(index, 0);
    FreeHistory(&entry.undo);
}

// Step 8: the entry leaves the array.
void DropEntry(int32_t index) {
    // With 5 entries and index 1, 5 - 1 - 1 = 3 entries move down one place.
    const uint32_t later = FepListCount - static_cast<uint32_t>(index) - 1;
    if (later > 0) {
        // The ranges overlap, hence memmove. The raw copy also carries each entry's pointers
        // along, so the removed entry's blocks must already be freed by FreeCutsAndHistory.
        std::memmove(static_cast<void*>(&FepListEntries[index]), &FepListEntries[index + 1],
                     sizeof(FepListEntry) * later);
    }
    --FepListCount;
    // Runs after the count drops, because it sizes the array from FepListCount; at 0 it resets the
    // whole list.
    FepListResize();
    if (PreviousFep == index) {
        PreviousFep = -1;
        PreviousFepCut = -1;
    } else if (PreviousFep > index) {
        // The remembered entry moved down with the others: 4 becomes 3 when entry 2 leaves.
        --PreviousFep;
    }
}

// FepListAddFep under FepListMutex; the entry to make current afterwards goes to *activateAfter (-1 none).
int32_t AddFepUnderLock(const char16_t* path, uint32_t batch, bool activate, uint32_t quiet, bool insertAfterCurrent,
                        bool fromTraktor, int32_t* activateAfter) {
    // Only bit 0 of batch and quiet is looked at.
    const bool isBatch = (batch & 1) != 0;
    const bool isQuiet = (quiet & 1) != 0;
    FepListLock lock;
    assert(FepListIsValid());
    char16_t folder[kSplitPathPartCapacity];
    char16_t name[kSplitPathPartCapacity];
    char16_t extension[kSplitPathPartCapacity];
    _wsplitpath(path, nullptr, folder, name, extension);
    // A path without a folder is a bare name: the entry gets that name but no document path.
    const bool hasFolder = folder[0] != 0;
    const bool isDocument = IsProjectExtension(extension);

    // Opening a project that is already listed reuses its entry. Batch additions skip this check
    // and may list the same path twice.
    if (hasFolder && isDocument && !isBatch) {
        const int32_t existing = EntryWithDocument(path);
        if (existing >= 0) {
            if (!isQuiet) {
                FepMarkModified(existing, -1);
                if (!FepListIsBuiltInPalette(existing, nullptr, false) && (CurrentFep < 0 || activate)) {
                    *activateAfter = existing;
                }
            }
            return existing;
        }
    }
    // The count rises first because FepListResize sizes the array to it.
    ++FepListCount;
    if (!FepListResize()) {
        if (!isQuiet) ShowMessage(0, kNoMemoryForFep, 0);
        return -1;
    }
    int32_t index = static_cast<int32_t>(FepListCount) - 1;
    FepListEntryInit(static_cast<uint32_t>(index));
    if ((isQuiet || insertAfterCurrent) && CurrentFep >= 0) {
        const int32_t last = static_cast<int32_t>(FepListCount) - 1;
        // The new entry goes right after the current one: with 6 entries and CurrentFep 2, it
        // moves from 5 to 3. The clamp keeps the target within the array.
        const int32_t to = CurrentFep + 1 > last ? last : CurrentFep + 1;
        FepListMoveFep(0, to, index, 0);
        index = to;
    }
    // Taken only after the move, so that it refers to the entry's final slot.
    FepListEntry& entry = FepListEntries[index];
    if (hasFolder) WideCopy(entry.documentPath, kFepPathCapacity, path);
    if (fromTraktor) {
        fb_swprintf(entry.name, kFepNameCapacity, u"[From Traktor]%s", name);
    } else {
        WideCopy(entry.name, kFepNameCapacity, name);
    }

    if (hasFolder && isDocument && !isBatch) {
        // A project needs no fepping, so it starts out finished. Other files with a folder wait
        // for it, as do projects added in a batch, while bare names count as finished.
        entry.fepperState = kFepperStateFinished;
        // A built-in palette is loaded at once and is not made current.
        if (FepListIsBuiltInPalette(index, nullptr, false)) {
            if (FepListEnsureLoaded(index, nullptr, 0)) AnnounceDocumentChange({DocumentChange::SoundPaletteRebuild});
        } else if (!isQuiet && (CurrentFep < 0 || activate)) {
            *activateAfter = index;
        }
        FepListLoadEntryDocument(index);
    } else {
        entry.fepperState = hasFolder ? kFepperStateWaiting : kFepperStateFinished;
    }
    if (!isQuiet) FepMarkModified(index, -1);
    // A batch addition does not write the list here, which spares one write per file.
    if (!isBatch) FepListSave(nullptr, true);
    AnnounceDocumentChange({DocumentChange::FepDocumentAdded, -1, index, -1});
    assert(FepListIsValid());
    return index;
}

}  // namespace

// Returns the entry's index, or -1 for a null path or when memory runs out. An already listed
// project gives its existing index.
int32_t FepListAddFep(const char16_t* path, uint32_t batch, bool activate, uint32_t quiet, bool insertAfterCurrent,
                      bool fromTraktor) {
    if (path == nullptr) return -1;
    int32_t activateAfter = -1;
    const int32_t index = AddFepUnderLock(path, batch, activate, quiet, insertAfterCurrent, fromTraktor, &activateAfter);
    if (activateAfter >= 0) {
        // Activation runs without FepListMutex: it loads the document, which takes that lock.
        FepViewActivate(activateAfter, -1, 0);
    }
    return index;
}

// Removes an entry's documents, cuts and histories. With bit 0 of keepEntry set, the emptied entry
// stays in the list; direct removes tracks at once instead of going through FepUnload.
void FepListRemoveFep(int32_t index, bool direct, bool dropJobs, uint32_t keepEntry, bool deleteFiles) {
    DocumentsAndFepListLock lock;
    index = FepListResolveIndex(index);
    // Nothing has changed yet at this point, so a refusal because of busy input leaves the entry
    // whole.
    if (index < 0 || DLCheckInputBusy(1, FepListEntries[index].track)) return;
    assert(FepListIsValid());
    const bool leaves = (keepEntry & 1) == 0;
    const bool wasPalette = FepListIsBuiltInPalette(index, nullptr, false);
    if (dropJobs) AnnounceDocumentChange({DocumentChange::FepQueueJobsDropped, -1, index});

    char16_t documentPath[kFepPathCapacity] = {};
    char16_t sourceCopy[kFepPathCapacity] = {};
    // The paths are copied now because the entry is gone by the time the files are deleted.
    if (deleteFiles) {
        const FepListEntry& entry = FepListEntries[index];
        WideCopy(documentPath, kFepPathCapacity, entry.documentPath);
        // A source copy that another entry also names stays on disk.
        if (entry.sourceCopyName[0] != 0 && !SourceCopyShared(index, entry.sourceCopyName)) {
            const char16_t* full = FepListSourcePath(entry.fepId);
            if (full != nullptr) WideCopy(sourceCopy, kFepPathCapacity, full);
        }
        DeleteIfPresent(entry.uneditedPath);
    }
    // Must come before the documents go, as it compares the current track with the entry's and its
    // cuts' tracks.
    if (leaves && index == CurrentFep) ForgetCurrentEntry(FepListEntries[index]);
    // RemoveDocuments tells the script objects only of documents that were not loaded (and not removed
    // at once); the rest hear here that their Fep or FepCut leaves, once each.
    std::vector<bool> cutsTold;
    for (int32_t cut = 0; FepListEntries[index].cuts != nullptr && cut < FepListEntries[index].cutCount; ++cut) {
        cutsTold.push_back(FepListEntries[index].cuts[cut].track < 0 && !direct);
    }
    const bool entryTold = FepListEntries[index].track < 0 && !direct;
    // Removals nest: an unload can prune, and pruning calls this function again. The outer id is
    // put back afterwards.
    const uint32_t outerRemoval = RemovingFepId;
    RemovingFepId = FepListEntries[index].fepId;
    RemoveDocuments(&index, direct);
    RemovingFepId = outerRemoval;
    // Done after RemoveDocuments, which may have changed index. Removing entry 2 turns CurrentFep
    // 5 into 4, so the same Fep stays current.
    if (leaves && CurrentFep > index) --CurrentFep;
    if (leaves) {
        for (size_t cut = 0; cut < cutsTold.size(); ++cut) {
            if (cutsTold[cut]) continue;
            // Sent before DropEntry, while index still names the leaving entry.
            AnnounceDocumentChange({DocumentChange::FepDocumentRemoved, -1, index, static_cast<int32_t>(cut)});
        }
        if (!entryTold) AnnounceDocumentChange({DocumentChange::FepDocumentRemoved, -1, index, -1});
    }
    FreeCutsAndHistory(index);
    if (leaves) DropEntry(index);
    if (wasPalette) AnnounceDocumentChange({DocumentChange::PaletteDocumentsChanged});
    if (deleteFiles) {
        // Files go last, after the documents read from them are unloaded and the entry has left.
        DeleteIfPresent(documentPath);
        DeleteIfPresent(sourceCopy);
    }
    assert(FepListIsValid());
    RequestPanelRefresh();
}

// Drops finished entries whose file no longer exists.
void FepListPruneFinished() {
    uint32_t i = 0;
    while (i < FepListCount) {
        const FepListEntry& entry = FepListEntries[i];
        const bool finished = entry.fepperState == kFepperStateFinished || entry.fepperState == kFepperStateFinishedToo;
        const bool removing = entry.fepId == RemovingFepId;
        // Entries that are loaded, unfinished or being removed get null here and are kept, as are
        // those without a file path.
        const char16_t* file = finished && entry.track < 0 && !removing ? FepFilePathById(entry.fepId) : nullptr;
        if (file != nullptr && FileExists(file) != 1) {
            // The next entry moves into this index, so it is looked at next.
            FepListRemoveFep(static_cast<int32_t>(i), kRemoveFepThroughUnload, kRemoveFepDropJobs,
                             kRemoveFepWholeEntry, kRemoveFepKeepFiles);
            continue;
        }
        ++i;
    }
}

// Makes sure the entry has a track, first making room among the loaded documents. Returns true at
// once when it already has one.
bool FepListEnsureLoaded(int32_t index, bool* unloadedSomething, int32_t flag) {
    if (unloadedSomething != nullptr) *unloadedSomething = false;
    index = FepListResolveIndex(index);
    if (index < 0) return false;
    if (FepListEntries[index].track != -1) return true;
    uint32_t loadedBefore = 0;
    // Loaded entries are counted before and after making room: 8 before and 7 after reports that
    // something was unloaded.
    for (uint32_t i = 0; i < FepListCount; ++i) loadedBefore += FepListEntries[i].track >= 0 ? 1 : 0;
    FepListMakeRoom(nullptr, index);
    uint32_t loadedAfter = 0;
    for (uint32_t i = 0; i < FepListCount; ++i) loadedAfter += FepListEntries[i].track >= 0 ? 1 : 0;
    if (unloadedSomething != nullptr) *unloadedSomething = loadedAfter < loadedBefore;
    index = FepListResolveIndex(index);
    if (index < 0) return false;
    if (!FepListLoadDocument(index, flag)) return false;
    NoteSetsRebindFep(index);
    return true;
}

// Works in three stages: copy the path and load count under the lock, open the project outside
// that scope, then lock again to record the track.
bool FepListLoadDocument(int32_t index, int32_t flag) {
    char16_t path[kFepPathCapacity] = {};
    int32_t loadCount = 0;
    {
        FepListLock lock;
        index = FepListResolveIndex(index);
        if (index < 0) return false;
        const char16_t* file = FepFilePathById(FepListEntries[index].fepId);
        if (file == nullptr) return false;
        // Copied because the returned pointer is used after this scope's lock is released.
        WideCopy(path, kFepPathCapacity, file);
        loadCount = FepListEntries[index].loadCount;
    }
    const bool palette = FepListIsBuiltInPalette(index, nullptr, true);
    const int32_t track = DLOpenProject(path, index, false, false, false, 0, 0, true, -1, -1, loadCount != 0 ? 1 : 0,
                                        0, palette ? 0 : 1, flag != 0 ? 1 : 0);
    if (track < 0) return false;
    // Only an entry's first load can turn auto scale on, and only when the setting asks for it;
    // later loads clear the flag.
    if (loadCount == 0 && NewTracksAutoScale()) {
        DLTracks[track].flags |= kTrackFlagAutoScale;
    } else {
        DLTracks[track].flags &= static_cast<uint8_t>(~kTrackFlagAutoScale);
    }
    if (TimbreTrainingEnabled != 0) FepListAddTrainingLayers(track);
    FepListLock lock;
    FepListEntry& entry = FepListEntries[index];
    // Set before the calls below, so that they work on an entry that already names its track.
    entry.track = track;
    ++entry.loadCount;
    FepListSetChanged(index, false, -1);
    FepCutRebuildFromTracks(index);
    // The list's name replaces the one the opened track came with, so a Fep renamed in the list
    // keeps its name.
    WideCopy(DLTracks[track].name, kTrackNameUnits, entry.name);
    entry.loadTime = GetTime100ths();
    return true;
}

// Opens the entry's own document path with the entry's index as an extra argument. Success here is
// a result of exactly 0, and unlike FepListLoadDocument it stores no track and does not raise
// loadCount.
bool FepListLoadEntryDocument(int32_t index) {
    index = FepListResolveIndex(index);
    if (index < 0 || FepListEntries[index].documentPath[0] == 0) return false;
    char16_t path[kFepPathCapacity];
    WideCopy(path, kFepPathCapacity, FepListEntries[index].documentPath);
    return DLOpenProject(path, index, false, false, false, 0, 0, false, index, -1, 0, 0, 0, 0) == 0;
}
