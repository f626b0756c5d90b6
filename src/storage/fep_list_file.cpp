// Reading the FepList file and opening another FepList (see fep_list_file.h). Main thread.
#include "storage/fep_list_file.h"

#include <cstdlib>

#include "app/dialogs/file_panels.h"
#include "platform/message_box.h"
#include "document/document_changes.h"
#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_cuts.h"
#include "document/panel_refresh.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_file_records.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_save.h"
#include "storage/session_status.h"
#include "storage/undo_store.h"

namespace {

// The FepList kinds of a FepCut whose kind bits say it is a Fepple (a mixer variation, never kept).
bool IsFeppleCut(const FepCutEntry& cut) { return (cut.flags & kFepCutKindMask) == kFepCutKindFepple; }

// Frees a history block with the selection arrays its slots own.
void FreeHistory(FepUndoHistory** history) {
    if (*history == nullptr) return;
    for (FepUndoSlot& slot : (*history)->slots) std::free(slot.selection);
    std::free(*history);
    *history = nullptr;
}

// Everything entry index owns: its cuts with their histories, and its own history.
void FreeEntryBlocks(uint32_t index) {
    FepListEntry& entry = FepListEntries[index];
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) FreeHistory(&entry.cuts[cut].undo);
    FepCutArrayResize(static_cast<int32_t>(index), 0);
    entry.cutCount = 0;
    FreeHistory(&entry.undo);
}

// Reads the cut records of entry index into its cut array, dropping Fepple cuts. False when the array
// could not be made (the entry then keeps no cuts).
bool ReadCuts(FILE* file, uint16_t version, uint32_t index) {
    FepListEntry& entry = FepListEntries[index];
    const int32_t written = entry.cutCount;
    entry.cutCount = 0;
    entry.cuts = nullptr;
    if (written == 0) return true;
    if (!FepCutArrayResize(static_cast<int32_t>(index), written)) {
        ShowMessage(0, kFepCutNoMemory, 0);
        return false;
    }
    int32_t kept = 0;
    for (int32_t record = 0; record < written; ++record) {
        FepCutEntry* cut = &entry.cuts[kept];
        FepCutEntryInit(cut, static_cast<int32_t>(index));
        ReadFepCutRecord(file, version, cut);
        if (IsFeppleCut(*cut)) {
            // A Fepple is remade by the mixer when wanted; its record is read and the slot reused.
            FreeHistory(&cut->undo);
            continue;
        }
        ++kept;
        entry.cutCount = static_cast<uint8_t>(kept);
    }
    FepCutArrayResize(static_cast<int32_t>(index), kept);
    if (kept == 0) entry.cuts = nullptr;
    return true;
}

// Whether a finished entry keeps its place: its project file must be there; a file whose duration is
// not known yet has its headers read once.
bool FinishedEntryStays(uint32_t index) {
    FepListEntry& entry = FepListEntries[index];
    if (entry.fepperState != kFepperStateFinished && entry.fepperState != kFepperStateFinishedToo) return true;
    if (entry.documentPath[0] == 0 || FileExists(entry.documentPath) != 1) {
        entry.documentPath[0] = 0;
        return false;
    }
    if (entry.duration == 0.0f) FepListLoadEntryDocument(static_cast<int32_t>(index));
    return true;
}

// The entry at index leaves the list while it is being read: the next record is read into its slot.
void DropReadEntry(uint32_t index) {
    FreeEntryBlocks(index);
    --FepListCount;
    if (CurrentFep == static_cast<int32_t>(index)) {
        CurrentFep = -1;
    } else if (CurrentFep > static_cast<int32_t>(index)) {
        --CurrentFep;
    }
}

// The file a load reads.
void ChooseFile(const char16_t* path, char16_t* chosen) {
    if (path != nullptr) {
        FepListPath[0] = 0;
        WideCopy(chosen, kFepPathCapacity, path);
    } else if (FepListPath[0] != 0 && FileExists(FepListPath) == 1) {
        WideCopy(chosen, kFepPathCapacity, FepListPath);
    } else {
        GetFepListsPath(chosen, u"FepList.feplist");
    }
}

// How reading the entries ended.
enum class EntriesRead {
    kWhole,      // every entry was read
    kCutShort,   // a FepCut array could not be made: the entries after it are left out
    kDamaged,    // an entry's cut count is more than the rest of the file can hold: nothing may stay
};

