// Reading and saving the status file "Quendal.status" in the shared folder: the working state carried
// to the next run. Relies on platform/stored_data_reset.h (the start-up request to discard it). Main
// thread.
#pragma once

#include "platform/file_error.h"

// The status file's path: "Quendal.status" in the shared folder.
void SessionStatusPath(char16_t* dest);

// Reads the status file at start-up; when ResetStoredDataOnStart is set the file is deleted first, so
// the run starts from the defaults.
// Interim: the status-file reader is not built; only the discard is done and nothing is read.
void LoadSessionStatus();

// Writes the whole status file; null on success, else the failure record of the final close or rename.
// Interim: the status file writer is not built; nothing is written and success is reported.
FileErrorRecord* SaveSessionStatus();
