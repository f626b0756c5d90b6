// The status file's bounded reader and collecting writer (see session_status_fields.h).
#include "storage/session_status_fields.h"

#include "platform/byte_order_io.h"
#include "platform/file_layer.h"
#include "platform/file_string_io.h"
#include "platform/wide_string.h"

namespace {

// Units read for a text line, the terminator included: the widest text field of the file.
constexpr uint32_t kLineUnits = 1024;

}  // namespace

// A failed TellFile gives a negative position and counts as no bytes left. With length 100 and
// position 97, Has(3) holds and Has(4) does not.
bool StatusReader::Has(int64_t bytes) const {
    const int64_t at = TellFile(file);
    return at >= 0 && bytes <= length - at;
}

bool StatusReader::Byte(uint8_t* out) const { return Has(1) && ReadBytes(file, out, 1) == 0; }

// ReadInt32 hands back the value itself, so a short file has to be caught beforehand; out then
// keeps its old value.
bool StatusReader::Int32(int32_t* out) const {
    if (!Has(4)) return false;
    *out = ReadInt32(file);
    return true;
}

bool StatusReader::UInt16(uint16_t* out) const {
    if (!Has(2)) return false;
    *out = ReadUInt16(file);
    return true;
}

bool StatusReader::Float32(float* out) const {
    if (!Has(4)) return false;
    *out = ReadFloat32(file);
    return true;
}

bool StatusReader::Text(char16_t* out, uint32_t capacity) const {
    // Even an empty line takes 4 bytes: CR and LF as 16-bit units.
    if (!Has(4)) return false;
    // The line goes into a local buffer first, so a refused line leaves out untouched.
    char16_t line[kLineUnits];
    ReadWideLine(file, line, kLineUnits);
    const int64_t end = TellFile(file);
    // Stepping back 4 bytes and reading both units again proves the line was really terminated,
    // and leaves the position at end, where the next field starts.
    if (end < 4 || end > length || SeekFile(file, end - 4) != nullptr) return false;
    const uint16_t cr = ReadUInt16(file);
    const uint16_t lf = ReadUInt16(file);
    if (cr != 13 || lf != 10) return false;
    WideCopy(out, capacity, line);
    return true;
}

// Once written is false the && skips the write, so callers can put out all fields and test written
// once at the end.
void StatusWriter::Byte(uint8_t value) { written = written && WriteBytes(file, &value, 1) == nullptr; }

void StatusWriter::Int32(int32_t value) { written = written && WriteInt32(file, value) == nullptr; }

void StatusWriter::UInt16(uint16_t value) { written = written && WriteUInt16(file, value) == nullptr; }

void StatusWriter::Float32(float value) { written = written && WriteFloat32(file, value) == nullptr; }

void StatusWriter::Text(const char16_t* text) { written = written && WriteWideLine(file, text) == nullptr; }
