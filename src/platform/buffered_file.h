// Buffered binary files: the process-wide table of at most eight per-file I/O buffers and the byte
// movement through them (a run of bytes, optionally in reverse order, and single bytes). Binary files
// are written and read one small field at a time; with a buffer each field costs a copy in memory
// instead of a library call. The file layer (platform/file_layer.h, platform/file_buffer.h) claims,
// fills, flushes and frees the slots; this file owns the table, the lookup and the copying, and the
// one rule every reader of a stored count follows: the count must fit in the bytes left in the file.
// Threads: slots are claimed and freed with atomic operations and looked up without a lock, so files on
// several threads never wait for each other; a slot's fields belong to the thread that opened its file.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/file_error.h"

// The most files that have a buffer at once; a further buffered open works unbuffered.
constexpr int32_t kBufferedFileSlotCount = 8;

// One file's private I/O buffer. The file field is the lookup key and is read by every thread; the
// other fields are touched only by the thread that opened the file, between its open and its close.
struct BufferedFileSlot {
    std::atomic<FILE*> file{nullptr};  // the open stream the slot belongs to; null while the slot is free
    std::unique_ptr<uint8_t[]> buffer; // the slot's bytes
    uint64_t size = 0;       // write slot: the buffer's capacity; read slot: its capacity until the first
                             // fill, afterwards the number of bytes the latest fill delivered
    uint64_t position = 0;   // read slot: index of the next unread byte; write slot: bytes waiting
    uint32_t mode = 0;       // open-mode code of the file: 64 read, 128 write, 192 append and read
    bool flushFailed = false;  // write slot: a flush failed, so the file is incomplete; later writes
                               // are refused and the close reports the failure
};

// The table of buffered files: kBufferedFileSlotCount slots, used in any order (a freed slot is taken by
// the next claim; slots never move, so a lookup on one thread is never upset by a claim on another).
struct BufferedFileTable {
    std::atomic<uint32_t> count{0};  // slots in use, 0 to kBufferedFileSlotCount
    BufferedFileSlot slots[kBufferedFileSlotCount];
};

// Index of the slot that belongs to file, or -1 when file has no buffer (a null file has none).
// Never waits; any thread.
int32_t BufferedFileFind(FILE* file);

// Moves n bytes of a buffered file into dest, refilling the buffer (FillReadBuffer) whenever it runs
// out. reverse: store the bytes in reverse order (the first byte of the file lands in dest[n - 1]), which
// turns a big-endian field into a value in memory. At the end of the file the bytes not delivered keep
// their earlier values. delivered (may be null) receives the number of bytes moved.
// Returns null when the file has a buffer (whatever was delivered); otherwise the calling thread's
// FileErrorRecord (code 0, text unchanged), which tells the caller to read from the stream itself.
// A file whose buffer is a write buffer (mode 192) has its waiting bytes flushed and is then read from
// the stream here, so reads and writes stay in file order. The file's own thread only.
FileErrorRecord* BufferedFileRead(FILE* file, void* dest, uint64_t n, bool reverse,
                                  uint64_t* delivered = nullptr);

// Moves n bytes from src into a buffered file's write buffer, flushing the buffer (FlushFileBuffer) when
// the bytes still to come do not fit into the room left. reverse: append the bytes in reverse order.
// Returns null when all n bytes are in the buffer. When the file has no buffer, returns the calling
// thread's record (code 0, text unchanged): the caller writes to the stream itself. When a flush fails
// (now or earlier on this file), the write ends there and the record comes back with the text of
// "ER_nobytesstored"; the file then refuses further buffered writes. Callers that must tell "no buffer"
// from "failed" ask BufferedFileFind. The file's own thread only.
FileErrorRecord* BufferedFileWrite(FILE* file, const void* src, uint64_t n, bool reverse);

// The next byte of the file, 0 to 255. A buffered file at its end gives 0; a file without a buffer
// gives fgetc's result (-1 at its end). The file's own thread only.
int32_t ReadFileByte(FILE* file);

// Writes the low 8 bits of value through the file's buffer, or with fputc when it has none.
// Returns null when the byte was taken; the calling thread's record when it could not be (a failed
// buffer flush, text "ER_nobytesstored"; a failed fputc, text unchanged). The file's own thread only.
FileErrorRecord* WriteFileByte(FILE* file, int32_t value);

// Claims a free slot for file and returns its index, or -1 when all slots are taken or file is null.
// The slot's fields are reset (no buffer, size 0, position 0, mode 0) for the caller to fill.
// Any thread; never waits.
int32_t BufferedFileClaimSlot(FILE* file);

// The slot at index (0 to kBufferedFileSlotCount - 1) for the thread that owns its file; null for an
// index out of range.
BufferedFileSlot* BufferedFileSlotAt(int32_t index);

// Frees the slot's buffer and gives the slot back to the table. Owning thread; index from
// BufferedFileFind or BufferedFileClaimSlot. The file must be closed only after this, so that a stream
// reopened at the same address never finds an old slot.
void BufferedFileReleaseSlot(int32_t index);

// Slots in use at the moment of the call. Any thread.
uint32_t BufferedFileCount();

// The bytes of file from where its next read starts to its end; for a buffered read file the bytes its
// buffer holds unread are counted, for a file open to append and read the bytes waiting in its buffer.
// -1 when that cannot be had (a null file, a stream that is not a regular file). Changes nothing: the
// stream's position and the buffer stay as they are. The file's own thread only.
int64_t RemainingFileBytes(FILE* file);

// Whether count stored elements, each at least leastBytes long, can still lie in file. Every reader of
// a stored count asks before it allocates for the elements or loops over them, so a damaged or hostile
// count is refused at once instead of making a huge block or reading long past the end of the file;
// the reader then fails with its own error. A file whose remaining length cannot be had answers true
// (there is nothing to bound the count by); leastBytes 0 always fits. Changes nothing. The file's own
// thread only.
bool StoredCountFits(FILE* file, uint64_t count, uint64_t leastBytes);
