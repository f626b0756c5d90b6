// Folder enumeration over opendir/readdir; the DIR stream and the folder's path live in the caller's
// FolderReader. Relies on platform/system_string.h for the UTF-8 names. Any thread.
#include "platform/folder_enumeration.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/system_string.h"
#include "platform/wide_string.h"

struct FolderReader {
    DIR* stream = nullptr;
    std::string folder;  // UTF-8 path, for entries whose type readdir does not tell
};

namespace {

bool IsDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Whether the entry is a folder itself (never by following a link).
bool EntryIsFolder(const FolderReader& reader, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type == DT_DIR;
    }
    struct stat info;
    const std::string path = reader.folder + "/" + entry.d_name;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int32_t ReadFolderEntry(const char16_t* folderPath, FolderReader** handle, char16_t* name, uint8_t* isFolder) {
    if (handle == nullptr) {
        return 0;
    }
    if (*handle == nullptr) {
        if (folderPath == nullptr) {
            return 0;
        }
        const std::string folder = WideToUtf8(folderPath);
        DIR* stream = opendir(folder.c_str());
        if (stream == nullptr) {
            return 0;
        }
        *handle = new FolderReader{stream, folder};
    }
    FolderReader* reader = *handle;
    while (const dirent* entry = readdir(reader->stream)) {
        if (IsDotEntry(entry->d_name)) {
            continue;
        }
        if (name != nullptr) {
            const std::u16string wide = Utf8ToWide(entry->d_name);
            WideCopy(name, kFolderEntryNameCapacity, wide.c_str());
        }
        if (isFolder != nullptr) {
            *isFolder = EntryIsFolder(*reader, *entry) ? 1 : 0;
        }
        return 1;
    }
    CloseFolderReader(handle);
    return 0;
}

void CloseFolderReader(FolderReader** handle) {
    if (handle == nullptr || *handle == nullptr) {
        return;
    }
    closedir((*handle)->stream);
    delete *handle;
    *handle = nullptr;
}
