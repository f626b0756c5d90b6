// Reading and saving the status file "Quendal.status" in the shared folder: the working state carried
// to the next run. Owns the file's layout, its version gates and the checks made on reading; the values
// live with their owners (status_file.h, fep_list.h, session_status_values.h) and
// reach them through session_status_hooks.h. Relies on platform/stored_data_reset.h (the start-up request
// to discard it). Reading holds StatusFileMutex. Main thread.
#pragma once

#include <cstdint>

#include "platform/file_error.h"
#include "platform/mutex.h"

// Held for the whole of a read; created with the application's locks.
extern MutexHandle StatusFileMutex;

// The version this build writes, and the first version it refuses to read.
constexpr uint16_t kSessionStatusVersion = 30;
constexpr uint16_t kSessionStatusFirstUnknownVersion = 31;
// The version of the embedded blocks (Sound Palette, layer lists) written after the file version.
constexpr uint16_t kSessionStatusBlockVersion = 121;
// The first field of a status file whose writer finished; 0 while it is being written.
constexpr int32_t kSessionStatusCompleteMarker = 0x01234567;

// The status file's path: "Quendal.status" in the shared folder.
void SessionStatusPath(char16_t* dest);

// Resets the values the file carries to their defaults, then reads the file. When ResetStoredDataOnStart
// is set the file is deleted first, so the run starts from the defaults. full is true at start-up: the
// FepList file is then read too, the Sound Palette built and a message shown for an output folder that
// no longer exists; it is false when the panels are rebuilt later. A missing, unfinished (marker 0) or
// too new file is StatusFileMissing; a truncated or damaged one keeps what was read before the damage,
// and the start-up steps the reading did not reach still run. Every count read is bounded by its table.
void LoadSessionStatus(bool full);

// No usable status file: with full the FepList file is read; the built-in FepScripts are installed with
// no list of running scripts; with full the Sound Palette is built; the built-in presets are added.
void StatusFileMissing(bool full);

// Writes the status file to "%s.tmp" beside it and renames that over the file, so a failed write keeps
// the previous file; null on success, else the failure record of the write, the final close or rename.
FileErrorRecord* SaveSessionStatus();
