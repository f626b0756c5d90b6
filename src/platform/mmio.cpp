// The multimedia file layer over CMmFile: opening by 16-bit path, the info records, and RIFF chunk
// navigation. Chunk positions are 32-bit file offsets, as RIFF sizes are; a size that would wrap an
// offset ends a chunk walk instead of sending it back over chunks already read.
// Relies on platform/posix_path.h. No locks (see mmio.h).
#include "platform/mmio.h"

#include <cstdio>
#include <string>

#include "platform/byte_order_io.h"
#include "platform/posix_path.h"

namespace {

// Assembles the value byte by byte, so the result does not depend on the host's byte order or on
// the alignment of bytes. The bytes 52 49 46 46 give 0x46464952, which is kFourCCRiff.
uint32_t GetUInt32LE(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The current position as the chunk functions see it: 32 bits, all ones when it cannot be read.
uint32_t CurrentPosition32(HMMIO handle) {
    return static_cast<uint32_t>(mmioSeek(handle, 0, SEEK_CUR));
}

// Compares addresses as integers, because ordering pointers into unrelated arrays has no defined
// result. The lower bound is tested first, so the subtraction cannot wrap. The end itself counts
// as inside: with start 0x1000 and size 16, 0x1010 passes and 0x1011 does not.
bool PointerWithin(const uint8_t* pointer, const uint8_t* start, uint64_t size) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t first = reinterpret_cast<uintptr_t>(start);
    return value >= first && value - first <= size;
}

}  // namespace

// The path is converted before anything is allocated, so a refused path leaves nothing to free.
// The record is only read here; mmioGetInfo is what fills it. The caller owns the returned handle
// and gives it up through mmioClose.
HMMIO mmioOpen(const char16_t* path, MmioFileInfo* info, uint32_t flags) {
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath)) return nullptr;
    HMMIO file = new CMmFile();
    uint8_t* buffer = info != nullptr ? info->bufferStart : nullptr;
    const uint64_t bufferSize = info != nullptr ? info->bufferSize : 0;
    if (file->Open(posixPath.c_str(), flags, buffer, bufferSize) == 0) {
        delete file;
        return nullptr;
    }
    return file;
}

// The handle is deleted here, so no copy of it may be used afterwards.
uint32_t mmioClose(HMMIO handle) {
    if (handle == nullptr) return 0;
    handle->Close();
    delete handle;
    return 0;
}

int64_t mmioRead(HMMIO handle, void* destination, int64_t count) {
    return handle != nullptr ? handle->Read(destination, count) : 0;
}

int64_t mmioWrite(HMMIO handle, const void* source, int64_t count) {
    return handle != nullptr ? handle->Write(source, count) : 0;
}

int64_t mmioSeek(HMMIO handle, int64_t offset, int32_t origin) {
    return handle != nullptr ? handle->Seek(offset, origin) : -1;
}

int32_t mmioFlush(HMMIO handle, uint32_t flushFlags) {
    return handle != nullptr ? handle->Flush(flushFlags) : -1;
}

int64_t mmioSkip(HMMIO handle, int64_t count) {
    return mmioSeek(handle, count, SEEK_CUR);
}

// Finds the end by trying to read one byte. A position that cannot be read, as with a null handle,
// counts as the end.
int32_t mmioAtEnd(HMMIO handle) {
    const int64_t position = mmioSeek(handle, 0, SEEK_CUR);
    if (position < 0) return 1;
    uint8_t probe = 0;
    if (mmioRead(handle, &probe, 1) != 1) return 1;
    // The probe moved the position one byte on, so it is put back for the caller's next read.
    mmioSeek(handle, position, SEEK_SET);
    return 0;
}

// The record is a snapshot: later reads, writes or seeks on the handle do not update it. With a
// null handle it stays untouched although the result is still 0, so a fresh record keeps handleTag
// 0 and mmioAdvance turns it down.
uint32_t mmioGetInfo(HMMIO handle, MmioFileInfo* info) {
    if (handle == nullptr || info == nullptr) return 0;
    info->flags = handle->OpenFlags();
    info->bufferSize = handle->BufferSize();
    info->bufferStart = handle->BufferStart();
    info->next = handle->BufferNext();
    info->endOfRead = handle->BufferEndOfRead();
    info->endOfBuffer = handle->BufferEnd();
    info->bufferOffset = handle->BufferOffset();
    info->diskOffset = handle->DiskOffset();
    info->handleTag = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle->StreamIdentity()));
    return 0;
}

