// Unloading a Fep, making room for one, creating, deleting and pruning Feps (see fep_loading.h).
// Main thread.
#include "document/feps/fep_loading.h"

#include <algorithm>

#include "document/document_changes.h"
#include "document/feps/fep_list_array.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_list_mutexes.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_selection.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_naming.h"
#include "document/feps/fep_view_hooks.h"
#include "document/panel_refresh.h"
#include "document/feps/previous_fep.h"
#include "document/tracks/track_command_hooks.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_move.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_shape_records.h"
#include "document/selection/script_bar_trim.h"
#include "document/selection/selection.h"
#include "document/tracks/track_commands.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "platform/clocks.h"
#include "platform/file_operations.h"
#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/task.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

// Removes a document's track, leaving its slot counted and free.
void RemoveDocumentTrack(int32_t* track) {
    if (*track < 0) return;
    if (*track == DLCurrentTrack) {
        DLCurrentTrack = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    if (static_cast<uint32_t>(*track) < DLNumTracks) DLRemoveTrack(static_cast<uint32_t>(*track), 0);
    *track = -1;
}

// The two built-in palettes that never count towards the loaded palettes.
bool IsClassicPalette(const FepListEntry& entry) {
    return WideCompare(entry.name, u"#Classic#") == 0 || WideCompare(entry.name, u"#Classic Drum Kit#") == 0;
}

// Whether the track is the entry's own or one of its FepCuts'.
bool EntryOwnsTrack(const FepListEntry& entry, int32_t track) {
    if (entry.track == track) return true;
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        if (entry.cuts[cut].track == track) return true;
    }
    return false;
}

// Commits the script edits of the Fep and then of each FepCut, applies their recorded body shapes and
// trims the bars their scripts made.
void FinishScriptEdits(const FepListEntry& entry) {
    NoteEditCopyCommit(entry.fepId, nullptr);
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        NoteEditCopyCommit(entry.cuts[cut].fepId, nullptr);
    }
    NoteShapeRecordsApply(entry.fepId, nullptr);
    DLTrimScriptBars(entry.fepId);
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        NoteShapeRecordsApply(entry.cuts[cut].fepId, nullptr);
        DLTrimScriptBars(entry.cuts[cut].fepId);
    }
    // Each document's open undo note files are finished on their own before its track goes.
    FepCutServiceCloseUndoFiles(entry.fepId);
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        FepCutServiceCloseUndoFiles(entry.cuts[cut].fepId);
    }
}

// Units of the save question's text.
constexpr uint32_t kQuestionUnits = 384;

// Asks whether to save the changed Fep: 1 Yes, 0 No, -1 Cancel.
int32_t AskSaveBeforeUnload(const FepListEntry& entry, bool allowCancel) {
    char16_t title[kQuestionUnits] = {};
    char16_t format[kQuestionUnits] = {};
    char16_t text[kQuestionUnits] = {};
    LoadAppString("MGS_QDsavebeforeunloadtitle", title, kQuestionUnits);
    LoadAppString(allowCancel ? "MGS_QDsavechanges" : "MGS_QDsavebeforeunload", format, kQuestionUnits);
    fb_swprintf(text, kQuestionUnits, format, entry.name);
    return FepCutServiceAskSaveBeforeUnload(title, text, allowCancel);
}

// The loaded entry that is neither a palette nor loaded in the background and was activated most
// recently (the earlier one on a tie); -1 when none.
int32_t MostRecentLoadedFep() {
    int32_t best = -1;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        if (entry.track < 0 || (entry.flags & kFepPreviewing) != 0 || FepListEntryIsPalette(static_cast<int32_t>(i))) {
            continue;
        }
        if (best < 0 || entry.loadTime > FepListEntries[best].loadTime) best = static_cast<int32_t>(i);
    }
    return best;
}

// The locks of one unload: the documents and FepList locks for the current Fep, or during a script call
// or outside a native command (FepCutServiceUnloadTakesDocuments), else the FepList lock alone
// (room-making unloads other Feps while its caller holds the FepList lock).
class UnloadLocks {
public:
    explicit UnloadLocks(bool documents) : documents_(documents) {
        if (documents_) {
            FepCutServiceLockDocuments();
        } else {
            LockFepList();
        }
    }
    ~UnloadLocks() {
        if (documents_) {
            FepCutServiceUnlockDocuments();
        } else {
            ReleaseMutex(&FepListMutex);
        }
    }
    UnloadLocks(const UnloadLocks&) = delete;
    UnloadLocks& operator=(const UnloadLocks&) = delete;

private:
    bool documents_;
};

