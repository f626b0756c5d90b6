// Saving the status file "Quendal.status" in the shared folder: the working state carried to the next
// run. Main thread.
#pragma once

#include "platform/file_error.h"

// Writes the whole status file; null on success, else the failure record of the final close or rename.
// Interim: the status file writer is not built; nothing is written and success is reported.
FileErrorRecord* SaveSessionStatus();
