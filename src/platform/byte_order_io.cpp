// The byte-order family: each value is a run of bytes moved through the file's buffer when it has one
// (reversed for big-endian) or byte by byte on the stream. Values are assembled in memory as
// little-endian, which is the machine order on every platform Korvo builds for. Relies on
// platform/buffered_file.h. No shared state; a file stays on its thread.
#include "platform/byte_order_io.h"

#include <bit>
#include <cstring>

#include "platform/buffered_file.h"

// Each typed read or write here comes down to a byte width and a byte-order flag handed to a few
// shared helpers. Reads ask the file's buffer first, and a non-null record from it means the file
// has no buffer, so the bytes then come from the stream. Four- and eight-byte writes go to the
// buffer as one run, while two- and three-byte writes go byte by byte. The Stream functions skip
// the buffer altogether. Every call moves the file on by its width, so the order of calls is the
// layout of the file.
static_assert(std::endian::native == std::endian::little,
              "values are assembled little-endian in memory, the way the buffered copies deliver them");

namespace {

// One byte from the stream itself; a missing byte at the end of the file counts as 0.
uint64_t StreamByte(FILE* file) {
    const int byte = std::fgetc(file);
    return byte == EOF ? 0 : static_cast<uint64_t>(byte);
}

// width bytes of the stream itself, in file order, as an unsigned value.
uint64_t StreamReadUnsigned(FILE* file, int width, bool bigEndian) {
    // The bytes 12 34 (hex) give 0x1234 big-endian and 0x3412 little-endian. If the file ends
    // after 12, the big-endian result is 0x1200, because the missing byte still takes its place.
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const uint64_t byte = StreamByte(file);
        value = bigEndian ? (value << 8) | byte : value | (byte << (8 * i));
    }
    return value;
}

// Carries on after a failed byte and returns non-null if any byte failed. For a big-endian width
// of 4 the shifts run 24, 16, 8, 0, so the high byte goes first.
FileErrorRecord* StreamWriteUnsigned(FILE* file, uint64_t value, int width, bool bigEndian) {
    FileErrorRecord* failure = nullptr;
    for (int i = 0; i < width; ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        if (std::fputc(static_cast<int>((value >> shift) & 0xFF), file) == EOF) failure = BeginFileErrorReport();
    }
    return failure;
}

// width bytes through the file's buffer, or from the stream when it has none.
uint64_t ReadUnsigned(FILE* file, int width, bool bigEndian) {
    // Must start at 0: the buffered read fills only the low width bytes and leaves undelivered
    // ones untouched. A four-byte big-endian field cut off after 12 34 gives 0x12340000, the same
    // as the stream path.
    uint64_t value = 0;
    if (BufferedFileRead(file, &value, static_cast<uint64_t>(width), bigEndian) == nullptr) return value;
    return StreamReadUnsigned(file, width, bigEndian);
}

FileErrorRecord* WriteUnsigned(FILE* file, uint64_t value, int width, bool bigEndian) {
    FileErrorRecord* result = BufferedFileWrite(file, &value, static_cast<uint64_t>(width), bigEndian);
    // A non-null result means either no buffer or a failed flush, and the lookup tells them apart.
    // Without it a refused buffered write would go on to the stream, after bytes that were lost.
    if (result == nullptr || BufferedFileFind(file) >= 0) return result;
    return StreamWriteUnsigned(file, value, width, bigEndian);
}

// Bytes one at a time through WriteFileByte, low byte first or high byte first.
FileErrorRecord* WriteBytewise(FILE* file, uint32_t value, int width, bool bigEndian) {
    // A failed byte does not stop the later ones. The result is null only when every byte was
    // taken, otherwise the record of the last failure.
    FileErrorRecord* failure = nullptr;
    for (int i = 0; i < width; ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        if (FileErrorRecord* result = WriteFileByte(file, static_cast<int32_t>((value >> shift) & 0xFF))) {
            failure = result;
        }
    }
    return failure;
}

// A byte of ReadFileByte, with the end of an unbuffered file counting as 0.
uint32_t ByteOrZero(FILE* file) {
    const int32_t byte = ReadFileByte(file);
    // Cast directly, -1 would become 0xFFFFFFFF and set every bit of the value being assembled.
    return byte < 0 ? 0 : static_cast<uint32_t>(byte);
}

