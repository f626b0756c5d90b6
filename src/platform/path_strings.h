// Path strings: splitting 16-bit paths into folder, name and extension, finding the last component,
// cleaning a text into a safe file name, shortening a path for display, and a file's modification
// stamp. Paths use "/" only. No shared state, except MakeSafeFileName's result buffer (main thread);
// everything else runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Units of each part _wsplitpath writes, the terminator included.
constexpr size_t kSplitPathPartCapacity = 256;
// Units of the buffers GetFileTitleNoExt, SplitPathAtLastSlash and MakeSafeFileName fill.
constexpr size_t kPathStringCapacity = 1024;

// Splits path: drive is always empty; folder is everything up to and including the last "/" (empty
// without one); extension runs from the last "." after the last "/" (the "." included) to the end,
// empty when there is none; name lies between the two. Each output may be null; each is cut to 255
// units and terminated. A null path gives empty parts.
void _wsplitpath(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name, char16_t* extension);

// The unit after the last occurrence of character in text, or text itself when it does not occur.
const char16_t* PointAfterLastChar(const char16_t* text, char16_t character);
char16_t* PointAfterLastChar(char16_t* text, char16_t character);
// PointAfterLastChar with "/".
const char16_t* PointAfterLastSlash(const char16_t* text);
char16_t* PointAfterLastSlash(char16_t* text);

// Copies the part of path after its last "/" into dest (kPathStringCapacity units) and, when a "."
// stands among the copy's last five units, cuts the copy at the last such "." (an extension of up
// to 4 characters: song.flac gives song; a name ending in .fepscript stays whole).
void GetFileTitleNoExt(char16_t* dest, const char16_t* path);

// A copy of text (at most 1023 units) in which every unit that is not a letter (IsAlphaChar), a digit,
// a space, "(", ")", "-" or "_" is replaced by "_". The result lives in one process-wide buffer of
// kPathStringCapacity units until the next call. Null gives "". Main thread.
char16_t* MakeSafeFileName(const char16_t* text);

// "%04x" of value into dest (5 units); values above 65535 give "ffff".
void FormatHex4(char16_t* dest, uint32_t value);

// The file's modification time in the local time zone as the decimal number yyyyMMddHHmmss; 0 when
// the file's attributes cannot be read.
int64_t GetFileModificationStamp(const char16_t* path);

// Puts the text before the last "/" into folder and the text after it into name (each
// kPathStringCapacity units; either may be null). A path without "/" is all name, with an empty folder.
void SplitPathAtLastSlash(const char16_t* path, char16_t* folder, char16_t* name);

// Shortens path, in place, when its length (units) is above maximum: to its beginning, "..." and its
// last component ("/" included) in maximum units; when the component leaves fewer than 3 units for
// the beginning, to "..." and the component cut to fill maximum units. A path without "/" counts as
// one component. path must hold maximum + 1 units. maximum below 4 leaves the path as it is.
void ShortenPath(char16_t* path, size_t length, size_t maximum);

// 1692 for the extension "BMP", 315 for "OPM", 4093 for "DAT" (compared exactly, after the last "."),
// 0 otherwise.
int32_t FileTypeFromExtension(const char16_t* path);
