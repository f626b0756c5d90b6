// Codec paths and temporary files: UTF-8 paths for the codec libraries, exclusive creation of the
// fixed temporary names in the shared temporary folder (O_EXCL, O_NOFOLLOW, mode 0600), copies into
// it, and the final move over an output (rename, or copy and rename across file systems).
// Relies on platform/posix_path.h, platform/folders.h and the file layer. Main thread.
#include "media/codec_temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/file_layer.h"
#include "platform/folders.h"
#include "platform/posix_path.h"

bool CodecPath(const char16_t* path, std::string* result) {
    return WidePathToPosixString(path, result);
}

std::u16string TempFolderFile16(const char16_t* name) {
    char16_t folder[kFolderPathCapacity];
    GetTempFolderPath(folder);
    std::u16string path(folder);
    if (path.empty() || path.back() != u'/') path.push_back(u'/');
    path += name;
    return path;
}

std::string TempFolderFile(const char16_t* name) {
    std::string path;
    CodecPath(TempFolderFile16(name).c_str(), &path);
    return path;
}

FILE* CreateExclusiveTempFile(const char16_t* name, std::string* path) {
    *path = TempFolderFile(name);
    if (path->empty()) return nullptr;
    // A file left by an earlier run is ours to replace; one that another user placed there cannot be
    // removed, and then the exclusive create below refuses to write through it.
    unlink(path->c_str());
    const int descriptor = open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "w+b");
    if (file == nullptr) {
        close(descriptor);
        unlink(path->c_str());
    }
    return file;
}

bool CopyToTempFolder(const char16_t* source, const char16_t* name, std::string* copyPath) {
    FILE* input = OpenFile(source, kFileModeRead, false, 0);
    if (input == nullptr) return false;
    FILE* copy = CreateExclusiveTempFile(name, copyPath);
    if (copy == nullptr) {
        CloseFile(input);
        return false;
    }
    const bool copied = CopyFileBytes(copy, input, -1, 65536) == 1;
    CloseFile(input);
    const bool closed = fclose(copy) == 0;
    if (copied && closed) return true;
    unlink(copyPath->c_str());
    return false;
}

bool MoveFileOver(const std::string& fromPath, const char16_t* target) {
    std::string targetPath;
    if (!CodecPath(target, &targetPath)) {
        unlink(fromPath.c_str());
        return false;
    }
    if (rename(fromPath.c_str(), targetPath.c_str()) == 0) return true;
    if (errno != EXDEV) {
        unlink(fromPath.c_str());
        return false;
    }
    // The temporary folder is on another file system: copy beside the target, then rename, so the
    // target is replaced only by a complete file.
    const std::string besideTarget = targetPath + ".tmp";
    std::error_code error;
    std::filesystem::copy_file(fromPath, besideTarget, std::filesystem::copy_options::overwrite_existing, error);
    unlink(fromPath.c_str());
    if (error) {
        unlink(besideTarget.c_str());
        return false;
    }
    if (rename(besideTarget.c_str(), targetPath.c_str()) != 0) {
        unlink(besideTarget.c_str());
        return false;
    }
    return true;
}