// Whether the text holds a '/' or a character below 32.
bool HoldsSlashOrControl(const char16_t* text) {
    for (const char16_t* c = text; *c != 0; ++c) {
        if (*c == u'/' || *c < 32) return true;
    }
    return false;
}

// The file-name part of a path without its extension (a bare palette name keeps everything).
void FileNameStem(const char16_t* path, char16_t* stem) {
    const char16_t* name = path;
    for (const char16_t* c = path; *c != 0; ++c) {
        if (*c == u'/') name = c + 1;
    }
    WideCopy(stem, kFepPathCapacity, name);
    const size_t length = WideLength(stem);
    if (length > 0 && (stem[length - 1] == u'#' || stem[length - 1] == u'[') && IsHashDelimitedName(stem, true)) {
        return;
    }
    char16_t* dot = nullptr;
    for (char16_t* c = stem; *c != 0; ++c) {
        if (*c == u'.') dot = c;
    }
    if (dot != nullptr && dot != stem) *dot = 0;
}

// The kinds of victim room-making tries, in order.
constexpr int32_t kPassPalettes = 0;
constexpr int32_t kPassUnchangedFeps = 1;
constexpr int32_t kPassChangedFeps = 2;
// A palette activated within this many hundredths of a second stays.
constexpr uint32_t kRecentActivation = 100;

bool InKeepList(const FepKeepList* keep, uint32_t index) {
    if (keep == nullptr || keep->entries == nullptr) return false;
    for (uint32_t k = 0; k < keep->count; ++k) {
        if (keep->entries[k] == index) return true;
    }
    return false;
}

// The entry room-making unloads in the pass, or -1.
int32_t ChooseVictim(int32_t pass, const FepKeepList* keep, int32_t forEntry, int32_t playing, bool forBackground) {
    const uint32_t now = GetTime100ths();
    const uint32_t clipboardFep = FepCutServiceClipboardSourceFepId();
    int32_t choice = -1;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        const int32_t index = static_cast<int32_t>(i);
        if (entry.track < 0 || index == forEntry || index == CurrentFep) continue;
        const bool palette = FepListEntryIsPalette(index);
        const bool changed = FepHasUnsavedChanges(i);
        if (pass == kPassPalettes) {
            if (!palette || IsClassicPalette(entry) || now - entry.loadTime < kRecentActivation) continue;
        } else if (palette || changed != (pass == kPassChangedFeps)) {
            continue;
        }
        if (InKeepList(keep, i) || entry.track == playing || entry.track == DLCurrentTrack) continue;
        if (index == LoopAreaFep || (clipboardFep != 0 && entry.fepId == clipboardFep)) continue;
        const bool background = (entry.flags & kFepPreviewing) != 0;
        if (forBackground && !background && changed) continue;
        if (choice >= 0) {
            const FepListEntry& chosen = FepListEntries[choice];
            const bool chosenBackground = (chosen.flags & kFepPreviewing) != 0;
            if (chosenBackground && !background) continue;
            if (!(entry.loadTime < chosen.loadTime)) continue;
        }
        choice = index;
    }
    return choice;
}

}  // namespace

int32_t CurrentFepIndex() {
    return CurrentFep;
}

bool FepHasUnsavedChanges(uint32_t fep) {
    if (fep >= FepListCount || FepListEntries[fep].track < 0) return false;
    const FepListEntry& entry = FepListEntries[fep];
    if ((entry.flags & kFepChanged) != 0) return true;
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        if ((entry.cuts[cut].flags & kFepCutChanged) != 0) return true;
    }
    return false;
}

uint32_t CountLoadedFeps(bool palettes, bool includeClassic) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (FepListEntries[i].track < 0) continue;
        const bool palette = FepListEntryIsPalette(static_cast<int32_t>(i));
        if (palette != palettes) continue;
        if (palette && !includeClassic && IsClassicPalette(FepListEntries[i])) continue;
        ++count;
    }
    return count;
}