// Reads the entries of an opened file whose header has been read.
EntriesRead ReadEntries(FILE* file, uint16_t version) {
    uint32_t index = 0;
    while (index < FepListCount) {
        FepListEntryInit(index);
        ReadFepListEntryRecord(file, version, &FepListEntries[index]);
        if (!StoredCountFits(file, FepListEntries[index].cutCount, kLeastFepCutRecordBytes)) {
            // The record gave a count, not cuts: there is nothing behind it to free.
            FepListEntries[index].cutCount = 0;
            return EntriesRead::kDamaged;
        }
        if (!ReadCuts(file, version, index)) {
            // The entries after this one are not read; none of them may stay uninitialised.
            FepListCount = index + 1;
            if (CurrentFep >= static_cast<int32_t>(FepListCount)) CurrentFep = -1;
            return EntriesRead::kCutShort;
        }
        if (!FinishedEntryStays(index)) {
            DropReadEntry(index);
            continue;
        }
        ++index;
    }
    return EntriesRead::kWhole;
}

// How reading the whole file ended.
enum class ListRead { kRead, kNotRead, kRefused };

// Reads the file into the emptied list under the documents and FepList locks. kRefused: a message was
// shown and the caller must empty the list again (after the locks are released, since emptying takes
// the documents lock itself).
ListRead ReadList(const char16_t* path) {
    DocumentsAndFepListLock lock;
    char16_t chosen[kFepPathCapacity];
    ChooseFile(path, chosen);
    ScopedReadFile source(OpenFile(chosen, kFileModeRead, false, 0));
    FILE* file = source.get();
    if (file == nullptr) return ListRead::kNotRead;

    const int64_t length = GetFileLength(file);
    const int32_t marker = ReadInt32(file);
    // An empty file holds no header at all; like a file whose writer stopped (marker 0) or one whose
    // marker is damaged, it cannot be read.
    if (length <= 0 || marker != kFepListCompleteMarker) {
        ShowMessage(0, kFepListNotSavedProperly, 0);
        return ListRead::kNotRead;
    }
    const uint16_t version = ReadUInt16(file);
    if (version >= kFepListFirstNewerVersion) {
        ShowMessage(0, kFepListTooNew, 0);
        return ListRead::kNotRead;
    }
    const uint16_t count = ReadUInt16(file);
    const int32_t current = ReadInt32(file);
    // A count the rest of the file cannot hold is damage, not a list to make room for.
    if (!StoredCountFits(file, count, kLeastFepListEntryBytes)) {
        ShowMessage(0, kFepListNotSavedProperly, 0);
        return ListRead::kNotRead;
    }
    FepListCount = count;
    if (!FepListResize()) {
        ShowMessage(0, kFepListNoMemory, 0);
        return ListRead::kRefused;
    }
    CurrentFep = current;
    if (CurrentFep >= static_cast<int32_t>(FepListCount) || CurrentFep < -1) CurrentFep = -1;
    if (ReadEntries(file, version) == EntriesRead::kDamaged) {
        ShowMessage(0, kFepListNotSavedProperly, 0);
        return ListRead::kRefused;
    }
    // Dropped entries leave spare records at the end of the array.
    FepListResize();

    WideCopy(FepListPath, kFepPathCapacity, chosen);
    DLCurrentTrack = -1;
    CurrentNoteIndex = -1;
    SecondNoteIndex = -1;
    if (CurrentFep >= 0 && static_cast<uint32_t>(CurrentFep) < FepListCount) {
        FepListEntries[CurrentFep].flags |= kFepMarked | kFepRevealMark;
    }
    CurrentFep = -1;
    return ListRead::kRead;
}

}  // namespace

bool FepListLoad(const char16_t* path) {
    FepListReset();
    const ListRead result = ReadList(path);
    if (result == ListRead::kRefused) FepListReset();
    if (result != ListRead::kRead) return false;
    RequestPanelRefresh();
    return true;
}

void OpenFepList(const char16_t* path) {
    while (FepListCount > 0) {
        const uint32_t before = FepListCount;
        FepListRemoveFep(0, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
        // A Fep whose input is still loading refuses to close; the list cannot be replaced then.
        if (FepListCount == before) return;
    }
    AnnounceDocumentChange({DocumentChange::FepListClearing});
    FepListLoad(path);
    SaveSessionStatus();
}

void OpenFepListCommand(const char16_t* path) {
    FepListSave(nullptr, true);
    if (path == nullptr) {
        char16_t folder[kFolderPathCapacity];
        GetFepListsPath(folder, nullptr);
        FileOpenPanel(kOpenPanelFepList, folder);
        return;
    }
    OpenFepList(path);
}
