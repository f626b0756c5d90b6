// File streams beneath the multimedia file layer: CMmFile over one stdio stream, and the CMMIOStream
// buffer between them with its refill, write-back and seek rules. Offsets are 64-bit (fseeko/ftello);
// an unbuffered update stream gets a positioning call between a read and a write, as stdio asks.
// No locks (see mm_file.h).
#include "platform/mm_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Length of the file behind stream, found by seeking to its end; the stream is left at offset 0.
int64_t MeasureLength(FILE* file) {
    int64_t length = 0;
    // A stream that cannot seek or tell its offset counts as length 0.
    if (fseeko(file, 0, SEEK_END) == 0) {
        length = ftello(file);
        if (length < 0) length = 0;
    }
    fseeko(file, 0, SEEK_SET);
    return length;
}

}  // namespace

CMMIOStream::~CMMIOStream() {
    if (owns) delete[] allocation;
}

// Leaves the buffer empty (next and endOfRead at its start), so the first Read goes to the file.
// On failure the stdio file remains the caller's to close.
bool CMMIOStream::Attach(FILE* stdioFile, uint32_t openFlags, uint8_t* buffer, uint64_t bufferSize) {
    // A caller's buffer without a size cannot hold a byte; use a buffer of our own instead.
    if (buffer == nullptr || bufferSize == 0) {
        if (bufferSize == 0) bufferSize = kMmioDefaultBufferSize;
        buffer = new (std::nothrow) uint8_t[bufferSize];
        if (buffer == nullptr) return false;
        allocation = buffer;
        owns = true;
    }
    file = stdioFile;
    flags = openFlags;
    size = bufferSize;
    // Measuring ends at offset 0, which is why both offsets below start at 0.
    length = MeasureLength(file);
    bufferStart = next = endOfRead = buffer;
    endOfBuffer = buffer + size;
    bufferOffset = 0;
    diskOffset = 0;
    return true;
}

// Writes the bytes from bufferStart up to next, so the position of next decides how much reaches
// the file. A clean buffer writes nothing, but can still be emptied.
int32_t CMMIOStream::WriteBack(uint32_t flushFlags) {
    if ((flags & MMIO_DIRTY) != 0) {
        // After a read the stdio stream stands past the buffered bytes, so it must go back to the
        // offset of bufferStart first.
        if (fseeko(file, bufferOffset, SEEK_SET) != 0) return -1;
        diskOffset = bufferOffset;
        const size_t count = static_cast<size_t>(next - bufferStart);
        const size_t written = fwrite(bufferStart, 1, count, file);
        diskOffset += static_cast<int64_t>(written);
        // Flushing brings a late write error to light here, and stdio also requires it before a
        // read may follow a write.
        const bool flushed = fflush(file) == 0;
        // A short write (a full disk) keeps the buffer dirty, so the caller learns of the loss.
        if (written != count || !flushed) return -1;
        flags &= ~MMIO_DIRTY;
    }
    if ((flushFlags & MMIO_EMPTYBUF) != 0) {
        next = endOfRead = bufferStart;
    }
    return 0;
}

uint64_t CMMIOStream::Refill() {
    // Unwritten bytes go to the file before the buffer is reused, so a read after a write loses
    // nothing (the stream then stands right after them).
    if ((flags & MMIO_DIRTY) != 0 && WriteBack(0) != 0) return 0;
    next = endOfRead = bufferStart;
    endOfBuffer = bufferStart + size;
    // The new contents begin where the stdio stream stands, which keeps the offset of next
    // computable from bufferOffset.
    bufferOffset = diskOffset;
    const size_t got = fread(bufferStart, 1, static_cast<size_t>(size), file);
    if (got == 0) return 0;
    diskOffset += static_cast<int64_t>(got);
    endOfRead += got;
    valid = true;
    return got;
}

