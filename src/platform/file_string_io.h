// Strings in binary and text files: 8-bit strings (bytes in the system text encoding, UTF-8) and wide
// strings (16-bit units, little-endian in the file), each ended by a zero or by CR LF.
// Every reader empties its destination first, keeps at most capacity - 1 characters, always terminates
// it, and consumes the whole string through its terminator even when it is longer than the capacity, so
// the next read starts at the next field. Relies on platform/buffered_file.h for buffered files.
// Threads: a file is used only by the thread that opened it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_error.h"

// Bytes up to a zero byte (consumed) or the end of the file.
void ReadCStringA(FILE* file, char* destination, uint32_t capacity);
// Bytes up to a CR byte, whose following byte is consumed too, whatever it is; or the end of the file;
// without a buffer also a zero byte (consumed).
void ReadLineA(FILE* file, char* destination, uint32_t capacity);
// Units up to a zero unit (consumed) or the end of the file.
void ReadWideCString(FILE* file, char16_t* destination, uint32_t capacity);
// Units up to a CR unit, whose following unit is consumed too; or the end of the file.
void ReadWideLine(FILE* file, char16_t* destination, uint32_t capacity);

// The text's bytes, then a zero byte.
FileErrorRecord* WriteCStringA(FILE* file, const char* text);
// The text's bytes, then CR LF (13, 10).
FileErrorRecord* WriteLineA(FILE* file, const char* text);
// The text's units, then a zero unit.
FileErrorRecord* WriteWideCString(FILE* file, const char16_t* text);
// The text's units, then a CR unit and an LF unit.
FileErrorRecord* WriteWideLine(FILE* file, const char16_t* text);

// The buffered halves of the 8-bit and 16-bit readers: read from the file's buffer up to terminator
// (0 or 13; consumed) or the end of the file, keeping at most capacity - 1 characters in destination and
// terminating it (nothing is stored when capacity is 0). The file must have a buffer. Return the number
// of characters read before the terminator, stored or not.
uint64_t BufferedReadUntil(FILE* file, char* destination, uint32_t capacity, uint8_t terminator);
uint64_t BufferedReadWideUntil(FILE* file, char16_t* destination, uint32_t capacity, char16_t terminator);
