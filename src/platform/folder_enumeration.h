// Enumerating the entries of a folder one call at a time. The state of an enumeration lives in the
// caller's handle, so several enumerations may run at once, on any threads, each with its own handle.
#pragma once

#include <cstdint>

// An open enumeration; opaque outside folder_enumeration.cpp.
struct FolderReader;

// Units of the name buffer ReadFolderEntry fills.
constexpr uint32_t kFolderEntryNameCapacity = 1024;

// Reads the next entry of the folder at folderPath into name (kFolderEntryNameCapacity units; a longer
// name is cut) and isFolder (1 exactly when the entry is a folder; a link to a folder is not).
// With *handle null the folder is opened first and the enumeration stored in *handle. "." and ".."
// are skipped. Returns 1 for an entry; 0 when the folder does not open (nothing stored) or at the
// end, when the enumeration is closed and *handle set back to null, ready for a new enumeration.
int32_t ReadFolderEntry(const char16_t* folderPath, FolderReader** handle, char16_t* name, uint8_t* isFolder);

// Closes an enumeration given up before its end and sets *handle to null; a null handle is ignored.
void CloseFolderReader(FolderReader** handle);
