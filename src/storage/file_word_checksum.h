// A 32-bit fingerprint of a file's contents, by which the texture loader tells that a skin image file
// is the one it was made for. Values are computed by this function wherever they are kept.
// Relies on platform/file_layer.h. Any thread.
#pragma once

#include <cstdint>

// Reads the file at path as 16-byte groups of four little-endian 32-bit words w0..w3 (a rest shorter
// than 16 bytes is ignored) and adds w0 + 3 w1 + 5 w2 + 7 w3 of every group, wrapping at 32 bits. The
// odd weights keep every bit of every word in the sum and make a word count by its place in the group.
// 0 for a file under 16 bytes and for a file that cannot be opened.
uint32_t FileWordChecksum(const char16_t* path);
