// Shell and workspace operations without a shell: folder trees are deleted, copied and emptied with
// std::filesystem (the whole path as given: no quoting, no cut at a command-length limit, no
// wildcards), and programs are started with an argument vector (platform/detached_process.h).
// Relies on the before-hand-off hook (the scripting layer hides the FepScript windows there before
// another application comes to the front), and on platform/desktop_entry.h for desktop-entry ids.
// Main thread; the hook is set at start-up and read on the main thread.
#include "platform/shell_operations.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/detached_process.h"
#include "platform/required_hook.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"

namespace {

namespace fs = std::filesystem;

// Shortest paths the tree operations accept: a guard against deleting "/" or a home folder through
// a path cut short or left empty by a caller's mistake.
constexpr size_t kShortestTreePath = 12;
constexpr size_t kShortestEmptiedPath = 20;

BeforeHandOffHook installedHandOffHook = nullptr;

// The file-system path of a 16-bit path; one that names no root is placed under "/volumes/", where
// the application has always looked for such paths, never under the working folder.
std::string TreePath(const char16_t* path) {
    const std::string utf8 = WideToUtf8(path);
    return !utf8.empty() && utf8[0] == '/' ? utf8 : "/volumes/" + utf8;
}

// The refusals shared by the deleting operations.
bool IsRefusedPath(const char16_t* path, size_t shortest) {
    return path == nullptr || path[0] == u'\0' || path[0] == u'*' || WideLength(path) < shortest;
}

// True when path is folder or lies inside it, after resolving links and "..".
bool IsInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path resolvedFolder = fs::weakly_canonical(folder, error);
    if (error) {
        return false;
    }
    const fs::path resolvedPath = fs::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    std::string folderText = resolvedFolder.string();
    while (folderText.size() > 1 && folderText.back() == '/') {
        folderText.pop_back();
    }
    const std::string pathText = resolvedPath.string();
    if (pathText == folderText) {
        return true;
    }
    const std::string prefix = folderText == "/" ? folderText : folderText + "/";
    return pathText.compare(0, prefix.size(), prefix) == 0;
}

void OpenWithDesktop(const std::string& target) {
    RequiredHook(installedHandOffHook, "BeforeHandOffHook")();
    SpawnDetached({"xdg-open", target});
}

}  // namespace

BeforeHandOffHook SetBeforeHandOffHook(BeforeHandOffHook hook) {
    const BeforeHandOffHook previous = installedHandOffHook;
    installedHandOffHook = hook;
    return previous;
}

int32_t DeleteFolderTree(const char16_t* path) {
    if (IsRefusedPath(path, kShortestTreePath)) {
        return 0;
    }
    std::error_code ignored;
    fs::remove_all(TreePath(path), ignored);
    return 0;
}

int32_t CopyFolderTree(const char16_t* source, const char16_t* destination) {
    if (source == nullptr || destination == nullptr || source[0] == u'\0' || destination[0] == u'\0') {
        return 0;
    }
    const std::string from = TreePath(source);
    const fs::path to(TreePath(destination));
    std::error_code error;
    const fs::file_status sourceStatus = fs::symlink_status(from, error);
    if (error || !fs::exists(sourceStatus)) {
        return 0;
    }
    const bool copyContents = from.size() > 1 && from.back() == '/';
    fs::path target = to;
    if (!copyContents && fs::is_directory(to, error)) {
        target = to / fs::path(from).filename();
    }
    if (IsInside(target, from)) {
        return 0;  // a folder copied into itself would never end
    }
    const fs::copy_options options = fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                                     fs::copy_options::overwrite_existing;
    error.clear();
    fs::copy(from, target, options, error);
    return error ? 0 : 1;
}

int32_t DeleteFolderContents(const char16_t* path) {
    if (IsRefusedPath(path, kShortestEmptiedPath) || path[0] != u'/') {
        return 0;
    }
    std::error_code error;
    fs::directory_iterator entries(WideToUtf8(path), error);
    if (error) {
        return 0;
    }
    // Collect first: removing entries while iterating the folder may skip some.
    std::vector<fs::path> inside;
    for (const fs::directory_entry& entry : entries) {
        inside.push_back(entry.path());
    }
    for (const fs::path& entry : inside) {
        std::error_code ignored;
        fs::remove_all(entry, ignored);
    }
    return 0;
}

int32_t RunAppleScript(const char* text, int32_t length, void* resultDescription) {
    (void)text;
    (void)length;
    (void)resultDescription;
    return kNoScriptComponentStatus;
}

void ShellOpenFile(const char16_t* path) {
    if (path == nullptr || path[0] == u'\0') {
        return;
    }
    OpenWithDesktop(WideToUtf8(path));
}

void RevealInFinder(const char16_t* path) {
    if (path == nullptr || path[0] == u'\0') {
        return;
    }
    std::string item = WideToUtf8(path);
    while (item.size() > 1 && item.back() == '/') {
        item.pop_back();
    }
    const std::string folder = fs::path(item).parent_path().string();
    if (folder.empty()) {
        return;  // a bare name: there is no folder to show
    }
    OpenWithDesktop(folder);
}

int32_t OpenFileWithBundleId(const char16_t* path, const char16_t* bundleId) {
    if (path == nullptr || bundleId == nullptr) {
        return 0;
    }
    const std::string entry = FindDesktopEntry(WideToUtf8(bundleId));
    if (entry.empty()) {
        return 0;
    }
    const std::vector<std::string> arguments = DesktopExecArguments(ReadDesktopEntryExec(entry), WideToUtf8(path));
    if (arguments.empty()) {
        return 0;
    }
    return SpawnDetached(arguments) ? 1 : 0;
}

int32_t IsApplicationInstalled(const char16_t* bundleId) {
    if (bundleId == nullptr) {
        return 0;
    }
    const std::string entry = FindDesktopEntry(WideToUtf8(bundleId));
    return !entry.empty() && !ReadDesktopEntryExec(entry).empty() ? 1 : 0;
}
