// Whole-file and folder operations on 16-bit paths: loading and copying whole files, renaming,
// deleting, truncating, comparing, creating and removing folders, the existence and access tests and
// the free space of a volume. Relies on platform/file_layer.h, platform/posix_path.h and
// platform/folders.h. No shared state besides the sprites buffer (main task).
#include "platform/file_operations.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/posix_path.h"

namespace {

// The sprites resource with its length in front, loaded once and kept for the life of the process.
std::unique_ptr<uint8_t[]> spritesBuffer;

// Free space reported when a volume cannot be asked: large enough that no caller refuses to write.
constexpr uint64_t kUnknownFreeSpace = uint64_t{1} << 62;

// Closes a read stream opened here (unbuffered) when the scope ends, leaving the error record alone.
struct StreamCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OpenStream = std::unique_ptr<FILE, StreamCloser>;

}  // namespace

FileErrorRecord* LoadFileToBuffer(const char16_t* path, void* destination, uint64_t capacity, uint32_t* length) {
    BeginFileErrorReport();
    OpenStream file(OpenFile(path, kFileModeRead, false, 0));
    if (!file) return ReportFileError("ER_noopen");
    const int64_t fileLength = GetFileLength(file.get());
    if (fileLength < 0) return ReportFileError("ER_noload");
    // The destination was sized by the caller, maybe before the file grew: never read past it.
    const uint64_t wanted = static_cast<uint64_t>(fileLength);
    if (wanted > capacity || wanted > std::numeric_limits<uint32_t>::max()) return ReportFileError("ER_noloadprop");
    if (wanted > 0 && std::fread(destination, 1, wanted, file.get()) != wanted) {
        return ReportFileError("ER_noloadprop");
    }
    if (length != nullptr) *length = static_cast<uint32_t>(wanted);
    return nullptr;
}

FileErrorRecord* CopyFile(const char16_t* source, const char16_t* destination) {
    BeginFileErrorReport();
    int64_t measured = -1;
    {
        OpenStream file(OpenFile(source, kFileModeRead, true, 0));
        if (!file) return ReportFileError("ER_nocopyprop");
        measured = GetFileLength(file.get());
    }
    if (measured < 0) return ReportFileError("ER_nocopyprop");
    const uint64_t size = static_cast<uint64_t>(measured);
    std::unique_ptr<uint8_t[]> contents(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!contents) return ReportFileError("ER_nocopyprop");
    uint32_t loaded = 0;
    if (LoadFileToBuffer(source, contents.get(), size, &loaded) != nullptr || loaded != size) {
        return ReportFileError("ER_nocopyprop");
    }
    FILE* target = OpenFile(destination, kFileModeWrite, true, 0);
    if (target == nullptr) return ReportFileError("ER_nocopyprop");
    const bool written = WriteBytes(target, contents.get(), size) == nullptr;
    const bool closed = CloseFile(target) == nullptr;
    if (!written || !closed) return ReportFileError("ER_nocopyprop");
    return nullptr;
}

FileErrorRecord* RenameFile(const char16_t* oldPath, const char16_t* newPath) {
    FileErrorRecord* record = BeginFileErrorReport();
    std::string from;
    std::string to;
    if (!WidePathToPosixString(oldPath, &from) || !WidePathToPosixString(newPath, &to)) return record;
    // The rename's own answer decides: a missing source must not count as done because some other
    // file already sits at the new path.
    if (std::rename(from.c_str(), to.c_str()) != 0) return record;
    return nullptr;
}

FileErrorRecord* DeleteFileChecked(const char16_t* path) {
    BeginFileErrorReport();
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath) || unlink(posixPath.c_str()) != 0) {
        return ReportFileError("ER_nodelete");
    }
    return nullptr;
}

FileErrorRecord* DeleteFolderChecked(const char16_t* path) {
    BeginFileErrorReport();
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath) || rmdir(posixPath.c_str()) != 0) {
        return ReportFileError("ER_nodelete");
    }
    return nullptr;
}

int32_t CreateFolder(const char16_t* path) {
    BeginFileErrorReport();
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath)) return -1;
    return mkdir(posixPath.c_str(), 0755) == 0 ? 0 : -1;
}

int32_t FileExists(const char16_t* path) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

int32_t TruncateFile(const char16_t* path, int64_t length) {
    FILE* file = _wfopen(path, u"rb+");
    if (file == nullptr) return -1;
    const bool truncated = length >= 0 && ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
    const bool closed = std::fclose(file) == 0;
    return truncated && closed ? 0 : -1;
}

uint64_t GetFreeDiskSpace(const char16_t* path) {
    char16_t sharedFolder[kFolderPathCapacity];
    if (path == nullptr) {
        GetSharedFolderPath(sharedFolder, u"");
        path = sharedFolder;
    }
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath)) return kUnknownFreeSpace;
    struct statvfs volume{};
    if (statvfs(posixPath.c_str(), &volume) != 0) return kUnknownFreeSpace;
    return static_cast<uint64_t>(volume.f_frsize) * static_cast<uint64_t>(volume.f_bavail);
}

int32_t CompareFiles(const char16_t* firstPath, const char16_t* secondPath) {
    OpenStream first(OpenFile(firstPath, kFileModeRead, false, 0));
    OpenStream second(OpenFile(secondPath, kFileModeRead, false, 0));
    if (!first || !second) return 0;
    // Word by word, as 4-byte pieces; a shorter last piece is compared as far as it goes.
    for (;;) {
        uint8_t firstWord[4];
        uint8_t secondWord[4];
        const size_t firstCount = std::fread(firstWord, 1, sizeof firstWord, first.get());
        const size_t secondCount = std::fread(secondWord, 1, sizeof secondWord, second.get());
        if (firstCount != secondCount || std::memcmp(firstWord, secondWord, firstCount) != 0) return 0;
        if (firstCount < sizeof firstWord) return 1;
    }
}

int32_t FileAccess(const char16_t* path, int32_t mode) {
    std::string posixPath;
    if (!WidePathToPosixString(path, &posixPath)) return -1;
    return access(posixPath.c_str(), mode) == 0 ? 0 : -1;
}

const uint8_t* LoadSpritesFile() {
    if (spritesBuffer) return spritesBuffer.get();
    char16_t path[kFolderPathCapacity];
    GetResourcePath(path, u"Sprites");
    OpenStream file(OpenFile(path, kFileModeRead, false, 0));
    if (!file) return nullptr;
    const int64_t length = GetFileLength(file.get());
    if (length < 0 || length > int64_t{std::numeric_limits<uint32_t>::max()} - 4) return nullptr;
    const uint64_t size = static_cast<uint64_t>(length);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 4]);
    if (!buffer) return nullptr;
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(size >> (8 * i));
    if (size > 0 && std::fread(buffer.get() + 4, 1, size, file.get()) != size) return nullptr;
    spritesBuffer = std::move(buffer);
    return spritesBuffer.get();
}