int32_t FepUnload(int32_t fep, int32_t noQuestion, int32_t allowCancel) {
    const bool wasCurrent = fep == CurrentFep;
    if (wasCurrent) FepViewStopLiveInputIfActive();
    if (fep >= 0 && FepViewInputBusy()) return 0;
    bool prune = false;
    {
        const UnloadLocks locks(wasCurrent || FepCutServiceUnloadTakesDocuments());
        if (fep < 0 || static_cast<uint32_t>(fep) >= FepListCount || FepListEntries[fep].track < 0) return 0;
        bool save = false;
        if (noQuestion == 0 && FepHasUnsavedChanges(static_cast<uint32_t>(fep))) {
            if (FepListEntryIsPalette(fep)) {
                save = true;
            } else {
                const int32_t answer = AskSaveBeforeUnload(FepListEntries[fep], allowCancel != 0);
                if (answer < 0) return 0;
                save = answer > 0;
            }
        }
        FepListEntry& entry = FepListEntries[fep];
        const int32_t playing = FepCutServicePlayingTrack();
        if (playing >= 0 && EntryOwnsTrack(entry, playing)) TrackCommandStopPreview();
        FinishScriptEdits(entry);
        if (save) {
            const char16_t* path = FepFilePathById(entry.fepId);
            // A failed save keeps the Fep loaded and changed, so no edit is lost.
            if (path == nullptr || FepCutServiceSaveProject(path, fep, entry.track) == 0) return 0;
        }
        FepListSetChanged(fep, false, -1);
        RemoveDocumentTrack(&entry.track);
        FepListInvalidateReferences(fep, -1, noQuestion != 0);
        entry.flags &= static_cast<uint16_t>(~kFepShowCuts);
        for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
            RemoveDocumentTrack(&entry.cuts[cut].track);
        }
        if (noQuestion == 0) {
            if (wasCurrent) {
                CurrentFep = -1;
                PreviousFep = -1;
            }
            prune = !FepDocumentFileExists(fep);
        }
        // The texture is the current track's: only an unloaded current Fep's goes.
        if (wasCurrent) AnnounceDocumentChange({DocumentChange::CurrentFepUnloaded});
    }
    // Pruning removes entries under the documents lock, which ranks before the FepList lock held above.
    if (prune) FepViewPruneMissingFeps();
    if (allowCancel != 0 && FepListCount > 0) {
        const int32_t best = MostRecentLoadedFep();
        if (best >= 0) FepViewActivate(best, -1, 0);
    }
    RequestPanelRefresh();
    return 1;
}

int32_t FepListMakeRoom(const FepKeepList* keep, int32_t forEntry) {
    uint32_t loadedFeps = CountLoadedFeps(false, false);
    uint32_t loadedPalettes = CountLoadedFeps(true, false);
    const int32_t playing = FepCutServicePlayingTrack();
    const bool forPalette = forEntry >= 0 && FepListEntryIsPalette(forEntry);
    const bool forBackground = forEntry >= 0 && (FepListEntries[forEntry].flags & kFepPreviewing) != 0;
    const int32_t firstPass = forPalette ? kPassPalettes : kPassUnchangedFeps;
    // Off the main thread only the palette pass may run: a Fep is never made room for there.
    const int32_t lastPass = IsMainTask() ? firstPass + 1 : kPassPalettes;
    for (;;) {
        const bool crowded = DLNumTracks > kTracksBeforeRoomIsMade;
        if (!crowded && (forPalette ? loadedPalettes < kMostLoadedPalettes : loadedFeps < kMostLoadedFeps)) break;
        int32_t victim = -1;
        for (int32_t pass = firstPass; pass <= lastPass && victim < 0; ++pass) {
            victim = ChooseVictim(pass, keep, forEntry, playing, forBackground);
        }
        if (victim < 0) break;
        const bool palette = FepListEntryIsPalette(victim);
        if (FepUnload(victim, 0, 0) == 0) break;
        if (palette) {
            if (loadedPalettes > 0) --loadedPalettes;
        } else if (loadedFeps > 0) {
            --loadedFeps;
        }
    }
    return 1;
}

void DLDeleteTrackDocument(int32_t track, int32_t removeFile, int32_t quiet) {
    int32_t fep = -1;
    int32_t cut = -1;
    DLTrackOwner(&fep, &cut, track);
    if (fep < 0) return;
    if (cut < 0) {
        FepCutServiceRemoveFep(fep, removeFile != 0);
        return;
    }
    FepCutDelete(fep, cut, quiet);
}

