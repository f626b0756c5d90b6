// Byte-order reading and writing: integers, floats, colours, rectangles and points in the flat
// little- and big-endian forms of the application's binary files. A buffered file moves its bytes
// through platform/buffered_file.h (big-endian members with the byte order reversed); an unbuffered file
// is read and written byte by byte on the stream (the Stream* routines, which never look at a buffer).
// Bytes past the end of a file read as 0, buffered or not. Writers answer null, or the calling thread's
// FileErrorRecord when a byte could not be written ("ER_nobytesstored" for a failed buffer flush).
// Also the little-endian fields of a header being built in memory before it is written in one piece.
// Threads: a file is used only by the thread that opened it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_error.h"
#include "platform/rectangles.h"
#include "platform/rgb_color.h"

uint16_t ReadUInt16(FILE* file);
uint16_t ReadUInt16BE(FILE* file);
// 24-bit values come back in the low three bytes.
uint32_t ReadUInt24(FILE* file);
uint32_t ReadUInt24BE(FILE* file);
int32_t ReadInt32(FILE* file);
int32_t ReadInt32BE(FILE* file);
// IEEE 754 values read as the bit pattern of the integer of the same width and order.
float ReadFloat32(FILE* file);
float ReadFloat32BE(FILE* file);
int64_t ReadInt64(FILE* file);
int64_t ReadInt64BE(FILE* file);
double ReadFloat64(FILE* file);
double ReadFloat64BE(FILE* file);

FileErrorRecord* WriteUInt16(FILE* file, uint16_t value);
FileErrorRecord* WriteUInt16BE(FILE* file, uint16_t value);
// The low three bytes of value.
FileErrorRecord* WriteUInt24(FILE* file, uint32_t value);
FileErrorRecord* WriteUInt24BE(FILE* file, uint32_t value);
FileErrorRecord* WriteInt32(FILE* file, int32_t value);
FileErrorRecord* WriteInt32BE(FILE* file, int32_t value);
FileErrorRecord* WriteFloat32(FILE* file, float value);
FileErrorRecord* WriteFloat32BE(FILE* file, float value);
FileErrorRecord* WriteInt64(FILE* file, int64_t value);
FileErrorRecord* WriteInt64BE(FILE* file, int64_t value);
FileErrorRecord* WriteFloat64(FILE* file, double value);
FileErrorRecord* WriteFloat64BE(FILE* file, double value);

// A colour as 4 bytes: the high byte of red, of green and of blue, then a zero byte. Reading gives each
// byte shifted left by 8 (a byte b reads as b * 256, not b * 257) and drops the fourth byte.
RGBColor ReadRGBColor8(FILE* file);
FileErrorRecord* WriteRGBColor8(FILE* file, RGBColor color);

// A rectangle as four Int32 values in the order left, top, right, bottom (16 bytes).
void ReadRect32(FILE* file, Rect32* rect);
FileErrorRecord* WriteRect32(FILE* file, const Rect32& rect);

// A point of two signed 32-bit fields as two Int32 values in field order (8 bytes).
void ReadPoint32(FILE* file, int32_t* first, int32_t* second);
FileErrorRecord* WritePoint32(FILE* file, int32_t first, int32_t second);

// Unbuffered byte-at-a-time access on the stream itself, whatever buffer the file has. Missing bytes at
// the end of the file read as 0. Writers answer null, or the record (text unchanged) when fputc failed.
int32_t StreamReadInt32(FILE* file);
int32_t StreamReadInt32BE(FILE* file);
uint16_t StreamReadUInt16(FILE* file);
uint16_t StreamReadUInt16BE(FILE* file);
FileErrorRecord* StreamWriteInt32(FILE* file, int32_t value);
FileErrorRecord* StreamWriteInt32BE(FILE* file, int32_t value);
FileErrorRecord* StreamWriteUInt16(FILE* file, uint16_t value);
FileErrorRecord* StreamWriteUInt16BE(FILE* file, uint16_t value);
// One 16-bit unit, little-endian.
FileErrorRecord* StreamWriteWideChar(FILE* file, char16_t unit);

// Little-endian fields in memory (a header built before it is written): value goes to bytes[0..1]
// (bytes[0..3]), low byte first. No file, no state; any thread.
void PutUInt16LE(uint8_t* bytes, uint16_t value);
void PutUInt32LE(uint8_t* bytes, uint32_t value);
