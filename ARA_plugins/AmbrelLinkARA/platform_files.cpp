// FepLink's little-endian integer reads and writes and its wide-path file operations; see platform_files.h.
// Relies on platform_text.h (slot 0 for paths, slot 1 for modes). No locks.
#include "platform_files.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform_text.h"

// Each byte is widened to unsigned before shifting, because shifting a byte of 0x80 or more by 24
// as an int would overflow. Bytes 78 56 34 12 give 0x12345678, and FF FF FF FF gives -1, so values
// from 2^31 up come back negative.
int32_t ReadLE32(FILE* file) {
    unsigned char b[4] = {0, 0, 0, 0};
    if (std::fread(b, 1, 4, file) != 4) {
        // Short reads leave the missing bytes 0; the caller checks the stream's state.
    }
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

void WriteLE32(uint32_t value, FILE* file) {
    // Shifting the bytes out, rather than writing the integer's memory, keeps the file layout
    // independent of the processor's byte order.
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(b, 1, 4, file);
}

uint16_t ReadLE16(FILE* file) {
    unsigned char b[2] = {0, 0};
    if (std::fread(b, 1, 2, file) != 2) {
        // As ReadLE32: missing bytes read as 0.
    }
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void WriteLE16(uint16_t value, FILE* file) {
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    std::fwrite(b, 1, 2, file);
}

FILE* OpenFileWide(const wchar_t* path, const wchar_t* mode) {
    if (path == nullptr || mode == nullptr) {
        // Set by hand because no system call runs on this path, yet callers read errno after a
        // nullptr.
        errno = EINVAL;
        return nullptr;
    }
    // Both converted texts must be alive at once, so path and mode take different slots; with one
    // slot the second conversion would overwrite the first.
    return std::fopen(WideToSystemText(path, 0), WideToSystemText(mode, 1));
}

void MakeFolder(const wchar_t* path) {
    if (path != nullptr) {
        // Creates the last path component only; the parent must already exist.
        mkdir(WideToSystemText(path, 0), 0755);
    }
}

void RemoveFileWide(const wchar_t* path) {
    if (path != nullptr) {
        std::remove(WideToSystemText(path, 0));
    }
}

bool RenameFileWide(const wchar_t* from, const wchar_t* to) {
    if (from == nullptr || to == nullptr) {
        return false;
    }
    // Separate slots again, as both names are in use during the call. An existing file at the
    // target is replaced, as POSIX rename does.
    return std::rename(WideToSystemText(from, 0), WideToSystemText(to, 1)) == 0;
}

int64_t GetFileModificationStamp(const wchar_t* path) {
    struct stat info;
    if (path == nullptr || stat(WideToSystemText(path, 0), &info) != 0) {
        return 0;
    }
    struct tm local;
    if (localtime_r(&info.st_mtime, &local) == nullptr) {
        return 0;
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the + 1900 and + 1. 5 March 2024, 14:07:09
    // gives 20240305140709, so later local times compare as larger numbers.
    return (static_cast<int64_t>(local.tm_year) + 1900) * 10000000000LL + (local.tm_mon + 1) * 100000000LL +
           local.tm_mday * 1000000LL + local.tm_hour * 10000LL + local.tm_min * 100LL + local.tm_sec;
}

bool DeleteFolderContents(const char* path) {
    // The length test keeps short paths such as "/home" from ever being emptied.
    if (path == nullptr || path[0] == 0 || path[0] == '*' || path[0] != '/' || std::strlen(path) < 20) {
        return false;
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(path, error);
    if (error) {
        return false;
    }
    bool all = true;
    for (const std::filesystem::directory_entry& entry : entries) {
        std::error_code removeError;
        std::filesystem::remove_all(entry.path(), removeError);
        // One failed entry makes the result false but does not stop the loop, so the remaining
        // entries are still removed.
        all = all && !removeError;
    }
    return all;
}
