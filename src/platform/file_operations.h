// Whole files and folders: loading, copying, renaming, deleting, truncating and comparing files,
// creating and removing folders, existence and access tests, free disk space, and the sprites resource.
// Paths are 16-bit strings turned into UTF-8 file-system paths by platform/posix_path.h. Failures report
// through the calling thread's FileErrorRecord. Relies on platform/file_layer.h for opening and moving
// bytes and on platform/folders.h for the shared folder and the resources folder.
// Any thread, except LoadSpritesFile (main task).
#pragma once

#include <cstdint>

#include "platform/file_error.h"

// Reads the whole file at path into destination, which holds capacity bytes, and stores the length in
// *length (when not null). Null on success; the record with "ER_noopen" when the file does not open,
// "ER_noload" when its length cannot be taken, "ER_noloadprop" when it is longer than capacity (or than
// 4 GiB) or fewer bytes than its length could be read. *length is written only on success.
FileErrorRecord* LoadFileToBuffer(const char16_t* path, void* destination, uint64_t capacity,
                                  uint32_t* length);

// Copies the file at source to destination, which is created or emptied. Null on success; the record
// with "ER_nocopyprop" when any step fails (open failures are also shown to the user), including a
// source that changed length while it was being copied.
FileErrorRecord* CopyFile(const char16_t* source, const char16_t* destination);

// Renames oldPath to newPath on the file system; a file at newPath is replaced. Null when the rename
// succeeded; otherwise the record, its text unchanged, and nothing is renamed or replaced.
FileErrorRecord* RenameFile(const char16_t* oldPath, const char16_t* newPath);

// Removes the file at path. Null, or the record with "ER_nodelete".
FileErrorRecord* DeleteFileChecked(const char16_t* path);

// Removes the empty folder at path. Null, or the record with "ER_nodelete".
FileErrorRecord* DeleteFolderChecked(const char16_t* path);

// Creates one folder with permissions 0755. 0 on success, -1 on failure. Clears the record's code first
// and reports nothing further.
int32_t CreateFolder(const char16_t* path);

// 1 when path opens for reading, else 0. A folder opens for reading too, so this also tells whether a
// folder exists.
int32_t FileExists(const char16_t* path);

// Sets the length of the existing file at path. 0 on success, -1 on failure.
int32_t TruncateFile(const char16_t* path, int64_t length);

// Free bytes available to unprivileged users on the volume that holds path (fragment size times the
// available block count); a null path stands for the shared folder. 2^62 when the volume cannot be
// queried.
uint64_t GetFreeDiskSpace(const char16_t* path);

// 1 when the two files have the same contents; 0 when they differ or either does not open.
int32_t CompareFiles(const char16_t* firstPath, const char16_t* secondPath);

// The system's access test (R_OK, W_OK, X_OK or F_OK bits in mode) on path: 0 when allowed, -1 when
// not or when the path is refused.
int32_t FileAccess(const char16_t* path, int32_t mode);

// Loads the resource file "Sprites" whole, once, into a process-wide buffer that starts with the file's
// length as 4 bytes little-endian followed by its contents, and returns that buffer (kept for the life
// of the process); null when the file cannot be read. Main task.
const uint8_t* LoadSpritesFile();