// The bytes 01 02 03 give 0x010203 big-endian and 0x030201 little-endian; the top 8 bits of the
// result stay 0.
uint32_t ReadUInt24Bytewise(FILE* file, bool bigEndian) {
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t byte = ByteOrZero(file);
        value = bigEndian ? (value << 8) | byte : value | (byte << (8 * i));
    }
    return value;
}

}  // namespace

uint16_t ReadUInt16(FILE* file) { return static_cast<uint16_t>(ReadUnsigned(file, 2, false)); }
uint16_t ReadUInt16BE(FILE* file) { return static_cast<uint16_t>(ReadUnsigned(file, 2, true)); }

uint32_t ReadUInt24(FILE* file) {
    if (BufferedFileFind(file) < 0) return ReadUInt24Bytewise(file, false);
    return static_cast<uint32_t>(ReadUnsigned(file, 3, false));
}

uint32_t ReadUInt24BE(FILE* file) {
    if (BufferedFileFind(file) < 0) return ReadUInt24Bytewise(file, true);
    return static_cast<uint32_t>(ReadUnsigned(file, 3, true));
}

int32_t ReadInt32(FILE* file) { return static_cast<int32_t>(ReadUnsigned(file, 4, false)); }
int32_t ReadInt32BE(FILE* file) { return static_cast<int32_t>(ReadUnsigned(file, 4, true)); }
// Reinterprets the bits rather than converting the number: the file bytes 00 00 80 3F become
// 0x3F800000, which is 1.0f.
float ReadFloat32(FILE* file) { return std::bit_cast<float>(ReadInt32(file)); }
float ReadFloat32BE(FILE* file) { return std::bit_cast<float>(ReadInt32BE(file)); }
int64_t ReadInt64(FILE* file) { return static_cast<int64_t>(ReadUnsigned(file, 8, false)); }
int64_t ReadInt64BE(FILE* file) { return static_cast<int64_t>(ReadUnsigned(file, 8, true)); }
double ReadFloat64(FILE* file) { return std::bit_cast<double>(ReadInt64(file)); }
double ReadFloat64BE(FILE* file) { return std::bit_cast<double>(ReadInt64BE(file)); }

FileErrorRecord* WriteUInt16(FILE* file, uint16_t value) { return WriteBytewise(file, value, 2, false); }
FileErrorRecord* WriteUInt16BE(FILE* file, uint16_t value) { return WriteBytewise(file, value, 2, true); }
// The top 8 bits of value are dropped: 0x01020304 is stored as 04 03 02.
FileErrorRecord* WriteUInt24(FILE* file, uint32_t value) { return WriteBytewise(file, value, 3, false); }
FileErrorRecord* WriteUInt24BE(FILE* file, uint32_t value) { return WriteBytewise(file, value, 3, true); }

FileErrorRecord* WriteInt32(FILE* file, int32_t value) {
    // Going through uint32_t widens -1 to 0x00000000FFFFFFFF, without sign extension; only the low
    // four bytes are written.
    return WriteUnsigned(file, static_cast<uint32_t>(value), 4, false);
}
FileErrorRecord* WriteInt32BE(FILE* file, int32_t value) {
    return WriteUnsigned(file, static_cast<uint32_t>(value), 4, true);
}
FileErrorRecord* WriteFloat32(FILE* file, float value) { return WriteInt32(file, std::bit_cast<int32_t>(value)); }
FileErrorRecord* WriteFloat32BE(FILE* file, float value) {
    return WriteInt32BE(file, std::bit_cast<int32_t>(value));
}
FileErrorRecord* WriteInt64(FILE* file, int64_t value) {
    return WriteUnsigned(file, static_cast<uint64_t>(value), 8, false);
}
FileErrorRecord* WriteInt64BE(FILE* file, int64_t value) {
    return WriteUnsigned(file, static_cast<uint64_t>(value), 8, true);
}
FileErrorRecord* WriteFloat64(FILE* file, double value) { return WriteInt64(file, std::bit_cast<int64_t>(value)); }
FileErrorRecord* WriteFloat64BE(FILE* file, double value) {
    return WriteInt64BE(file, std::bit_cast<int64_t>(value));
}

