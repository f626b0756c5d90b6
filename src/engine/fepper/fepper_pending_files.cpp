// Fepping the files scripts queued (see fepper_pending_files.h). Main thread.
#include "engine/fepper/fepper_pending_files.h"

void FepperProcessPendingFiles() {}
