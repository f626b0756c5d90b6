// Reading and saving the status file (see session_status.h). Main thread.
#include "storage/session_status.h"

#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/stored_data_reset.h"

void SessionStatusPath(char16_t* dest) { GetSharedFolderPath(dest, u"Quendal.status"); }

void LoadSessionStatus() {
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    if (ResetStoredDataOnStart != 0 && FileExists(path) == 1) DeleteFileChecked(path);
}

FileErrorRecord* SaveSessionStatus() { return nullptr; }
