// The life of a file's private I/O buffer: registered when the file is opened with a buffer size,
// filled (read files) and flushed (write files) as the byte movement of platform/buffered_file.h asks,
// and dropped when the file is closed. Relies on platform/buffered_file.h for the slot table.
// A file is used by the thread that opened it, from its opening to its closing; these functions run on
// that thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_error.h"

// Gives a newly opened file a buffer of bufferSize bytes. mode is the file's open-mode code; a read file
// (64) is filled at once. Nothing is registered, and the file works unbuffered, when bufferSize is 0,
// when all slots are taken, when the buffer cannot be allocated, or for mode 240 (read and write), whose
// buffer would be neither filled nor flushed. Returns true when the file got a buffer.
bool RegisterFileBuffer(FILE* file, uint32_t mode, uint64_t bufferSize);

// Refills a read buffer (mode 64): reads up to its size, makes the number read the new size and resets
// the position. Because the size then holds the latest fill's count, a later fill asks for at most that
// many bytes. Returns null, or the calling thread's record (text unchanged) when the file has no read
// buffer.
FileErrorRecord* FillReadBuffer(FILE* file);

// Writes the waiting bytes of a write buffer (modes 128 and 192) and hands them on to the system.
// Returns null when all were written (nothing waits any more) or the file has no write buffer; the
// record with the text of "ER_nobytesstored" when they were not. After a failed flush the file is
// marked failed: every later flush and buffered write of it fails the same way, so no byte reaches the
// file out of order.
FileErrorRecord* FlushFileBuffer(FILE* file);

// Frees the file's buffer and gives its slot back; nothing when it has none.
void DropFileBuffer(FILE* file);
