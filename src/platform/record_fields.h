// Field-by-field access for the records of Korvo's files: a write cursor that puts each field through the
// byte-order routines of the file layer and remembers whether any of them failed (so a record writer
// writes straight through and answers once at the end), and the reading of single bytes and of raw rows
// that may be longer or shorter than the array they go into. Relies on platform/byte_order_io.h,
// platform/file_layer.h and platform/buffered_file.h. Used on the thread that owns the file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/buffered_file.h"

static_assert(std::endian::native == std::endian::little,
              "raw rows are written as they lie in memory, which must be the files' little-endian order");

struct FieldWriter {
    FILE* file;
    bool failed = false;  // set by the first field that could not be written

    void Note(const FileErrorRecord* result) {
        if (result != nullptr) failed = true;
    }
    void U8(uint32_t value) { Note(WriteFileByte(file, static_cast<int32_t>(value & 0xFF))); }
    void U16(uint16_t value) { Note(WriteUInt16(file, value)); }
    void I32(int32_t value) { Note(WriteInt32(file, value)); }
    void U32(uint32_t value) { Note(WriteInt32(file, static_cast<int32_t>(value))); }
    void I64(int64_t value) { Note(WriteInt64(file, value)); }
    void F32(float value) { Note(WriteFloat32(file, value)); }
    // count bytes as they lie in memory (little-endian rows of u16, i16, u32 and f32).
    void Bytes(const void* source, uint64_t count) {
        if (count > 0) Note(WriteBytes(file, source, count));
    }
    // 1 when every field was written, else 0.
    int Result() const { return failed ? 0 : 1; }
};

// The next byte, 0 to 255; 0 at the end of the file, buffered or not.
inline uint32_t ReadFieldByte(FILE* file) {
    const int32_t byte = ReadFileByte(file);
    return byte < 0 ? 0 : static_cast<uint32_t>(byte);
}

// Reads a raw row of stored elements of elementSize bytes into an array of capacity elements: the
// first min(stored, capacity) land in destination, the rest of the stored row is read and dropped, and
// the array beyond the stored elements is zeroed. Bytes missing at the end of the file read as 0.
inline void ReadRawRow(FILE* file, void* destination, uint64_t stored, uint64_t capacity, size_t elementSize) {
    auto* bytes = static_cast<uint8_t*>(destination);
    const uint64_t kept = std::min(stored, capacity);
    if (kept > 0) {
        const uint64_t wanted = kept * elementSize;
        const uint64_t missing = ReadBytes(file, bytes, wanted);
        if (missing > 0) std::memset(bytes + (wanted - missing), 0, missing);
    }
    if (stored > kept) SkipBytes(file, (stored - kept) * elementSize);
    if (capacity > kept) std::memset(bytes + kept * elementSize, 0, (capacity - kept) * elementSize);
}
