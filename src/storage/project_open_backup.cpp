// The backup offer of an open (see project_open_backup.h). Main thread.
#include "storage/project_open_backup.h"

#include "document/document_changes.h"
#include "platform/file_operations.h"
#include "platform/task.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

bool ProjectBackupPath(const char16_t* path, char16_t* dest) {
    dest[0] = 0;
    if (path == nullptr || WideLength(path) + 12 >= kBackupPathUnits) return false;
    fb_swprintf(dest, kBackupPathUnits, u"%s.fep_backup", path);
    return true;
}

bool OfferProjectBackup(const char16_t* path) {
    char16_t backup[kBackupPathUnits];
    if (!ProjectBackupPath(path, backup) || FileExists(backup) != 1) return false;
    // Questions are asked on the main thread only; the record holds the caller's path while it runs.
    if (!IsMainTask()) return false;
    DocumentChangeRecord record{};
    record.change = DocumentChange::ProjectBackupFound;
    record.path = path;
    AnnounceDocumentChange(record);
    return FileExists(backup) != 1;
}

bool TakeProjectBackup(const char16_t* path) {
    char16_t backup[kBackupPathUnits];
    if (!ProjectBackupPath(path, backup)) return false;
    // The rename replaces the main file in one step, so a failure leaves both files as they were.
    return RenameFile(backup, path) == nullptr;
}

void DeleteProjectBackup(const char16_t* path) {
    char16_t backup[kBackupPathUnits];
    if (ProjectBackupPath(path, backup) && FileExists(backup) == 1) DeleteFileChecked(backup);
}
