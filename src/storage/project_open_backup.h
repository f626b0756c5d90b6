// The backup a save leaves beside a project file ("<path>.fep_backup") until it has finished: an open
// offers it in place of the main file, and removes it after a good open. Relies on
// app/shell/yes_no_question.h and platform/file_operations.h. Main thread.
#pragma once

#include <cstdint>

// Units of a backup path, terminator included.
constexpr uint32_t kBackupPathUnits = 1040;

// Writes "<path>.fep_backup" into dest (kBackupPathUnits units). False when path is too long for it.
bool ProjectBackupPath(const char16_t* path, char16_t* dest);

// When the backup of path exists, asks whether to open it instead; on Yes the backup replaces the
// file at path (one rename, so the main file is never missing). Returns true when the backup was taken.
bool OfferProjectBackup(const char16_t* path);

// Deletes the backup of path when it exists.
void DeleteProjectBackup(const char16_t* path);
