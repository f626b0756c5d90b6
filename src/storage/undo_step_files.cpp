// The undo store's files (see undo_step_files.h). Main thread.
#include "storage/undo_step_files.h"

#include <sys/stat.h>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/posix_path.h"
#include "platform/wide_format.h"
#include "platform/buffered_file.h"
#include "storage/fep_list.h"
#include "document/notes/note_data_record.h"
#include "storage/undo_store.h"

namespace {

// The three files of one snapshot.
constexpr const char16_t* kStepSuffixes[] = {u"", u"D", u"ID"};

// The path of Undo[k] or Redo[k] with suffix inside folder, without creating anything.
void StepPathIn(const char16_t* folder, int32_t k, bool isUndo, const char16_t* suffix, char16_t* dest) {
    // The index is written in hex with at least four digits: k = 26 gives "Undo001a", "Undo001aD"
    // and "Undo001aID".
    fb_swprintf(dest, kUndoPathUnits, u"%s/%s%04x%s", folder, isUndo ? u"Undo" : u"Redo", k, suffix);
}

uint64_t FileBytes(const char16_t* path) {
    char posix[kPosixPathBufferSize];
    // A path that does not convert or a file that is missing counts as 0 bytes, so callers can add
    // up all names without checking which exist.
    if (!WidePathToPosix(path, posix, sizeof(posix))) return 0;
    struct stat info {};
    if (stat(posix, &info) != 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

}  // namespace

void UndoFepFolderPath(uint32_t fepId, char16_t* dest) {
    char16_t name[64];
    // The signed cast makes an id with the top bit set print as negative: 0x80000001 gives
    // "QDUndo_-2147483647".
    fb_swprintf(name, 64, u"%s%s%d", kUndoFolderName, u"/QDUndo_", static_cast<int32_t>(fepId));
    GetSharedFolderPath(dest, name);
}

void UndoStepPath(uint32_t fepId, int32_t k, bool isUndo, const char16_t* suffix, char16_t* dest) {
    char16_t folder[kUndoPathUnits];
    GetSharedFolderPath(folder, kUndoFolderName);
    // The outer folder is made first because the Fep's folder lies inside it.
    if (FileExists(folder) == 0) CreateFolder(folder);
    UndoFepFolderPath(fepId, folder);
    if (FileExists(folder) == 0) CreateFolder(folder);
    StepPathIn(folder, k, isUndo, suffix, dest);
}

void UndoDeleteStepFiles(uint32_t fepId, int32_t k) {
    char16_t folder[kUndoPathUnits];
    char16_t path[kUndoPathUnits];
    UndoFepFolderPath(fepId, folder);
    for (const char16_t* suffix : kStepSuffixes) {
        StepPathIn(folder, k, true, suffix, path);
        if (FileExists(path) == 1) DeleteFileChecked(path);
        // The redo half of a step lies one slot further round the ring; Redo[k] belongs to the
        // step before k and must stay.
        StepPathIn(folder, UndoRingNext(k), false, suffix, path);
        if (FileExists(path) == 1) DeleteFileChecked(path);
    }
}

uint64_t UndoStepFileBytes(uint32_t fepId, int32_t k) {
    char16_t folder[kUndoPathUnits];
    char16_t path[kUndoPathUnits];
    UndoFepFolderPath(fepId, folder);
    uint64_t total = 0;
    // Has to cover the same six names as UndoDeleteStepFiles, or UndoPlanDiskRules would count on
    // space that the deletion does not free.
    for (const char16_t* suffix : kStepSuffixes) {
        StepPathIn(folder, k, true, suffix, path);
        total += FileBytes(path);
        StepPathIn(folder, UndoRingNext(k), false, suffix, path);
        total += FileBytes(path);
    }
    return total;
}

uint32_t UndoHighestNoteDataId(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    uint32_t highest = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        // A note with a part count of 0 is ignored even if it holds a body, in line with
        // UndoWriteNoteRecord, which writes no parts for it.
        if (note.partCount > 0 && note.part.body != nullptr && note.part.body->id > highest) {
            highest = note.part.body->id;
        }
    }
    return highest;
}

bool UndoOpenNoteFiles(const char16_t* snapshotPath, uint32_t maxId, FILE** files) {
    char16_t idPath[kUndoPathUnits];
    char16_t dataPath[kUndoPathUnits];
    fb_swprintf(idPath, kUndoPathUnits, u"%sID", snapshotPath);
    fb_swprintf(dataPath, kUndoPathUnits, u"%sD", snapshotPath);
    FILE* idFile = OpenFile(idPath, kFileModeWrite, false, 0);
    if (idFile == nullptr) return false;
    // The highest id goes first because UndoReadIdFile takes the first value as such, even when it
    // is 0.
    WriteInt32(idFile, static_cast<int32_t>(maxId));
    FILE* dataFile = OpenFile(dataPath, kFileModeWrite, false, kUndoNoteFileBufferBytes);
    if (dataFile == nullptr) {
        // Without its data file the id file is useless, so it is closed and removed; the caller's
        // handles have not been touched yet.
        CloseFile(idFile);
        DeleteFileChecked(idPath);
        return false;
    }
    // Both handles are passed on together, so the caller gets a complete pair or nothing.
    files[0] = dataFile;
    files[1] = idFile;
    return true;
}

void UndoWriteNoteRecord(FILE** files, uint32_t fepId, DLNote* note, uint32_t indexAtStep) {
    if (files == nullptr || files[0] == nullptr || files[1] == nullptr || note == nullptr) return;
    WriteFileByte(files[0], 1);
    WriteInt32(files[0], static_cast<int32_t>(fepId));
    WriteInt32(files[0], static_cast<int32_t>(indexAtStep));
    // The reader loops by this count, so exactly that many bodies must follow it.
    WriteFileByte(files[0], note->partCount);
    // A note has one part record; a count above 1 from an old file still describes that one part.
    for (uint32_t p = 0; p < note->partCount; ++p) {
        // A count of 3 writes the real body and then two empty ones, which keeps the record as
        // long as its count says.
        const DLNoteData* body = p == 0 ? note->part.body : nullptr;
        WriteNoteData(files[0], body, kNoteDataFlagsWord, 1);
        if (body != nullptr) WriteInt32(files[1], static_cast<int32_t>(body->id));
    }
    // UndoLogNoteChange tests this mark, so a note stored with the step itself is not written
    // again later.
    note->flags |= kNoteUndoLogged;
}

void UndoEndNoteFiles(FILE** files) {
    if (files == nullptr) return;
    if (files[0] != nullptr) {
        WriteFileByte(files[0], 0);
        CloseFile(files[0]);
        // A null handle means that no step is open: a second call does nothing, and
        // UndoLogNoteChange returns early.
        files[0] = nullptr;
    }
    if (files[1] != nullptr) {
        WriteInt32(files[1], 0);
        CloseFile(files[1]);
        files[1] = nullptr;
    }
}

void UndoCloseNoteFiles(uint32_t fepId) {
    UndoOwner owner{};
    if (!UndoOwnerOfFep(fepId, &owner)) return;
    // noteFiles points at the owner's own handles, so nulling them takes effect there although
    // owner is a local.
    UndoEndNoteFiles(owner.noteFiles);
}

void UndoCloseAllNoteFiles(int32_t except) {
    for (uint32_t e = 0; e < FepListCount; ++e) {
        // Skips the cuts of the excepted entry as well, so their files stay open too.
        if (static_cast<int32_t>(e) == except) continue;
        FepListEntry& entry = FepListEntries[e];
        UndoEndNoteFiles(entry.undoFiles);
        for (uint32_t c = 0; entry.cuts != nullptr && c < entry.cutCount; ++c) {
            UndoEndNoteFiles(entry.cuts[c].undoFiles);
        }
    }
}

bool UndoReadIdFile(const char16_t* path, uint32_t* maxId, std::vector<uint32_t>* ids) {
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return false;
    const uint32_t highest = static_cast<uint32_t>(ReadInt32(file));
    std::vector<uint32_t> found;
    while (!IsEndOfFile(file)) {
        const int32_t id = ReadInt32(file);
        // The end is tested again after the read, so a value read past the end of a cut-off file
        // is not taken as an id. A file holding 12, 5, 9, 0 gives a highest id of 12 and the ids 5
        // and 9.
        if (id == 0 || IsEndOfFile(file)) break;
        found.push_back(static_cast<uint32_t>(id));
    }
    CloseFile(file);
    // The outputs are set only once the file has been read, so a failed open leaves them as they
    // were; either may be null when the caller does not need it.
    if (maxId != nullptr) *maxId = highest;
    if (ids != nullptr) *ids = std::move(found);
    return true;
}