// Serves what is left in the buffer, then refills until count is met or the file ends. With 100
// bytes left in an 8192-byte buffer, a read of 9000 from a long enough file copies 100, then 8192,
// then 708, and leaves next 708 bytes into the last fill.
int64_t CMMIOStream::Read(void* destination, int64_t count) {
    if (count <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int64_t copied = 0;
    if (valid && next < endOfRead) {
        copied = std::min<int64_t>(count, endOfRead - next);
        std::memcpy(out, next, static_cast<size_t>(copied));
        next += copied;
        if (copied == count) return copied;
    }
    while (copied < count) {
        const uint64_t got = Refill();
        if (got == 0) return copied;
        const int64_t take = std::min<int64_t>(static_cast<int64_t>(got), count - copied);
        std::memcpy(out + copied, bufferStart, static_cast<size_t>(take));
        next += take;
        copied += take;
    }
    return copied;
}

// Copies into the buffer and writes it back each time it fills. Writing 10000 bytes to an empty
// 8192-byte buffer at offset 0 sends 8192 to the file and leaves 1808 dirty with bufferOffset at
// 8192.
int64_t CMMIOStream::Write(const void* source, int64_t count) {
    if (count <= 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    int64_t taken = 0;
    while (taken < count) {
        if (next < endOfBuffer) {
            const int64_t take = std::min<int64_t>(endOfBuffer - next, count - taken);
            std::memcpy(next, in + taken, static_cast<size_t>(take));
            next += take;
            taken += take;
            flags |= MMIO_DIRTY;
        }
        // Room left over means the whole source has been taken.
        if (next < endOfBuffer) break;
        // The buffer is full: it goes to the file at once. When it cannot, the bytes stay in the
        // dirty buffer and the short count tells the caller.
        if (WriteBack(MMIO_EMPTYBUF) != 0) break;
        next = bufferStart;
        endOfBuffer = bufferStart + size;
        valid = true;
        // The write-back moved diskOffset past the bytes written, and the emptied buffer continues
        // from there.
        bufferOffset = diskOffset;
    }
    return taken;
}

int64_t CMMIOStream::Seek(int64_t offset, int32_t origin) {
    int64_t target;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        // Counts from the caller's position, not from diskOffset, which read-ahead has moved
        // further on.
        case SEEK_CUR: target = bufferOffset + (next - bufferStart) + offset; break;
        case SEEK_END: target = length - offset; break;
        default: return -1;
    }
    if (target < 0) return -1;
    // No read data is held, so there is nothing to seek within: pending bytes are written and the
    // stream is moved. The next Read fills the buffer.
    if (endOfRead == bufferStart) {
        if (WriteBack(0) != 0) return -1;
        if (fseeko(file, target, SEEK_SET) != 0) return -1;
        bufferOffset = diskOffset = target;
        next = endOfRead = bufferStart;
        endOfBuffer = bufferStart + size;
        return target;
    }
    // A target inside the read data just moves next, without file access. With bufferOffset 8192
    // and 100 bytes read, 8192 to 8291 stay in the buffer, while 8292 goes to the file.
    if (bufferOffset <= target && target < bufferOffset + (endOfRead - bufferStart)) {
        next = bufferStart + (target - bufferOffset);
        return target;
    }
    valid = false;
    // Dirty bytes must go out while bufferOffset and next still describe them; both are reset
    // below.
    if (WriteBack(0) != 0) return -1;
    if (fseeko(file, target, SEEK_SET) != 0) return -1;
    bufferOffset = diskOffset = target;
    next = endOfRead = bufferStart;
    endOfBuffer = bufferStart + size;
    const size_t got = fread(bufferStart, 1, static_cast<size_t>(size), file);
    if (got == 0) {
        // Nothing to read at target, as at the end of the file. Positioning again clears the
        // end-of-file mark and lets a write follow, and the seek still succeeds.
        fseeko(file, target, SEEK_SET);
        return target;
    }
    valid = true;
    diskOffset += static_cast<int64_t>(got);
    endOfRead += got;
    return target;
}

// Writes nothing back itself, so buffered bytes must have gone out through Flush or Close before.
// The file is still open here if Close was not called or its write-back failed.
CMmFile::~CMmFile() {
    delete stream;
    if (file != nullptr) fclose(file);
}

int32_t CMmFile::Open(const char* filePath, uint32_t openFlags, uint8_t* buffer, uint64_t bufferSize) {
    flags = openFlags;
    // Set before any early return, so ModeText has a valid mode even when no file is opened.
    std::strcpy(mode, "rb");
    if (filePath == nullptr) return 0;
    if ((openFlags & MMIO_DELETE) != 0) {
        if (filePath[0] == '\0') return 0;
        std::remove(filePath);
        return 1;
    }
    const bool create = (openFlags & MMIO_CREATE) != 0;
    const bool write = (openFlags & MMIO_WRITE) != 0;
    const bool readWrite = (openFlags & MMIO_READWRITE) != 0;
    if (!create) {
        std::strcpy(mode, (write || readWrite) ? "rb+" : "rb");
    } else if (readWrite && !write) {
        std::strcpy(mode, "wb+");
    } else {
        std::strcpy(mode, "wb");
    }
    file = fopen(filePath, mode);
    if (file == nullptr) return 0;
    if ((openFlags & MMIO_ALLOCBUF) != 0) {
        stream = new (std::nothrow) CMMIOStream();
        if (stream == nullptr || !stream->Attach(file, openFlags, buffer, bufferSize)) {
            // Undoes everything, so a failed Open leaves both pointers null and the object behaves
            // as closed.
            delete stream;
            stream = nullptr;
            fclose(file);
            file = nullptr;
            return 0;
        }
        length = stream->length;
    } else {
        length = MeasureLength(file);
    }
    position = 0;
    return 1;
}

int64_t CMmFile::Read(void* destination, int64_t count) {
    if (file == nullptr || count <= 0) return 0;
    if (stream != nullptr) return stream->Read(destination, count);
    // Once the end was met, reads give 0 until a positioning call clears the mark.
    if (feof(file)) return 0;
    // A seek by 0 moves nothing; it is the positioning call that stdio demands between a write and
    // a read.
    if (lastDirection == 2) fseeko(file, 0, SEEK_CUR);
    lastDirection = 1;
    const size_t got = fread(destination, 1, static_cast<size_t>(count), file);
    position += static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
}

int64_t CMmFile::Write(const void* source, int64_t count) {
    if (file == nullptr || count <= 0) return 0;
    if (stream != nullptr) return stream->Write(source, count);
    if (lastDirection == 1) fseeko(file, 0, SEEK_CUR);
    lastDirection = 2;
    const size_t written = fwrite(source, 1, static_cast<size_t>(count), file);
    position += static_cast<int64_t>(written);
    return static_cast<int64_t>(written);
}

int64_t CMmFile::Seek(int64_t offset, int32_t origin) {
    if (file == nullptr) return -1;
    if (stream != nullptr) return stream->Seek(offset, origin);
    int64_t target;
    switch (origin) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = position + offset; break;
        case SEEK_END: target = length - offset; break;
        default: target = 0; break;
    }
    // An error left from an earlier read or write also fails the seek, because fseeko does not
    // clear the error mark.
    if (fseeko(file, target, SEEK_SET) != 0 || ferror(file)) return -1;
    // The stream has just been positioned, so either a read or a write may come next.
    lastDirection = 0;
    position = target;
    return target;
}

