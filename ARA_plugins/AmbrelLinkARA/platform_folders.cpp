// FepLink's standard folders from the XDG variables, with the home folder expanded; see platform_folders.h.
// Relies on platform_text.h for UTF-8 to UTF-32. Reads the environment; no locks.
#include "platform_folders.h"

#include <cstdlib>
#include <string>

#include "platform_text.h"

namespace {

// The value of an XDG variable when it names an absolute folder, else $HOME followed by fallback.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return std::string();
    }
    return std::string(home) + fallback;
}

}  // namespace

bool GetStandardFolder(wchar_t* buffer, StandardFolderKind kind, StandardFolderDomain domain) {
    if (buffer == nullptr) {
        return false;
    }
    std::string path;
    if (domain == StandardFolderDomain::Local) {
        if (kind == StandardFolderKind::ApplicationSupport) {
            path = "/usr/local/share";
        }
    } else if (kind == StandardFolderKind::ApplicationSupport) {
        path = XdgFolder("XDG_DATA_HOME", "/.local/share");
    } else if (kind == StandardFolderKind::Documents) {
        path = XdgFolder("XDG_DOCUMENTS_DIR", "/Documents");
    } else {
        path = XdgFolder("XDG_DESKTOP_DIR", "/Desktop");
    }
    if (path.empty()) {
        return false;
    }
    const std::wstring wide = Utf8ToWide(path);
    if (wide.size() >= static_cast<size_t>(kWidePathChars)) {
        return false;
    }
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    return true;
}

bool GetAppSupportFolder(wchar_t* buffer) {
    return GetStandardFolder(buffer, StandardFolderKind::ApplicationSupport, StandardFolderDomain::User);
}

bool GetDocumentsFolder(wchar_t* buffer) {
    return GetStandardFolder(buffer, StandardFolderKind::Documents, StandardFolderDomain::User);
}

bool GetDesktopFolder(wchar_t* buffer) {
    return GetStandardFolder(buffer, StandardFolderKind::Desktop, StandardFolderDomain::User);
}

bool GetLocalAppSupportFolder(wchar_t* buffer) {
    return GetStandardFolder(buffer, StandardFolderKind::ApplicationSupport, StandardFolderDomain::Local);
}
