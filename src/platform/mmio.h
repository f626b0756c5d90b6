// The multimedia file layer: open and close files by 16-bit path, read, write, seek and flush, expose
// and adopt the buffer pointers, and walk RIFF files by chunks (create, descend, ascend and fix the
// size). Written over CMmFile (platform/mm_file.h); the wave reader and writer sit on it, and the fepping
// input, the render-file writer and the recorder call it directly.
// Relies on platform/posix_path.h for paths. No locks: a handle is used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/mm_file.h"

// A multimedia file handle: an open CMmFile, or null.
using HMMIO = CMmFile*;

// Results of the chunk and info functions (0 is success).
constexpr uint32_t MMSYSERR_INVALPARAM = 11;     // mmioSetInfo: a pointer outside the buffer
constexpr uint32_t MMIOERR_CANNOTWRITE = 262;    // a chunk header, pad byte or size not written
constexpr uint32_t MMIOERR_CANNOTSEEK = 263;     // position unreadable or a seek failed
constexpr uint32_t MMIOERR_CANNOTEXPAND = 264;   // mmioAdvance with a record that has no handle tag
constexpr uint32_t MMIOERR_CHUNKNOTFOUND = 265;  // mmioDescend found no matching chunk
constexpr uint32_t MMIOERR_UNBUFFERED = 266;     // mmioAdvance on an unbuffered file or a bad operation

// Flags of the chunk functions.
constexpr uint32_t MMIO_FINDCHUNK = 0x10;    // descend to a chunk with the record's id
constexpr uint32_t MMIO_FINDRIFF = 0x20;     // a "RIFF" chunk
constexpr uint32_t MMIO_CREATERIFF = 0x20;
constexpr uint32_t MMIO_FINDLIST = 0x40;     // a "LIST" chunk
constexpr uint32_t MMIO_CREATELIST = 0x40;

// Operations of mmioAdvance: MMIO_READ, or MMIO_WRITE (the open flag's value, 1).
constexpr uint32_t MMIO_READ = 0;

// A four-character code: four 8-bit characters in file order, read little-endian.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr uint32_t kFourCCRiff = MakeFourCC('R', 'I', 'F', 'F');  // 0x46464952
constexpr uint32_t kFourCCList = MakeFourCC('L', 'I', 'S', 'T');  // 0x5453494C

// One chunk of a RIFF file, as the chunk functions fill and read it. Owned by the caller.
struct MmioChunkInfo {
    uint32_t id = 0;          // four-character code
    uint32_t size = 0;        // bytes of chunk data, without the 8-byte header and the pad byte
    uint32_t formType = 0;    // four-character code; meaningful for "RIFF" and "LIST"
    uint32_t dataOffset = 0;  // file offset right after the 8-byte header (the form type of RIFF/LIST)
    uint32_t flags = 0;       // MMIO_DIRTY while a created chunk's size may still need writing
};

// The buffer state of an open file, as mmioGetInfo reports it and mmioSetInfo / mmioAdvance take it.
struct MmioFileInfo {
    uint32_t flags = 0;             // open flags, plus MMIO_DIRTY when the caller filled the buffer
    uint32_t ioProcedure = 0;       // four-character code; not acted upon
    uint64_t bufferSize = 0;        // 0 when unbuffered
    uint8_t* bufferStart = nullptr; // null when unbuffered (also the three below)
    uint8_t* next = nullptr;
    uint8_t* endOfRead = nullptr;
    uint8_t* endOfBuffer = nullptr;
    int64_t bufferOffset = -1;      // file offset of bufferStart; -1 when unbuffered
    int64_t diskOffset = 0;         // where the stdio stream stands (the position when unbuffered)
    uint32_t handleTag = 0;         // non-zero for a record filled from an open file
};

// Opens the file at path (16-bit; converted by WidePathToPosix) with the open flags of mm_file.h.
// With info, its bufferStart and bufferSize are the caller's buffer; without, MMIO_ALLOCBUF gets an
// 8192-byte buffer. Returns the handle, or null when the path is refused or the file cannot be opened.
HMMIO mmioOpen(const char16_t* path, MmioFileInfo* info, uint32_t flags);
// Closes and deletes the handle (null is allowed); always 0.
uint32_t mmioClose(HMMIO handle);

// CMmFile's Read, Write, Seek and Flush under their mmio names: byte counts, the new offset or -1,
// 0 or -1. A null handle reads and writes nothing and fails seeks and flushes.
int64_t mmioRead(HMMIO handle, void* destination, int64_t count);
int64_t mmioWrite(HMMIO handle, const void* source, int64_t count);
int64_t mmioSeek(HMMIO handle, int64_t offset, int32_t origin);
int32_t mmioFlush(HMMIO handle, uint32_t flushFlags);
// Seeks count bytes from the current position; the new offset or -1.
int64_t mmioSkip(HMMIO handle, int64_t count);
// 1 when no byte can be read at the current position; else 0, with the position restored.
int32_t mmioAtEnd(HMMIO handle);

// Fills info from the file: open flags, buffer size and pointers, buffer and disk offsets and the
// handle tag (the low 32 bits of the buffer's or the stdio stream's address). Always 0.
uint32_t mmioGetInfo(HMMIO handle, MmioFileInfo* info);
// Adopts info's next, end of read data and end of buffer (each must lie within bufferStart ..
// bufferStart + bufferSize, inclusive; else 11 and nothing changes), then flushes the file with
// info's flags as flush flags (the buffer is emptied only when they carry MMIO_EMPTYBUF). Bytes reach
// the file only when the stream itself is dirty; info's MMIO_DIRTY is not copied. 0 or 11.
uint32_t mmioSetInfo(HMMIO handle, const MmioFileInfo* info);
// For a write (1) with MMIO_DIRTY in info: writes info's bytes bufferStart .. next straight to the
// file at info's bufferOffset and clears info's MMIO_DIRTY. Then flushes the file and raises its
// length to bufferOffset + (next - bufferStart). Pointers are not moved; nothing is read.
// 0; 264 when info has no handle tag; 266 on an unbuffered file or for another operation.
uint32_t mmioAdvance(HMMIO handle, MmioFileInfo* info, uint32_t operation);

// Writes a chunk header at the current position: id and size (and the form type, when flags carry
// MMIO_CREATERIFF or MMIO_CREATELIST and it is not 0, after setting the id to "RIFF" / "LIST").
// Sets chunk's dataOffset and MMIO_DIRTY. 0, 262 or 263.
uint32_t mmioCreateChunk(HMMIO handle, MmioChunkInfo* chunk, uint32_t flags);
// Reads chunk headers from the current position until one matches (MMIO_FINDRIFF, MMIO_FINDLIST
// with chunk's formType, MMIO_FINDCHUNK with chunk's id; without flags the next chunk), skipping
// size + pad bytes between them. parent is not used: the search does not stop at its end. Leaves the
// file after the form type of "RIFF"/"LIST", else at the data. 0, or 265 when no chunk matched.
uint32_t mmioDescend(HMMIO handle, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags);
// For a created chunk (MMIO_DIRTY) whose size differs from position - dataOffset: writes a pad byte
// after an odd size and the size into the header. Then seeks past the chunk (and its pad byte).
// 0, 262 or 263.
uint32_t mmioAscend(HMMIO handle, MmioChunkInfo* chunk, uint32_t flags);