// Unbuffered files ignore flushFlags and report the stream's error mark, which also covers earlier
// failures.
int32_t CMmFile::Flush(uint32_t flushFlags) {
    if (file == nullptr) return -1;
    if (stream != nullptr) return stream->WriteBack(flushFlags);
    fflush(file);
    return ferror(file) ? -1 : 0;
}

int32_t CMmFile::Close() {
    if (file == nullptr) return 0;
    if (stream != nullptr) {
        // On failure file stays set, so the caller can try Close again. After a successful close
        // it is null: Read and Write return 0, Seek and Flush -1, and another Close 0.
        if (stream->WriteBack(0) != 0) return -1;
        fclose(file);
        file = nullptr;
        return 0;
    }
    fflush(file);
    const int32_t result = fclose(file);
    file = nullptr;
    return result;
}

// Unbuffered, this becomes null after a successful Close; a buffer stream keeps its address until
// the object is destroyed.
const void* CMmFile::StreamIdentity() const {
    if (stream != nullptr) return stream;
    return file;
}

// The pointers are stored unchecked and must lie within the current buffer in the order
// CMMIOStream requires. The dirty flag is not touched, and a later WriteBack of a dirty buffer
// writes up to the new next.
void CMmFile::SetBufferPointers(uint8_t* nextByte, uint8_t* endOfReadData, uint8_t* endOfBufferBytes) {
    if (stream == nullptr) return;
    stream->next = nextByte;
    stream->endOfRead = endOfReadData;
    stream->endOfBuffer = endOfBufferBytes;
}