uint32_t mmioSetInfo(HMMIO handle, const MmioFileInfo* info) {
    if (handle == nullptr || info == nullptr) return MMSYSERR_INVALPARAM;
    const uint8_t* start = handle->BufferStart();
    const uint64_t size = handle->BufferSize();
    // All three pointers are checked before any is adopted, so a rejected record leaves the file's
    // state as it was. The inclusive end matters because next stands one past the last byte once
    // the buffer is full.
    if (!PointerWithin(info->next, start, size) || !PointerWithin(info->endOfRead, start, size) ||
        !PointerWithin(info->endOfBuffer, start, size)) {
        return MMSYSERR_INVALPARAM;
    }
    handle->SetBufferPointers(info->next, info->endOfRead, info->endOfBuffer);
    handle->Flush(info->flags);
    return 0;
}

uint32_t mmioAdvance(HMMIO handle, MmioFileInfo* info, uint32_t operation) {
    if (handle == nullptr || info == nullptr || info->handleTag == 0) return MMIOERR_CANNOTEXPAND;
    if (!handle->IsBuffered() || (operation != MMIO_READ && operation != MMIO_WRITE)) {
        return MMIOERR_UNBUFFERED;
    }
    // The bytes between the buffer's start and next; the caller shows how much it filled by moving
    // next.
    const int64_t filled = info->next - info->bufferStart;
    if (operation == MMIO_WRITE && (info->flags & MMIO_DIRTY) != 0) {
        FILE* file = handle->StdioFile();
        if (fseeko(file, info->bufferOffset, SEEK_SET) == 0 && filled > 0) {
            fwrite(info->bufferStart, 1, static_cast<size_t>(filled), file);
        }
        // Clearing the flag in the caller's record keeps a second call from writing the same bytes
        // again.
        info->flags &= ~MMIO_DIRTY;
        fflush(file);
        // The buffer stream keeps reading and writing where it believes the stdio stream stands.
        fseeko(file, handle->DiskOffset(), SEEK_SET);
    }
    handle->Flush(0);
    // With bufferOffset 8192 and 100 bytes filled, the length becomes at least 8292.
    handle->RaiseLength(info->bufferOffset + filled);
    return 0;
}

uint32_t mmioCreateChunk(HMMIO handle, MmioChunkInfo* chunk, uint32_t flags) {
    const uint32_t position = CurrentPosition32(handle);
    if (position == 0xFFFFFFFFu) return MMIOERR_CANNOTSEEK;
    if ((flags & MMIO_CREATERIFF) != 0) chunk->id = kFourCCRiff;
    if ((flags & MMIO_CREATELIST) != 0) chunk->id = kFourCCList;
    // Skips the four bytes of id and four of size. A form type therefore lies at dataOffset and
    // counts as part of the chunk's data.
    chunk->dataOffset = position + 8;
    uint8_t header[12];
    PutUInt32LE(header, chunk->id);
    // This size may be provisional: mmioAscend compares it with what was really written and
    // corrects it in the file.
    PutUInt32LE(header + 4, chunk->size);
    PutUInt32LE(header + 8, chunk->formType);
    const bool withForm = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0 && chunk->formType != 0;
    const int64_t count = withForm ? 12 : 8;
    if (mmioWrite(handle, header, count) != count) return MMIOERR_CANNOTWRITE;
    chunk->flags = MMIO_DIRTY;
    return 0;
}

