// The Fepper queue file "FepperFiles.dat" in the shared folder: the job list that Korvo shares with the
// Fepper processes. Every access opens the file under an exclusive flock (platform/locked_file.h),
// reads or writes it whole into FepperQueueEntries (engine/fepper/fepper_queue_entry.h) and closes it.
// A change is one load that keeps the file open and locked, the change in memory, and a save on that
// same handle, so no other process can change the file in between. The file starts with a marker
// written as 0 first and set to 0x01234567 after the last field, so a reader can tell a file whose
// writer stopped half-way. Main thread of each process (Korvo's idle pump and commands; a Fepper's loop).
#pragma once

#include <cstdint>
#include <cstdio>

// The marker of a complete file and the version written.
constexpr int32_t kFepperQueueMarker = 0x01234567;
constexpr uint16_t kFepperQueueVersion = 7;
// Bytes before the first entry: marker, version, time, reserved field, count.
constexpr int64_t kFepperQueueHeaderBytes = 14;
// Tries of an opening that finds the file locked, and the pause after each failed try, 100 + 0..99 ms.
constexpr int32_t kFepperQueueOpenTries = 50;
constexpr int32_t kFepperQueueRetryMs = 100;

// The queue file's full path: "FepperFiles.dat" in the shared folder, built on the first call and kept
// for the life of the process.
const char16_t* FepperQueueFilePath();

// Opens the queue file for reading and writing under an exclusive lock, without waiting. With create,
// or when the file does not exist, it is made empty first (an existing file is emptied only once the
// lock is held). Returns the open file, or null when it cannot be opened or another open holds the lock.
FILE* FepperQueueOpen(bool create);

// Reads the whole file into FepperQueueEntries and FepperQueueCount, opening it with up to 50 tries
// 100 to 199 ms apart (false, memory untouched, when all fail). A file without the complete marker was
// left half-written: it is emptied under the lock this load already holds and the queue is empty. An
// empty file gives an empty queue and is not rewritten. When the entries cannot be allocated, shows
// "Could not allocate memory for Fepper Entries", leaves the queue empty and returns false. A count of
// entries that the rest of the file cannot hold (a damaged file) also leaves the queue empty and
// returns false, showing nothing (the idle pump loads the queue every poll) and leaving the file as it is.
// keepOpen: when not null, receives the still locked file on success, and the caller must end with
// FepperQueueSave on it (or CloseLockedFile); when null the file is closed. True on success.
bool FepperQueueLoad(FILE** keepOpen);

// Writes FepperQueueEntries as version 7 and closes the file, releasing the lock. handle: a file from
// FepperQueueLoad, written from its start; null opens the file with the same tries as the load. The
// marker is set last, and only when every field was written; the file is never shortened (bytes past
// the last entry stay and are never read). True when the whole queue was written and closed.
bool FepperQueueSave(FILE* handle);

// True when an entry whose state is not exactly 100 has sourcePath equal to path. With byName, an
// unfinished entry also matches when its sourcePath's file name without extension equals path's file
// name with its last two extensions removed (a section file Song.1.wav matches the job of Song.wav).
// Reads only the entries in memory.
bool FepperQueueHasSource(const char16_t* path, bool byName);
