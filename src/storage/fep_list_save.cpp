// Writing the FepList file (see fep_list_save.h). Main thread.
#include "storage/fep_list_save.h"

#include <unistd.h>

#include <cstdio>

#include "document/feps/fep_cuts.h"
#include "document/panel_refresh.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_file_records.h"
#include "document/feps/fep_list_selection.h"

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

// Temporary names tried in turn: "<target>.tmp", then "<target>.tmp1" to "<target>.tmp7".
constexpr uint32_t kTemporaryNames = 8;
constexpr uint32_t kTemporaryCapacity = kFepPathCapacity + 5;

// Chooses the temporary file the list is written through: the first of the temporary names that is
// free or whose stale file (left by a save that was stopped) can be deleted. A name taken by something
// that cannot be deleted (a folder of that name, say) is passed over, so one stuck name never stops
// every later save. When every name is taken so, the first is chosen: its open then fails and tells
// the user, once, that the list cannot be written.
void ChooseTemporary(const char16_t* target, char16_t* temporary) {
    for (uint32_t n = 0; n < kTemporaryNames; ++n) {
        WideCopy(temporary, kTemporaryCapacity, target);
        WideAppend(temporary, kTemporaryCapacity, u".tmp");
        if (n > 0) {
            const char16_t digit[2] = {static_cast<char16_t>(u'0' + n), 0};
            WideAppend(temporary, kTemporaryCapacity, digit);
        }
        if (FileExists(temporary) == 1) DeleteFileChecked(temporary);
        if (FileExists(temporary) != 1) return;
    }
    WideCopy(temporary, kTemporaryCapacity, target);
    WideAppend(temporary, kTemporaryCapacity, u".tmp");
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

    // The target is never written in place while it holds a FepList: a save stopped part-way would
    // lose the whole list.
    char16_t temporary[kTemporaryCapacity] = {};
    const bool viaTemporary = FileExists(target) == 1;
    if (viaTemporary) ChooseTemporary(target, temporary);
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
