// Conversion of the application's 16-bit paths into UTF-8 file-system paths, with the "/volumes/"
// prefix for relative paths and the refusal of over-long paths. Relies on platform/system_string.h for
// UTF-16 to UTF-8. No shared state; any thread.
#include "platform/posix_path.h"

#include <cstring>

#include "platform/system_string.h"

namespace {

// Where a path that names no root is looked for.
constexpr char kRelativePathPrefix[] = "/volumes/";
constexpr size_t kRelativePathPrefixLength = sizeof(kRelativePathPrefix) - 1;

}  // namespace

bool WidePathToPosixString(const char16_t* path, std::string* result) {
    result->clear();
    if (path == nullptr || path[0] == u'\0') return false;
    std::string converted = WideToUtf8(path);
    // The terminator must fit beside the converted path; a longer path is refused, not cut.
    if (converted.size() + 1 > kPosixPathCapacity) return false;
    if (path[0] != u'/') converted.insert(0, kRelativePathPrefix, kRelativePathPrefixLength);
    *result = std::move(converted);
    return true;
}

bool WidePathToPosix(const char16_t* path, char* destination, size_t capacity) {
    if (destination == nullptr || capacity == 0) return false;
    destination[0] = '\0';
    std::string converted;
    if (!WidePathToPosixString(path, &converted)) return false;
    if (converted.size() + 1 > capacity) return false;
    std::memcpy(destination, converted.c_str(), converted.size() + 1);
    return true;
}
