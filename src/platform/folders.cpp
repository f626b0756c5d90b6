// The application's folders and the system folders. The folder globals are written by
// InitFolderGlobals only; the getters read them and the environment (XDG variables, HOME, TMPDIR).
// GetUserDocumentsPath makes the Korvo folder with std::filesystem when it is missing, from any thread
// (making a folder that another thread has just made is harmless).
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/app_location.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

// These four are empty until InitFolderGlobals has run. Earlier than that GetSharedFolderPath
// would yield "/Quendal Shared" at the file-system root, so the call must come before any getter
// that builds on them.
char16_t AppFolderPath[kFolderPathCapacity];
char AppFolderPath8[kFolderPathCapacity];
char16_t BaseFolderPath[kFolderPathCapacity];
char16_t BaseFolderPath2[kFolderPathCapacity];
// InitFolderGlobals does not touch these two. An empty first unit is the "nothing chosen" mark
// that GetChosenOrDefaultPath tests.
char16_t FepsFolderSetting[kFepsFolderSettingCapacity] = {};
char16_t StemsFolderSetting[kStemsFolderSettingCapacity] = {};

namespace {

// The executable's folder is kept to 255 units in AppFolderPath.
constexpr int32_t kAppFolderCapacity = 256;

// An empty HOME counts as unset and the user database is asked instead. An empty result means the
// home folder is unknown, and callers must test for it before appending to it.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The reentrant call keeps this usable from any thread. The strings of the entry point into
    // buffer, so pw_dir has to be copied into the returned string before this function ends. A
    // record that needs more than 4096 bytes fails and counts as unknown.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return std::string();
}

std::string WithoutTrailingSlashes(std::string path) {
    // Stopping at one character keeps the root folder: "/data//" becomes "/data", but "/" stays
    // "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// An XDG folder variable: its value with "~" expanded when it is absolute (or starts with "~"),
// else <home>/<fallback>. Empty when the home folder is needed and unknown.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    const std::string home = HomeFolder();
    // An absolute value is taken before home is looked at, so it works even when the home folder
    // is unknown.
    if (value != nullptr && value[0] == '/') {
        return WithoutTrailingSlashes(value);
    }
    // Only "~" alone or "~/..." is expanded. With home "/home/a", "~/Docs" gives value + 1 =
    // "/Docs" and so "/home/a/Docs"; "~bob/Docs" falls through to the default.
    if (value != nullptr && value[0] == '~' && (value[1] == '/' || value[1] == '\0') && !home.empty()) {
        return WithoutTrailingSlashes(home + (value + 1));
    }
    if (home.empty()) {
        return std::string();
    }
    return WithoutTrailingSlashes(home + "/" + fallback);
}

// Copies a UTF-8 path into dest as UTF-16. Returns 1, or 0 (dest unchanged) for an empty path or one
// that does not fit kFolderPathCapacity units with its terminator.
int32_t StoreFolder(char16_t* dest, const std::string& path) {
    if (dest == nullptr || path.empty()) {
        return 0;
    }
    const std::u16string wide = Utf8ToWide(path);
    // A path of 1023 units just fits with its terminator. A longer one is refused instead of cut,
    // because a cut path would name a different folder.
    if (wide.size() + 1 > kFolderPathCapacity) {
        return 0;
    }
    WideCopy(dest, kFolderPathCapacity, wide.c_str());
    return 1;
}

// base, then "/" and name when a name is given, cut to kFolderPathCapacity units.
void JoinName(char16_t* dest, const char16_t* base, const char16_t* name) {
    if (dest == nullptr) {
        return;
    }
    // Joining in a local buffer lets dest be the same buffer as base or name, since both are fully
    // read before dest is written.
    char16_t joined[kFolderPathCapacity];
    WideCopy(joined, kFolderPathCapacity, base);
    if (name != nullptr) {
        WideAppend(joined, kFolderPathCapacity, u"/");
        WideAppend(joined, kFolderPathCapacity, name);
    }
    WideCopy(dest, kFolderPathCapacity, joined);
}

// A folder under a parent getter: folder alone without a name, "folder/name" with one.
template <typename ParentGetter>
void GetNamedSubfolder(ParentGetter parent, char16_t* dest, const char16_t* folder, const char16_t* name) {
    // With folder "Feps" and name "a", the parent receives "Feps/a" and puts its own path and a
    // "/" in front. The parent also handles a null dest.
    if (name == nullptr) {
        parent(dest, folder);
        return;
    }
    char16_t subPath[kFolderPathCapacity];
    fb_swprintf(subPath, kFolderPathCapacity, u"%s/%s", folder, name);
    parent(dest, subPath);
}

}  // namespace

