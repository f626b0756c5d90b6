// File-system paths: the application's 16-bit paths turned into the UTF-8 paths Linux takes.
// A path is kept as given (no normalisation); a relative path is placed under "/volumes/", where the
// application has always looked for paths that name no root. A path too long for the file system's
// path limit is refused whole, never cut, so a shortened path can never name another file.
// No shared state; any thread.
#pragma once

#include <cstddef>
#include <string>

// Longest file-system path the layer hands to the system, in bytes, its terminator included (after
// the "/volumes/" prefix of a relative path).
constexpr size_t kPosixPathCapacity = 4105;

// Bytes a destination for WidePathToPosix needs for any path that is not refused.
constexpr size_t kPosixPathBufferSize = 9 + kPosixPathCapacity;

// Writes the UTF-8 form of path into destination, which holds capacity bytes. A path that does not start
// with "/" gets the prefix "/volumes/" and the converted path after it; a path starting with "/" is
// converted from its first unit. Surrogate pairs become one code point; a lone surrogate becomes U+FFFD.
// Returns true on success. Returns false and leaves destination empty (when capacity allows) for a null
// or empty path, for a converted path (prefix excluded) that needs more than kPosixPathCapacity bytes
// with its terminator, or for a result that does not fit capacity.
bool WidePathToPosix(const char16_t* path, char* destination, size_t capacity);

// The same conversion into a string; false (and an empty string) where WidePathToPosix refuses.
bool WidePathToPosixString(const char16_t* path, std::string* result);