void FepDeleteById(uint32_t fepId, int32_t removeFile, int32_t quiet) {
    int32_t fep = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &fep, &cut);
    if (fep < 0 || static_cast<uint32_t>(fep) >= FepListCount) return;
    if (cut >= 0) {
        if (cut < FepListEntries[fep].cutCount) FepCutDelete(fep, cut, quiet);
        return;
    }
    if (quiet != 0) FepListSetChanged(fep, false, -1);
    char16_t path[kFepPathCapacity] = {};
    const char16_t* file = FepFilePathById(fepId);
    if (file != nullptr) WideCopy(path, kFepPathCapacity, file);
    FepCutServiceRemoveFep(fep, false);
    if (removeFile != 0 && path[0] != 0) DeleteFileChecked(path);
}

void FepListPruneMissing() {
    bool removed = false;
    for (uint32_t i = 0; i < FepListCount;) {
        const FepListEntry& entry = FepListEntries[i];
        const bool finished = entry.fepperState == kFepperStateFinished || entry.fepperState == kFepperStateFinishedToo;
        const bool keep = !finished || FepDocumentFileExists(static_cast<int32_t>(i)) ||
                          (entry.track >= 0 && FepHasUnsavedChanges(i));
        if (keep) {
            ++i;
            continue;
        }
        const uint32_t before = FepListCount;
        FepCutServiceRemoveFep(static_cast<int32_t>(i), false);
        // The same index now holds the next entry; an entry that stayed is passed over.
        if (FepListCount < before) {
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) FepCutServiceSaveFepList();
}

int32_t FepCreate(const char16_t* path, int32_t activate, int32_t quiet, int32_t saveNow) {
    FepViewStopLiveInputIfActive();
    if (FepViewInputBusy()) return -1;
    // Room is made before the FepList lock is taken: unloading a Fep takes the documents lock, which
    // ranks before the FepList lock.
    FepListMakeRoom(nullptr, -1);
    const UnloadLocks listLock(false);
    const bool given = path != nullptr && path[0] != 0;
    const bool absolute = given && path[0] == u'/';
    char16_t stem[kFepPathCapacity] = {};
    if (given) {
        if (IsHashDelimitedName(path, true)) {
            // The name goes whole into a file name: it must not reach outside its folder.
            if (HoldsSlashOrControl(path)) return -1;
            WideCopy(stem, kFepPathCapacity, path);
        } else {
            FileNameStem(path, stem);
            if (!absolute) WideAppend(stem, kFepPathCapacity, u".fep");
        }
        if (quiet != 0 && absolute && FileExists(path) != 0) return -1;
    }
    const int32_t track = DLAddEmptyTrack();
    if (track < 0) return -1;
    ++FepListCount;
    if (!FepListReallocate()) {
        --FepListCount;
        // The track made for the Fep goes again, so that no ownerless track is left behind.
        DLRemoveTrack(static_cast<uint32_t>(track), static_cast<uint32_t>(track) + 1 == DLNumTracks);
        if (quiet == 0) {
            ShowMessage(0, u"There is a problem allocating memory for the Fep and it cannot be created.", 0);
        }
        return -1;
    }
    int32_t index = static_cast<int32_t>(FepListCount) - 1;
    FepListEntryInit(static_cast<uint32_t>(index));
    if (quiet != 0 && static_cast<uint32_t>(CurrentFep) < FepListCount - 1) {
        const int32_t to = std::max(0, std::min(index, CurrentFep + 1));
        FepListMoveFep(0, to, index, 1);
        index = to;
    }
    FepListEntry& entry = FepListEntries[index];
    if (given && absolute && quiet != 0) {
        WideCopy(entry.documentPath, kFepPathCapacity, path);
    } else {
        WideCopy(entry.documentPath, kFepPathCapacity, MakeUniqueFepFileName(given ? stem : nullptr));
    }
    char16_t name[kFepPathCapacity] = {};
    FileNameStem(entry.documentPath, name);
    WideCopy(entry.name, kFepNameCapacity, name);
    WideCopy(DLTracks[track].name, kTrackNameUnits, entry.name);
    entry.track = track;
    if (saveNow != 0 && FepCutServiceSaveProject(entry.documentPath, index, track) != 0) {
        FepListSetChanged(index, false, -1);
    }
    if (activate != 0) FepViewActivate(index, -1, quiet);
    if (quiet == 0) FepMarkModified(index, -1);
    FepCutServiceSaveFepList();
    AnnounceDocumentChange({DocumentChange::FepDocumentAdded, -1, index, -1});
    return index;
}
