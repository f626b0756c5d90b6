// Paths for the codec libraries and their temporary files. The libraries take 8-bit paths (UTF-8
// here). Sources and targets whose paths hold characters outside Latin-1 go through fixed names in the
// system temporary folder ($TMPDIR, else /tmp); because that folder is shared with other users, such
// files are always made anew, exclusively, readable by the owner only, and never through a link.
// Relies on platform/posix_path.h, platform/folders.h and the file layer. Main thread (fixed names).
#pragma once

#include <cstdio>
#include <string>

// The UTF-8 file-system path of a 16-bit path; false when the path is refused.
bool CodecPath(const char16_t* path, std::string* result);

// The path of name in the system temporary folder, 16-bit and UTF-8.
std::u16string TempFolderFile16(const char16_t* name);
std::string TempFolderFile(const char16_t* name);

// Creates the file name in the system temporary folder for writing and reading ("w+b"): an old file of
// that name is removed first, and the new one is made exclusively with mode 0600 without following a
// link. Returns the stream (the caller closes it) and its UTF-8 path, or null.
FILE* CreateExclusiveTempFile(const char16_t* name, std::string* path);

// Copies the file at source to name in the system temporary folder (made as above). True on
// success, with the copy's UTF-8 path; false (and no copy left) otherwise.
bool CopyToTempFolder(const char16_t* source, const char16_t* name, std::string* copyPath);

// Moves the finished file at fromPath (UTF-8) over the file at target (16-bit): a rename, or, when the
// two lie on different file systems, a copy to "<target>.tmp" beside the target that is then renamed
// over it. fromPath is gone afterwards in every case. True when target now holds the file.
bool MoveFileOver(const std::string& fromPath, const char16_t* target);
