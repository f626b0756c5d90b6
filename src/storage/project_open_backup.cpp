// The backup offer of an open (see project_open_backup.h). Main thread.
#include "storage/project_open_backup.h"

#include "app/shell/yes_no_question.h"
#include "platform/file_operations.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

constexpr const char16_t* kBackupQuestion =
    u"Korvo has found a backup of this Fep which means the main file may not have been saved properly."
    u"\n\nWould you like to open the backup instead (recommended)?";

}  // namespace

bool ProjectBackupPath(const char16_t* path, char16_t* dest) {
    dest[0] = 0;
    if (path == nullptr || WideLength(path) + 12 >= kBackupPathUnits) return false;
    fb_swprintf(dest, kBackupPathUnits, u"%s.fep_backup", path);
    return true;
}

bool OfferProjectBackup(const char16_t* path) {
    char16_t backup[kBackupPathUnits];
    if (!ProjectBackupPath(path, backup) || FileExists(backup) != 1) return false;
    if (AskYesNo(kBackupQuestion) != kAnswerYes) return false;
    // The rename replaces the main file in one step, so a failure leaves both files as they were.
    return RenameFile(backup, path) == nullptr;
}

void DeleteProjectBackup(const char16_t* path) {
    char16_t backup[kBackupPathUnits];
    if (ProjectBackupPath(path, backup) && FileExists(backup) == 1) DeleteFileChecked(backup);
}
