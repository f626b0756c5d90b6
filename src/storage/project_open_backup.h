// The backup a save leaves beside a project file ("<path>.fep_backup") until it has finished: an open
// offers it in place of the main file, and removes it after a good open. The offer is a change record
// (document/document_changes.h) the application answers with its question. Relies on
// platform/file_operations.h. Main thread.
#pragma once

#include <cstdint>

// Units of a backup path, terminator included.
constexpr uint32_t kBackupPathUnits = 1040;

// Writes "<path>.fep_backup" into dest (kBackupPathUnits units). False when path is too long for it.
bool ProjectBackupPath(const char16_t* path, char16_t* dest);

// When the backup of path exists, offers it: announces DocumentChange::ProjectBackupFound for path, whose
// answer asks whether to open the backup instead and on Yes takes it (TakeProjectBackup). Off the main
// thread nobody is asked and the backup stays. Returns true when the backup was taken.
bool OfferProjectBackup(const char16_t* path);

// Moves the backup of path over the file at path (one rename, so the main file is never missing; a
// failure leaves both files as they were). True when it was moved.
bool TakeProjectBackup(const char16_t* path);

// Deletes the backup of path when it exists.
void DeleteProjectBackup(const char16_t* path);
