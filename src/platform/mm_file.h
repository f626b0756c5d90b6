// File streams beneath the multimedia file layer (platform/mmio.h): CMmFile wraps one stdio stream with
// byte counts and 64-bit positions; CMMIOStream is its optional read-ahead and write-back buffer,
// described by four pointers (buffer start, next byte, end of read data, end of buffer) that the mmio
// layer also hands to its callers. Only mmioOpen and mmioClose create and delete these objects.
// No locks: a file belongs to one caller at a time; callers serialise shared files (the render file
// and the track temporary waves are used under the render-file lock).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Open flags (the same bits as mmioOpen's).
constexpr uint32_t MMIO_WRITE = 0x1;          // open an existing file for update
constexpr uint32_t MMIO_READWRITE = 0x2;      // open an existing file for update
constexpr uint32_t MMIO_EMPTYBUF = 0x10;      // flush flag: empty the buffer after writing it back
constexpr uint32_t MMIO_DELETE = 0x200;       // remove the file instead of opening it
constexpr uint32_t MMIO_CREATE = 0x1000;      // create or truncate the file
constexpr uint32_t MMIO_ALLOCBUF = 0x10000;   // put a CMMIOStream buffer between file and caller
constexpr uint32_t MMIO_DIRTY = 0x10000000;   // the buffer (or a chunk) holds bytes not yet written

// Buffer size of a CMMIOStream when the caller gives neither a buffer nor a size.
constexpr uint64_t kMmioDefaultBufferSize = 8192;

// The read-ahead and write-back buffer of one buffered CMmFile.
// Invariant: bufferStart <= next <= endOfBuffer and bufferStart <= endOfRead <= endOfBuffer; the file
// offset of next is bufferOffset + (next - bufferStart); the stdio stream stands at diskOffset.
class CMMIOStream {
public:
    CMMIOStream() = default;
    // Frees the buffer only when the stream allocated it.
    virtual ~CMMIOStream();
    CMMIOStream(const CMMIOStream&) = delete;
    CMMIOStream& operator=(const CMMIOStream&) = delete;

    // Attaches the stream to file with the caller's buffer, or (buffer null) one of size bytes that
    // the stream allocates (8192 when size is 0). Measures the file's length (the stream is left at
    // offset 0). False when the buffer cannot be allocated.
    bool Attach(FILE* file, uint32_t flags, uint8_t* buffer, uint64_t size);

    int64_t Read(void* destination, int64_t count);
    int64_t Write(const void* source, int64_t count);
    int64_t Seek(int64_t offset, int32_t origin);
    // Writes back dirty bytes (those before next) at bufferOffset; with MMIO_EMPTYBUF in flushFlags
    // the buffer is emptied afterwards. 0, or -1 when the bytes could not be written (the buffer then
    // stays dirty).
    int32_t WriteBack(uint32_t flushFlags);

    bool valid = false;                 // set once the buffer was filled from the file or positioned
    uint8_t* allocation = nullptr;      // memory the stream allocated itself, or null
    uint8_t* bufferStart = nullptr;
    uint8_t* next = nullptr;            // the current position
    uint8_t* endOfRead = nullptr;       // end of the bytes that came from the file
    uint8_t* endOfBuffer = nullptr;     // bufferStart + size
    uint64_t size = 0;                  // buffer size in bytes
    int64_t bufferOffset = 0;           // file offset of the byte at bufferStart
    int64_t diskOffset = 0;             // offset at which the stdio stream stands
    int64_t length = 0;                 // file length measured when the stream was attached
    bool owns = false;                  // the stream allocated the buffer and frees it
    uint32_t flags = 0;                 // open flags; MMIO_DIRTY while unwritten bytes are held
    FILE* file = nullptr;

private:
    // Reads up to size bytes into an emptied buffer at diskOffset. Returns the bytes read.
    uint64_t Refill();
};

// One file opened through the multimedia file layer.
class CMmFile {
public:
    CMmFile() = default;
    // Deletes the buffer stream. A stdio stream that Close could not close is closed here, so a
    // failed close leaks nothing.
    virtual ~CMmFile();
    CMmFile(const CMmFile&) = delete;
    CMmFile& operator=(const CMmFile&) = delete;

    // Opens path (file-system text) with the stdio mode that flags choose: "rb" without MMIO_WRITE,
    // MMIO_READWRITE and MMIO_CREATE; "rb+" with MMIO_WRITE or MMIO_READWRITE; "wb" with
    // MMIO_CREATE alone or with MMIO_WRITE; "wb+" with MMIO_CREATE and MMIO_READWRITE only.
    // MMIO_DELETE removes the file instead (an empty path fails). MMIO_ALLOCBUF adds a buffer: the
    // caller's, or one of bufferSize bytes (8192 when 0). 1 on success, 0 on failure.
    int32_t Open(const char* path, uint32_t flags, uint8_t* buffer, uint64_t bufferSize);
    // Bytes read (0 at the end of the file).
    int64_t Read(void* destination, int64_t count);
    // Bytes written (a buffered write takes bytes into the buffer).
    int64_t Write(const void* source, int64_t count);
    // Moves to offset from the start (origin 0), the current position (1) or back from the length
    // measured at open (2: length - offset). Returns the new offset, or -1. An unknown origin sends an
    // unbuffered file to 0 and fails a buffered one.
    int64_t Seek(int64_t offset, int32_t origin);
    // 0, or -1 when the data could not be written.
    int32_t Flush(uint32_t flushFlags);
    // 0, the stdio close's failure code, or -1 when buffered bytes could not be written (the stdio
    // stream then stays open).
    int32_t Close();

    uint32_t OpenFlags() const { return static_cast<uint32_t>(flags); }
    bool IsBuffered() const { return stream != nullptr; }
    uint64_t BufferSize() const { return stream ? stream->size : 0; }
    uint8_t* BufferStart() const { return stream ? stream->bufferStart : nullptr; }
    uint8_t* BufferNext() const { return stream ? stream->next : nullptr; }
    uint8_t* BufferEndOfRead() const { return stream ? stream->endOfRead : nullptr; }
    uint8_t* BufferEnd() const { return stream ? stream->endOfBuffer : nullptr; }
    int64_t BufferOffset() const { return stream ? stream->bufferOffset : -1; }
    int64_t DiskOffset() const { return stream ? stream->diskOffset : position; }
    // The buffer stream, or the stdio stream when unbuffered (its address tags info records).
    const void* StreamIdentity() const;
    // Replaces the buffer's next, end of read data and end of buffer pointers (nothing when unbuffered).
    void SetBufferPointers(uint8_t* nextByte, uint8_t* endOfReadData, uint8_t* endOfBufferBytes);
    // The file's length as found at open; raised only by RaiseLength.
    int64_t Length() const { return length; }
    void RaiseLength(int64_t atLeast) {
        if (atLeast > length) length = atLeast;
    }
    FILE* StdioFile() const { return file; }
    const char* ModeText() const { return mode; }

private:
    char mode[8] = {};          // the stdio open mode chosen by Open
    std::string path;           // stays empty: the path is used only while opening
    uint64_t flags = 0;         // open flags as given
    int64_t position = 0;       // current offset of an unbuffered file
    int64_t length = 0;         // length at open
    CMMIOStream* stream = nullptr;
    FILE* file = nullptr;
    int8_t lastDirection = 0;   // unbuffered: 1 after a read, 2 after a write (stdio needs a
                                // positioning call between the two)
};
