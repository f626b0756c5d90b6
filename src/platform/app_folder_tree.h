// The application's folder tree and the crash marker. CreateAppFolders makes the shared folder and the
// user's document folders at start-up (and, with reset, empties the shared folder first);
// CrashCheckBegin and CrashCheckEnd keep "crash_check.log" in the shared folder from the first
// start-up phase until a clean exit, so the next start can tell that a run did not end cleanly.
// Relies on platform/folders.h (paths), platform/shell_operations.h (tree deletion) and
// platform/message_box.h (the one failure shown). Main thread.
#pragma once

#include <cstdint>

// True when "crash_check.log" was found by CrashCheckBegin: the previous run did not end cleanly.
extern bool CrashCheckFlag;

// Creates the folder tree, each folder only when it does not exist, in this order: "Quendal" (with any
// missing folder above it); with reset, the shared folder is first deleted with everything in it;
// the shared folder; "Saved"; "Feps"; "Stems"; "Sound Palettes"; "Loops"; "FepLists"; "FepWaves";
// "FepCloud"; "Devices"; "FepScripts". When a reset removes the crash marker of a run that
// CrashCheckBegin has begun, the marker is made again, so a crash later in this run is still noticed.
// Only a failure to create "FepScripts" is reported: "Cannot create the FepScripts directory (%d)"
// with the system error number, shown with ShowMessage. Main thread.
void CreateAppFolders(int32_t reset);

// Sets CrashCheckFlag to whether "crash_check.log" exists in the shared folder; when it does not,
// creates it empty (silently doing nothing more when that fails). Called once at start-up.
void CrashCheckBegin();

// Deletes "crash_check.log" at a clean exit; a failure is not reported.
void CrashCheckEnd();
