// FepLink's file operations: little-endian integers on the system's file streams, and file and folder
// operations on wide (UTF-32) paths, converted to the system's narrow text for the system's calls.
// Failures come back as results (nullptr, false, 0); MakeFolder and RemoveFileWide ignore theirs.
// No locks; callable on any thread (the wide conversions use the calling thread's slots).
#pragma once

#include <cstdint>
#include <cstdio>

int32_t ReadLE32(FILE* file);              // four bytes, lowest first (missing bytes read as 0)
void WriteLE32(uint32_t value, FILE* file);  // four bytes, lowest first
uint16_t ReadLE16(FILE* file);             // two bytes, lowest first, 0 .. 65535
void WriteLE16(uint16_t value, FILE* file);  // two bytes, lowest first

// Opens the file at a wide path with a wide fopen mode ("rb", "wb", "r+b", ...); nullptr on failure
// (errno then holds the system's reason).
FILE* OpenFileWide(const wchar_t* path, const wchar_t* mode);

void MakeFolder(const wchar_t* path);      // creates the folder with mode 0755; the result is ignored
void RemoveFileWide(const wchar_t* path);  // deletes the file; the result is ignored
bool RenameFileWide(const wchar_t* from, const wchar_t* to);

// The file's modification time in local time as the integer yyyyMMddHHmmss; 0 when it cannot be read.
int64_t GetFileModificationStamp(const wchar_t* path);

// Removes everything inside the folder at path (not the folder itself) with std::filesystem, never a shell.
// Refuses (false) an empty path, one starting with '*', one not starting with '/' and one shorter than 20
// characters. Returns true when everything inside went.
bool DeleteFolderContents(const char* path);