// Fills the globals in dependency order: AppFolderPath8 is converted from the finished
// AppFolderPath, and BaseFolderPath2 is copied from BaseFolderPath while that still ends in "/",
// after which "Quendal" is added to each.
void InitFolderGlobals() {
    char16_t folder[kFolderPathCapacity] = {};
    GetExecutableFolder(kAppFolderCapacity, folder);
    WideCopy(AppFolderPath, kFolderPathCapacity, folder);
    WideAppend(AppFolderPath, kFolderPathCapacity, u"/");

    std::string folder8 = WideToUtf8(AppFolderPath);
    // The folder has at most 255 units plus the "/", and a UTF-16 unit takes at most 3 bytes in
    // UTF-8, so 256 units need at most 768 bytes of the 1024.
    if (folder8.size() >= kFolderPathCapacity) {
        folder8.clear();  // cannot happen for 256 units; never store a cut path
    }
    std::memcpy(AppFolderPath8, folder8.c_str(), folder8.size() + 1);

    // Must start empty, because GetAppSupportFolder leaves it unchanged on failure; the base
    // folders then become "/Quendal".
    char16_t support[kFolderPathCapacity] = {};
    GetAppSupportFolder(support);
    WideCopy(BaseFolderPath, kFolderPathCapacity, support);
    WideAppend(BaseFolderPath, kFolderPathCapacity, u"/");
    WideCopy(BaseFolderPath2, kFolderPathCapacity, BaseFolderPath);
    WideAppend(BaseFolderPath, kFolderPathCapacity, u"Quendal");
    WideAppend(BaseFolderPath2, kFolderPathCapacity, u"Quendal");
}

void GetAppFolderPath(char16_t* dest, const char16_t* name) {
    if (dest == nullptr) {
        return;
    }
    char16_t joined[kFolderPathCapacity];
    WideCopy(joined, kFolderPathCapacity, AppFolderPath);
    if (name != nullptr) {
        // No separator is added here because AppFolderPath already ends in "/".
        WideAppend(joined, kFolderPathCapacity, name);
    }
    WideCopy(dest, kFolderPathCapacity, joined);
}

void GetResourcePath(char16_t* dest, const char16_t* name) {
    const std::u16string resources = Utf8ToWide(ResourcesFolderUtf8());
    JoinName(dest, resources.c_str(), name);
}

void GetSharedFolderPath(char16_t* dest, const char16_t* name) {
    char16_t shared[kFolderPathCapacity];
    WideCopy(shared, kFolderPathCapacity, BaseFolderPath);
    WideAppend(shared, kFolderPathCapacity, u"/Quendal Shared");
    JoinName(dest, shared, name);
}

void GetSharedFilePath(char16_t* dest, const char16_t* name) {
    if (dest == nullptr) {
        return;
    }
    char16_t joined[kFolderPathCapacity];
    WideCopy(joined, kFolderPathCapacity, BaseFolderPath2);
    // Unlike GetSharedFolderPath, the result ends in "/" even for a null name. Used as a prefix it
    // therefore matches paths inside the folder, but not a sibling such as "Quendal Shared 2".
    WideAppend(joined, kFolderPathCapacity, u"/Quendal Shared/");
    WideAppend(joined, kFolderPathCapacity, name == nullptr ? u"" : name);
    WideCopy(dest, kFolderPathCapacity, joined);
}

void GetBackupFilePath(char16_t* dest) { GetSharedFolderPath(dest, u"_BackupFile_"); }

void GetProjectFilePath(char16_t* dest) { GetSharedFolderPath(dest, u"Project.fep"); }

void GetUserDocumentsPath(char16_t* dest, const char16_t* subPath) {
    if (dest == nullptr) {
        return;
    }
    // Starts empty because GetDocumentsFolder writes nothing when it fails.
    char16_t documents[kFolderPathCapacity] = {};
    GetDocumentsFolder(documents);
    char16_t korvo[kFolderPathCapacity];
    fb_swprintf(korvo, kFolderPathCapacity, u"%s/Korvo", documents);
    // A fresh Linux account may have no Documents folder yet: make it along with Korvo.
    std::error_code ignored;
    // The error_code overload reports file-system failures without throwing, and an existing
    // folder is no error. Only Korvo and its parents are made; folders named in subPath are left
    // to the caller.
    std::filesystem::create_directories(WideToUtf8(korvo), ignored);
    if (subPath == nullptr) {
        WideCopy(dest, kFolderPathCapacity, korvo);
        return;
    }
    fb_swprintf(dest, kFolderPathCapacity, u"%s/%s", korvo, subPath);
}

void GetFepListsPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetUserDocumentsPath, dest, u"FepLists", name);
}

