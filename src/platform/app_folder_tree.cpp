// The folder tree of the shared and document folders and the crash marker. Folders are made one at a
// time with mkdir (mode 0755) so the one reported failure carries the system's error number.
// Relies on platform/folders.h, platform/shell_operations.h and platform/message_box.h. Main thread.
#include "platform/app_folder_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/message_box.h"
#include "platform/folders.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"

bool CrashCheckFlag = false;

namespace {

// True from CrashCheckBegin to CrashCheckEnd: the run relies on the marker being there.
bool crashMarkerKept = false;

constexpr char16_t kCrashMarkerName[] = u"crash_check.log";

bool PathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Makes one folder when nothing exists at path. Returns 0, or the error number of a failed mkdir.
int MakeFolderIfMissing(const char16_t* path) {
    const std::string folder = WideToUtf8(path);
    if (PathExists(folder)) {
        return 0;
    }
    return mkdir(folder.c_str(), 0755) == 0 ? 0 : errno;
}

template <typename Getter>
int MakeFolderIfMissing(Getter getter, const char16_t* name) {
    char16_t path[kFolderPathCapacity];
    getter(path, name);
    return MakeFolderIfMissing(path);
}

std::string CrashMarkerPath() {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, kCrashMarkerName);
    return WideToUtf8(path);
}

// Creates the marker empty. Returns false when it cannot be made.
bool MakeCrashMarker(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

}  // namespace

void CreateAppFolders(int32_t reset) {
    // The data home (~/.local/share) is not always there on Linux: make what is missing above Quendal.
    std::error_code ignored;
    std::filesystem::create_directories(WideToUtf8(BaseFolderPath), ignored);

    char16_t shared[kFolderPathCapacity];
    GetSharedFolderPath(shared, nullptr);
    if (reset != 0) {
        DeleteFolderTree(shared);
    }
    MakeFolderIfMissing(shared);
    if (reset != 0 && crashMarkerKept) {
        const std::string marker = CrashMarkerPath();
        if (!PathExists(marker)) {
            MakeCrashMarker(marker);
        }
    }
    MakeFolderIfMissing(GetSharedFolderPath, u"Saved");
    MakeFolderIfMissing(GetUserDocumentsPath, u"Feps");
    MakeFolderIfMissing(GetUserDocumentsPath, u"Stems");
    MakeFolderIfMissing(GetUserDocumentsPath, u"Sound Palettes");
    MakeFolderIfMissing(GetUserDocumentsPath, u"Loops");
    MakeFolderIfMissing(GetUserDocumentsPath, u"FepLists");
    MakeFolderIfMissing(GetSharedFolderPath, u"FepWaves");
    MakeFolderIfMissing(GetSharedFolderPath, u"FepCloud");
    MakeFolderIfMissing(GetSharedFolderPath, u"Devices");
    const int scriptsError = MakeFolderIfMissing(GetUserDocumentsPath, u"FepScripts");
    if (scriptsError != 0) {
        char16_t message[512];
        fb_swprintf(message, 512, u"Cannot create the FepScripts directory (%d)", scriptsError);
        ShowMessage(0, message, 0);
    }
}

void CrashCheckBegin() {
    const std::string marker = CrashMarkerPath();
    CrashCheckFlag = PathExists(marker);
    crashMarkerKept = true;
    if (!CrashCheckFlag) {
        MakeCrashMarker(marker);
    }
}

void CrashCheckEnd() {
    crashMarkerKept = false;
    unlink(CrashMarkerPath().c_str());
}
