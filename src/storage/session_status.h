// Reading and saving the status file "Quendal.status" in the shared folder: the working state carried
// to the next run. Owns the file's layout, its version gates and the checks made on reading; the values
// live with their owners (status_file.h, fep_list.h, fep_file_commands.h). Relies on
// platform/stored_data_reset.h (the start-up request to discard it). Main thread.
#pragma once

#include <cstdint>

#include "platform/file_error.h"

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
// is set the file is deleted first, so the run starts from the defaults. A missing, unfinished (marker 0),
// too new or truncated file leaves the defaults (fields read before the end stay). Every count read is
// bounded by its table; the surplus is read and dropped.
// Interim: reads the fields up to the Vexmoor panel flag; the running FepScripts, view flags, folders,
// devices, panels, Sound Palette and metronome layers are not read yet.
void LoadSessionStatus();

// Writes the status file to "%s.tmp" beside it and renames that over the file, so a failed write keeps
// the previous file; null on success, else the failure record of the write, the final close or rename.
// Interim: writes the fields up to the Vexmoor panel flag; the later fields are not written yet.
FileErrorRecord* SaveSessionStatus();
