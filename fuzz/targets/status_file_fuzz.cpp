// Fuzz target: the status file ("Quendal.status" in the shared folder) read as when the panels are
// rebuilt: the carried values, the default value slots and the counted lists the file holds.
#include "fuzz_process.h"
#include "fuzz_target.h"

#include "platform/folders.h"
#include "platform/system_string.h"
#include "storage/session_status.h"

KORVO_FUZZ_TARGET(status_file) {
    FuzzProcessSetUp();
    InstallStandInStatusOwners();
    char16_t path[kFolderPathCapacity];
    SessionStatusPath(path);
    WriteFuzzFile(WideToUtf8(path), data, size);
    LoadSessionStatus(false);
    return 0;
}
