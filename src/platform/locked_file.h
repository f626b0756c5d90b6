// Files shared between processes under an exclusive advisory lock (the Fepper queue file and the
// Traktor progress file): opening and closing under the lock, and the field routines those files are
// written and read with, each a plain forwarder to the file layer (platform/byte_order_io.h,
// platform/file_string_io.h, platform/file_layer.h, platform/buffered_file.h).
// The lock is flock(2) on the whole file; it works between processes, and also between two opens of
// the same file inside one process. A locked file is opened for reading and writing without a private
// buffer; like every stream opened "rb+", it needs a LockedSeek between a read and a following write.
// Threads: a locked file is used by the thread that opened it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_error.h"

// Bit 0 of OpenLockedFile's flags: empty the file once the lock is held.
constexpr uint32_t kLockedFileRecreate = 1;

// Opens the file at path for reading and writing under an exclusive lock, without waiting for it.
// A missing file is created empty first (an open failure is shown to the user); an existing one is
// never emptied before the lock is held. With kLockedFileRecreate in flags the file is emptied once the
// lock is held. Returns the open file, positioned at its start, or null when the file cannot be made or
// opened, when it cannot be emptied, or when another open (of this or another process) holds the lock;
// in that last case nothing is shown and the file keeps its bytes. Any thread.
FILE* OpenLockedFile(const char16_t* path, uint32_t flags);

// Hands the file's pending bytes to the system, releases the lock and closes the file, so that the
// next process to take the lock finds every byte this one wrote. Returns CloseFile's result (null, or
// the record with "ER_noclose"; a null file gives that record too).
FileErrorRecord* CloseLockedFile(FILE* file);

// Field routines of locked files: each calls the file-layer routine of the same meaning with the same
// arguments and returns its result.
FileErrorRecord* LockedWriteLineA(FILE* file, const char* text);           // WriteLineA
int64_t LockedFileLength(FILE* file);                                      // GetFileLength
int32_t LockedReadInt32(FILE* file);                                       // ReadInt32
int64_t LockedReadInt64(FILE* file);                                       // ReadInt64
uint16_t LockedReadUInt16(FILE* file);                                     // ReadUInt16
int32_t LockedReadByte(FILE* file);                                        // ReadFileByte
void LockedReadWideLine(FILE* file, char16_t* destination, uint32_t capacity);  // ReadWideLine
FileErrorRecord* LockedWriteInt32(FILE* file, int32_t value);              // WriteInt32
FileErrorRecord* LockedWriteInt64(FILE* file, int64_t value);              // WriteInt64
FileErrorRecord* LockedWriteUInt16(FILE* file, uint16_t value);            // WriteUInt16
FileErrorRecord* LockedWriteByte(FILE* file, int32_t value);               // WriteFileByte
FileErrorRecord* LockedWriteWideLine(FILE* file, const char16_t* text);    // WriteWideLine
FileErrorRecord* LockedWriteFloat32(FILE* file, float value);              // WriteFloat32
float LockedReadFloat32(FILE* file);                                       // ReadFloat32
FileErrorRecord* LockedSeek(FILE* file, int64_t offset);                   // SeekFile, from the start
int64_t LockedTell(FILE* file);                                            // TellFile
