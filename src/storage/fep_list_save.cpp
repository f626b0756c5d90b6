// Writing the FepList file (see fep_list_save.h). Main thread.
#include "storage/fep_list_save.h"

#include <unistd.h>

#include <cstdio>

#include "document/fep_cuts.h"
#include "document/panel_refresh.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_file_records.h"
#include "storage/fep_list_selection.h"

namespace {

// The selection and range of the document the current entry shows, so their note-set ids are current.
void StoreCurrentSelection() {
    const FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return;
    if (entry->currentCut == 0) {
        FepListStoreSelection(CurrentFep);
        FepListStoreSelectionRange(CurrentFep);
        return;
    }
    FepCutStoreSelection(CurrentFep, entry->currentCut - 1);
    FepCutStoreSelectionRange(CurrentFep, entry->currentCut - 1);
}

// The header, every entry with its cuts, and last the marker. False when a field failed.
bool WriteList(FILE* file) {
    bool written = WriteInt32(file, 0) == nullptr;
    written &= WriteUInt16(file, kFepListFileVersion) == nullptr;
    written &= WriteUInt16(file, static_cast<uint16_t>(FepListCount)) == nullptr;
    written &= WriteInt32(file, CurrentFep) == nullptr;
    for (uint32_t i = 0; written && i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        written = WriteFepListEntryRecord(file, entry);
        for (uint32_t cut = 0; written && entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
            written = WriteFepCutRecord(file, entry.cuts[cut]);
        }
    }
    if (!written) return false;
    if (SeekFile(file, 0) != nullptr || WriteInt32(file, kFepListCompleteMarker) != nullptr) return false;
    // The bytes must be on the disk before the rename puts them in the old file's place.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

}  // namespace

FileErrorRecord* FepListSave(const char16_t* path, bool refresh) {
    char16_t target[kFepPathCapacity];
    if (path != nullptr) {
        WideCopy(target, kFepPathCapacity, path);
    } else if (FepListPath[0] != 0 && FileExists(FepListPath) == 1) {
        WideCopy(target, kFepPathCapacity, FepListPath);
    } else {
        GetFepListsPath(target, u"FepList.feplist");
        WideCopy(FepListPath, kFepPathCapacity, target);
    }
    StoreCurrentSelection();

    char16_t temporary[kFepPathCapacity + 4];
    WideCopy(temporary, kFepPathCapacity, target);
    WideAppend(temporary, kFepPathCapacity + 4, u".tmp");
    // The target is never written in place while it holds a FepList: a save stopped part-way would
    // lose the whole list. A stale temporary file that cannot be deleted (a folder of that name, say)
    // makes the open below fail, which shows the open-failure message and keeps the old file.
    const bool viaTemporary = FileExists(target) == 1;
    if (viaTemporary && FileExists(temporary) == 1) DeleteFileChecked(temporary);
    const char16_t* written = viaTemporary ? temporary : target;

    if (FileExists(written) != 1) {
        FILE* made = OpenFile(written, kFileModeWrite, true, 0);
        if (made == nullptr) return LastFileError();
        CloseFile(made);
    }
    FILE* file = OpenFile(written, kFileModeReadWrite, true, 0);
    if (file == nullptr) return LastFileError();
    const bool complete = WriteList(file);
    FileErrorRecord* closed = CloseFile(file);
    if (!complete) {
        // An incomplete temporary file must never replace the good FepList.
        if (viaTemporary) DeleteFileChecked(temporary);
        return ReportFileError("ER_nobytesstored");
    }
    FileErrorRecord* result = closed;
    if (closed == nullptr && viaTemporary) result = RenameFile(temporary, target);
    if (refresh) RequestPanelRefresh();
    return result;
}
