// Where the application's own files are: the executable's folder from /proc/self/exe and the
// Resources folder found beside it (installed or in a tree), or in the source tree for a program run
// from its build folder. No shared state; any thread.
#include "platform/app_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string ExecutableFolderUtf8() {
    std::string target(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) {
        return std::string();
    }
    target.resize(static_cast<size_t>(length));
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : target.substr(0, slash);
}

std::string ResourcesFolderUtf8() {
    const char* chosen = std::getenv("KORVO_RESOURCES");
    if (chosen != nullptr && chosen[0] != '\0') {
        return chosen;
    }
    const std::string sourceTree = std::string(KORVO_SOURCE_DIR) + "/resources/Resources";
    const std::string executableFolder = ExecutableFolderUtf8();
    if (!executableFolder.empty()) {
        for (const char* relative : {"/../share/korvo/Resources", "/resources/Resources"}) {
            const std::string candidate = executableFolder + relative;
            if (IsFolder(candidate)) {
                return std::filesystem::path(candidate).lexically_normal().string();
            }
        }
    }
    return sourceTree;
}