// Each stored byte becomes the high byte of a 16-bit component, so FF reads as 0xFF00, not 0xFFFF.
RGBColor ReadRGBColor8(FILE* file) {
    RGBColor color{};
    color.red = static_cast<uint16_t>(ByteOrZero(file) << 8);
    color.green = static_cast<uint16_t>(ByteOrZero(file) << 8);
    color.blue = static_cast<uint16_t>(ByteOrZero(file) << 8);
    // The fourth byte is read and dropped so that the next field starts at the right place.
    ReadFileByte(file);
    return color;
}

FileErrorRecord* WriteRGBColor8(FILE* file, RGBColor color) {
    FileErrorRecord* failure = nullptr;
    // Only the high byte of each component is kept: 0x12FF is stored as 12 and reads back as
    // 0x1200. The closing 0 fills the byte that ReadRGBColor8 skips.
    for (int32_t byte : {color.red >> 8, color.green >> 8, color.blue >> 8, 0}) {
        if (FileErrorRecord* result = WriteFileByte(file, byte)) failure = result;
    }
    return failure;
}

void ReadRect32(FILE* file, Rect32* rect) {
    rect->left = ReadInt32(file);
    rect->top = ReadInt32(file);
    rect->right = ReadInt32(file);
    rect->bottom = ReadInt32(file);
}

FileErrorRecord* WriteRect32(FILE* file, const Rect32& rect) {
    FileErrorRecord* failure = nullptr;
    // The order must match ReadRect32, since nothing in the file marks which edge is which.
    for (int32_t value : {rect.left, rect.top, rect.right, rect.bottom}) {
        if (FileErrorRecord* result = WriteInt32(file, value)) failure = result;
    }
    return failure;
}

void ReadPoint32(FILE* file, int32_t* first, int32_t* second) {
    *first = ReadInt32(file);
    *second = ReadInt32(file);
}

FileErrorRecord* WritePoint32(FILE* file, int32_t first, int32_t second) {
    // Both values are attempted even when the first fails, and a failure of either gives a
    // non-null result.
    FileErrorRecord* firstResult = WriteInt32(file, first);
    FileErrorRecord* secondResult = WriteInt32(file, second);
    return secondResult != nullptr ? secondResult : firstResult;
}

// For files without a buffer: a read buffer has already moved the stream to the end of its latest
// fill, so a direct read would miss the bytes still waiting there.
int32_t StreamReadInt32(FILE* file) { return static_cast<int32_t>(StreamReadUnsigned(file, 4, false)); }
int32_t StreamReadInt32BE(FILE* file) { return static_cast<int32_t>(StreamReadUnsigned(file, 4, true)); }
uint16_t StreamReadUInt16(FILE* file) { return static_cast<uint16_t>(StreamReadUnsigned(file, 2, false)); }
uint16_t StreamReadUInt16BE(FILE* file) { return static_cast<uint16_t>(StreamReadUnsigned(file, 2, true)); }

FileErrorRecord* StreamWriteInt32(FILE* file, int32_t value) {
    return StreamWriteUnsigned(file, static_cast<uint32_t>(value), 4, false);
}
FileErrorRecord* StreamWriteInt32BE(FILE* file, int32_t value) {
    return StreamWriteUnsigned(file, static_cast<uint32_t>(value), 4, true);
}
FileErrorRecord* StreamWriteUInt16(FILE* file, uint16_t value) { return StreamWriteUnsigned(file, value, 2, false); }
FileErrorRecord* StreamWriteUInt16BE(FILE* file, uint16_t value) {
    return StreamWriteUnsigned(file, value, 2, true);
}
FileErrorRecord* StreamWriteWideChar(FILE* file, char16_t unit) { return StreamWriteUnsigned(file, unit, 2, false); }

// Needs room for two bytes. The shifts fix the order, whatever the machine's own.
void PutUInt16LE(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void PutUInt32LE(uint8_t* bytes, uint32_t value) {
    // 0x01020304 is laid out as 04 03 02 01, so bytes must have room for four.
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