uint32_t mmioDescend(HMMIO handle, MmioChunkInfo* chunk, const MmioChunkInfo* parent, uint32_t flags) {
    (void)parent;  // the search runs on past the parent's end, to the first header it cannot read
    uint32_t position = CurrentPosition32(handle);
    if (position == 0xFFFFFFFFu) return MMIOERR_CHUNKNOTFOUND;

    // The search terms are copied out first, because the loop overwrites the caller's record with
    // each header it reads. After a failed search the record holds what was last read, not what
    // was asked for.
    bool anyId = true;
    bool anyForm = true;
    uint32_t soughtId = 0;
    uint32_t soughtForm = 0;
    if ((flags & MMIO_FINDRIFF) != 0) {
        soughtId = (flags & MMIO_FINDLIST) != 0 ? kFourCCList : kFourCCRiff;
        soughtForm = chunk->formType;
        anyId = anyForm = false;
    } else if ((flags & MMIO_FINDLIST) != 0) {
        soughtId = kFourCCList;
        soughtForm = chunk->formType;
        anyId = anyForm = false;
    }
    // Comes after the form cases so that it replaces only the id; a form type asked for together
    // with MMIO_FINDRIFF or MMIO_FINDLIST must still match.
    if ((flags & MMIO_FINDCHUNK) != 0) {
        soughtId = chunk->id;
        anyId = false;
    }

    for (;;) {
        uint8_t bytes[4];
        if (mmioRead(handle, bytes, 4) != 4) return MMIOERR_CHUNKNOTFOUND;
        chunk->id = GetUInt32LE(bytes);
        if (mmioRead(handle, bytes, 4) != 4) return MMIOERR_CHUNKNOTFOUND;
        chunk->size = GetUInt32LE(bytes);
        // The form type is read whatever the chunk; bytes that cannot be read keep their value.
        PutUInt32LE(bytes, chunk->formType);
        mmioRead(handle, bytes, 4);
        chunk->formType = GetUInt32LE(bytes);
        chunk->dataOffset = position + 8;
        if ((anyId || chunk->id == soughtId) && (anyForm || chunk->formType == soughtForm)) break;
        // The size leaves out the header and the pad byte, so both are added. A chunk at 12 with
        // size 5 leads to 12 + 8 + 5 + 1 = 26. At position 100 a size of 0xFFFFFFF8 wraps to 100
        // again, which the next test catches.
        const uint32_t following = position + 8 + chunk->size + (chunk->size & 1);
        // A size that wraps the 32-bit offset would bring the search back to a header already read.
        if (following <= position) return MMIOERR_CHUNKNOTFOUND;
        position = following;
        if (mmioSeek(handle, position, SEEK_SET) == -1) return MMIOERR_CHUNKNOTFOUND;
    }
    chunk->flags = 0;
    const bool isForm = chunk->id == kFourCCRiff || chunk->id == kFourCCList;
    // The loop has read four bytes past the header whatever the chunk, so the position must be set
    // again. For a "RIFF" at 0 it becomes 12, where the first inner chunk starts; other chunks go
    // back to their first data byte.
    mmioSeek(handle, isForm ? static_cast<int64_t>(position) + 12 : chunk->dataOffset, SEEK_SET);
    return 0;
}

// Measures a created chunk by the current position, so the file must stand at the end of its data.
// Nested chunks are ascended from the inside out: each leaves the position past its pad byte, and
// the parent's size then covers it.
uint32_t mmioAscend(HMMIO handle, MmioChunkInfo* chunk, uint32_t flags) {
    (void)flags;
    if ((chunk->flags & MMIO_DIRTY) != 0) {
        const uint32_t position = CurrentPosition32(handle);
        if (position == 0xFFFFFFFFu) return MMIOERR_CANNOTSEEK;
        if (chunk->dataOffset + chunk->size != position) {
            // With dataOffset 20 and position 25 the size is 5: a pad byte goes to 25, the size to
            // offset 16, and the final seek to 26.
            chunk->size = position - chunk->dataOffset;
            if ((chunk->size & 1) != 0) {
                const uint8_t pad = 0;
                if (mmioWrite(handle, &pad, 1) != 1) return MMIOERR_CANNOTWRITE;
            }
            // The size field is the second half of the header, the four bytes just before the
            // data.
            if (mmioSeek(handle, static_cast<int64_t>(chunk->dataOffset) - 4, SEEK_SET) == -1) {
                return MMIOERR_CANNOTSEEK;
            }
            uint8_t bytes[4];
            PutUInt32LE(bytes, chunk->size);
            if (mmioWrite(handle, bytes, 4) != 4) return MMIOERR_CANNOTWRITE;
            // The size is now in the file, so a further ascend on this record only seeks.
            chunk->flags = 0;
        }
    }
    const uint32_t end = chunk->dataOffset + chunk->size + (chunk->size & 1);
    // A size that wraps the 32-bit offset would send a chunk walk back over chunks already read.
    if (end < chunk->dataOffset) return MMIOERR_CANNOTSEEK;
    if (mmioSeek(handle, end, SEEK_SET) == -1) return MMIOERR_CANNOTSEEK;
    return 0;
}
