// Reading and writing zero- and CR LF-ended strings of 8-bit bytes and 16-bit units. One reader loop
// serves both string widths and both kinds of file, so buffered and unbuffered files consume a string
// the same way: through its terminator, whatever the capacity. Relies on platform/buffered_file.h and
// platform/file_layer.h. No shared state; a file stays on its thread.
#include "platform/file_string_io.h"

#include <cstring>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/file_layer.h"

namespace {

constexpr uint32_t kCarriageReturn = 13;
constexpr uint32_t kLineFeed = 10;

// The next byte (width 1) or little-endian unit (width 2) of the file; false at its end.
bool NextUnit(FILE* file, bool buffered, int width, uint32_t* unit) {
    if (buffered) {
        uint8_t bytes[2] = {0, 0};
        uint64_t delivered = 0;
        BufferedFileRead(file, bytes, static_cast<uint64_t>(width), false, &delivered);
        if (delivered < static_cast<uint64_t>(width)) return false;
        *unit = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8);
        return true;
    }
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int byte = std::fgetc(file);
        if (byte == EOF) return false;
        value |= static_cast<uint32_t>(byte) << (8 * i);
    }
    *unit = value;
    return true;
}

struct ReadOutcome {
    uint64_t length;       // units read before the terminator, stored or not
    bool endedByCarriage;  // the string ended at a CR (its following unit is still unread)
};

// Reads units up to terminator (consumed), also up to a zero unit when stopAtZero, or the end of the
// file; keeps at most capacity - 1 of them in destination and terminates it.
template <typename Unit>
ReadOutcome ReadUntil(FILE* file, bool buffered, Unit* destination, uint32_t capacity, uint32_t terminator,
                      bool stopAtZero) {
    ReadOutcome outcome{0, false};
    if (destination == nullptr) capacity = 0;
    if (capacity > 0) destination[0] = 0;
    uint32_t stored = 0;
    uint32_t unit = 0;
    while (NextUnit(file, buffered, sizeof(Unit), &unit)) {
        if (unit == terminator) {
            outcome.endedByCarriage = terminator == kCarriageReturn;
            break;
        }
        if (stopAtZero && unit == 0) break;
        if (stored + 1 < capacity) destination[stored++] = static_cast<Unit>(unit);
        ++outcome.length;
    }
    if (capacity > 0) destination[stored] = 0;
    return outcome;
}

template <typename Unit>
void ReadLine(FILE* file, Unit* destination, uint32_t capacity, bool stopAtZeroUnbuffered) {
    const bool buffered = BufferedFileFind(file) >= 0;
    const ReadOutcome outcome =
        ReadUntil(file, buffered, destination, capacity, kCarriageReturn, stopAtZeroUnbuffered && !buffered);
    uint32_t following = 0;
    if (outcome.endedByCarriage) NextUnit(file, buffered, sizeof(Unit), &following);
}

// The units of text (length units) as little-endian bytes, then the ending units.
template <typename Unit>
FileErrorRecord* WriteUnits(FILE* file, const Unit* text, size_t length, std::initializer_list<Unit> ending) {
    std::vector<uint8_t> bytes;
    bytes.reserve((length + ending.size()) * sizeof(Unit));
    auto append = [&bytes](Unit unit) {
        for (size_t i = 0; i < sizeof(Unit); ++i) bytes.push_back(static_cast<uint8_t>(unit >> (8 * i)));
    };
    for (size_t i = 0; i < length; ++i) append(text[i]);
    for (Unit unit : ending) append(unit);
    return WriteBytes(file, bytes.data(), bytes.size());
}

size_t WideTextLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

}  // namespace

uint64_t BufferedReadUntil(FILE* file, char* destination, uint32_t capacity, uint8_t terminator) {
    return ReadUntil(file, true, destination, capacity, terminator, false).length;
}

uint64_t BufferedReadWideUntil(FILE* file, char16_t* destination, uint32_t capacity, char16_t terminator) {
    return ReadUntil(file, true, destination, capacity, terminator, false).length;
}

void ReadCStringA(FILE* file, char* destination, uint32_t capacity) {
    ReadUntil(file, BufferedFileFind(file) >= 0, destination, capacity, 0, false);
}

void ReadLineA(FILE* file, char* destination, uint32_t capacity) { ReadLine(file, destination, capacity, true); }

void ReadWideCString(FILE* file, char16_t* destination, uint32_t capacity) {
    ReadUntil(file, BufferedFileFind(file) >= 0, destination, capacity, 0, false);
}

void ReadWideLine(FILE* file, char16_t* destination, uint32_t capacity) {
    ReadLine(file, destination, capacity, false);
}

FileErrorRecord* WriteCStringA(FILE* file, const char* text) {
    const char* safe = text != nullptr ? text : "";
    return WriteUnits<char>(file, safe, std::strlen(safe), {'\0'});
}

FileErrorRecord* WriteLineA(FILE* file, const char* text) {
    const char* safe = text != nullptr ? text : "";
    return WriteUnits<char>(file, safe, std::strlen(safe), {'\r', '\n'});
}

FileErrorRecord* WriteWideCString(FILE* file, const char16_t* text) {
    const char16_t* safe = text != nullptr ? text : u"";
    return WriteUnits<char16_t>(file, safe, WideTextLength(safe), {u'\0'});
}

FileErrorRecord* WriteWideLine(FILE* file, const char16_t* text) {
    const char16_t* safe = text != nullptr ? text : u"";
    return WriteUnits<char16_t>(file, safe, WideTextLength(safe), {u'\r', u'\n'});
}
