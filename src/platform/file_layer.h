// The file layer: the application's only way to open, position, read and write files. Files are
// opened by a numeric mode code and may get a private I/O buffer (at most 8 at a time; a ninth buffered
// open works unbuffered). Failing calls answer the calling thread's FileErrorRecord (platform/file_error.h)
// with the text of an "ER_" key; open failures can also be shown to the user ("ER_noopen_").
// Relies on platform/buffered_file.h and platform/file_buffer.h for buffered files, message_text.h,
// wide_format.h and platform/message_box.h for the open-failure message.
// Threads: a file is used by the thread that opened it, from its opening to its closing; different
// files may be used on different threads at once.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_error.h"

// Open-mode codes.
constexpr uint32_t kFileModeRead = 64;         // "rb": read
constexpr uint32_t kFileModeWrite = 128;       // "wb": write, truncating
constexpr uint32_t kFileModeAppendRead = 192;  // "ab+": append and read
constexpr uint32_t kFileModeReadWrite = 240;   // "rb+": read and write an existing file

// Opens path with the stream mode of the mode code. With bufferSize above 0 the file gets a private
// buffer of that many bytes when one is free (a read file is filled at once); otherwise, and always for
// mode 240, it works unbuffered. Returns the stream or null; a code not listed above opens nothing.
// With showError, a failure shows "ER_noopen_" text, the path and the system error number as
// "%s%s (%d)" (shown on the main task only). Buffered files are used strictly in sequence: SeekFile,
// TellFile and GetFileLength act on the stream alone and never look at the buffer.
FILE* OpenFile(const char16_t* path, uint32_t mode, bool showError, uint32_t bufferSize);

// Writes the waiting bytes of the file's buffer, frees the buffer and closes the stream; the stream is
// closed in every case. Returns null; the record with "ER_nobytesstored" when buffered bytes could not
// be written (now or by an earlier flush), else with "ER_noclose" when the close failed (a null stream
// included).
FileErrorRecord* CloseFile(FILE* stream);

// Closes the file it holds (may be null) when the scope ends, for a file whose close result does not
// matter: one that is only read.
class ScopedReadFile {
public:
    explicit ScopedReadFile(FILE* file) : file_(file) {}
    ~ScopedReadFile() {
        if (file_ != nullptr) CloseFile(file_);
    }
    ScopedReadFile(const ScopedReadFile&) = delete;
    ScopedReadFile& operator=(const ScopedReadFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// Moves to offset bytes from the start of the file. Null, or the record with "ER_noseek".
FileErrorRecord* SeekFile(FILE* stream, int64_t offset);

// The stream's position in bytes, or -1 when it cannot be had.
int64_t TellFile(FILE* stream);

// The file's length in bytes, found by moving to its end and back (the position is restored). -1 when
// the end cannot be reached; the position is then unchanged.
int64_t GetFileLength(FILE* stream);

// A buffered read file: false while unread bytes of the latest fill remain; otherwise, and for every
// unbuffered file, the stream's end-of-file flag.
bool IsEndOfFile(FILE* stream);

// Reads count bytes into destination. Returns the number of bytes not read (0 when all came), buffered
// or not; bytes not read keep their earlier values in destination.
uint64_t ReadBytes(FILE* stream, void* destination, uint64_t count);

// Writes count bytes. Null, or the record: a failed buffer flush gives "ER_nobytesstored" (the write
// ends there); a short unbuffered write leaves the text unchanged.
FileErrorRecord* WriteBytes(FILE* stream, const void* source, uint64_t count);

// Reads and drops count bytes one at a time; stops at the end of the file. Returns the bytes not skipped.
uint64_t SkipBytes(FILE* stream, uint64_t count);

// Copies count bytes from source's position to destination in pieces of chunkSize bytes (one buffer of
// that size). A negative count stands for the source's whole length (GetFileLength), copied from the
// current position. A count of 0, or a whole length below 1, copies nothing. Returns 1 on success, 0
// when a read comes short, a write fails, chunkSize is 0 or the buffer cannot be allocated.
int32_t CopyFileBytes(FILE* destination, FILE* source, int64_t count, uint32_t chunkSize);

// Opens path (converted by WidePathToPosix) with a stream mode such as u"rb". Every open of this layer
// goes through it. Null for a null or empty path, a path the conversion refuses (errno ENAMETOOLONG) or
// a failed open (errno set by the system).
FILE* _wfopen(const char16_t* path, const char16_t* mode);