namespace {

// The chosen folder (then "/" and name), or the default subfolder of the user's Korvo documents folder
// when none is chosen.
void GetChosenOrDefaultPath(const char16_t* chosen, const char16_t* subfolder, char16_t* dest,
                            const char16_t* name) {
    // The default branch goes through GetUserDocumentsPath and so may create the Korvo folder. A
    // chosen folder is only turned into a path, and nothing is created or checked.
    if (chosen[0] == u'\0') {
        GetNamedSubfolder(GetUserDocumentsPath, dest, subfolder, name);
        return;
    }
    if (dest == nullptr) {
        return;
    }
    if (name == nullptr) {
        WideCopy(dest, kFolderPathCapacity, chosen);
        return;
    }
    fb_swprintf(dest, kFolderPathCapacity, u"%s/%s", chosen, name);
}

}  // namespace

void GetFepsPath(char16_t* dest, const char16_t* name) {
    GetChosenOrDefaultPath(FepsFolderSetting, u"Feps", dest, name);
}

void GetStemsPath(char16_t* dest, const char16_t* name) {
    GetChosenOrDefaultPath(StemsFolderSetting, u"Stems", dest, name);
}

void GetSoundPalettesPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetUserDocumentsPath, dest, u"Sound Palettes", name);
}

void GetLoopsPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetUserDocumentsPath, dest, u"Loops", name);
}

void GetFepScriptsPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetUserDocumentsPath, dest, u"FepScripts", name);
}

// Folders under the shared folder are only named here; unlike the Korvo getters, this path creates
// nothing.
void GetDevicesPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetSharedFolderPath, dest, u"Devices", name);
}

void GetFepWavesPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetSharedFolderPath, dest, u"FepWaves", name);
}

void GetFepCloudPath(char16_t* dest, const char16_t* name) {
    GetNamedSubfolder(GetSharedFolderPath, dest, u"FepCloud", name);
}

void GetExecutableFolder(int32_t capacity, char16_t* dest) {
    // The capacity test must precede the cast below, where a negative value would turn into a huge
    // size_t.
    if (dest == nullptr || capacity < 1) {
        return;
    }
    const std::u16string folder = Utf8ToWide(ExecutableFolderUtf8());
    WideCopy(dest, static_cast<size_t>(capacity), folder.c_str());
}

// kind and domain are plain integers, so unknown values can arrive; they return 0 and leave dest
// as it was. The local domain knows Application Support only.
int32_t GetStandardFolder(char16_t* dest, int32_t kind, int32_t domain) {
    if (domain == kLocalFolderDomain) {
        return kind == kApplicationSupportFolder ? StoreFolder(dest, "/usr/local/share") : 0;
    }
    if (domain != kUserFolderDomain) {
        return 0;
    }
    switch (kind) {
        case kApplicationSupportFolder: return StoreFolder(dest, XdgFolder("XDG_DATA_HOME", ".local/share"));
        case kDocumentsFolder: return StoreFolder(dest, XdgFolder("XDG_DOCUMENTS_DIR", "Documents"));
        case kDesktopFolder: return StoreFolder(dest, XdgFolder("XDG_DESKTOP_DIR", "Desktop"));
        default: return 0;
    }
}

int32_t GetAppSupportFolder(char16_t* dest) {
    return GetStandardFolder(dest, kApplicationSupportFolder, kUserFolderDomain);
}

int32_t GetDocumentsFolder(char16_t* dest) { return GetStandardFolder(dest, kDocumentsFolder, kUserFolderDomain); }

int32_t GetDesktopFolder(char16_t* dest) { return GetStandardFolder(dest, kDesktopFolder, kUserFolderDomain); }

int32_t GetLocalAppSupportFolder(char16_t* dest) {
    return GetStandardFolder(dest, kApplicationSupportFolder, kLocalFolderDomain);
}

int32_t GetUserFontsFolder(char16_t* dest) {
    const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    // This test has to come before "/fonts" is added: StoreFolder refuses an empty path, but would
    // accept "/fonts" as a valid one.
    if (data.empty()) {
        return 0;
    }
    return StoreFolder(dest, data + "/fonts");
}

int32_t GetLocalFrameworksFolder(char16_t* dest) { return StoreFolder(dest, "/usr/local/lib"); }

int32_t GetTempFolderPath(char16_t* dest) {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    // A temporary folder setting that does not name an existing directory ends up here as an
    // error, and "/tmp" takes its place.
    if (error || folder.empty()) {
        folder = "/tmp";
    }
    // Second fallback, for a path too long for dest: StoreFolder has then written nothing, so
    // "/tmp" is stored instead.
    if (StoreFolder(dest, WithoutTrailingSlashes(folder)) == 0) {
        StoreFolder(dest, "/tmp");
    }
    return 1;
}
