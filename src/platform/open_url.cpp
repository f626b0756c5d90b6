// Opening URLs and files through the desktop's opener (see open_url.h). Relies on
// platform/system_string.h for UTF-8 and platform/detached_process.h to start xdg-open with an argument
// vector. Main thread.
#include "platform/open_url.h"

#include <filesystem>
#include <system_error>

#include "platform/detached_process.h"
#include "platform/system_string.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::string OpenerArgumentFor(const char16_t* text) {
    if (text == nullptr || text[0] == 0) {
        return std::string();
    }
    const std::string utf8 = WideToUtf8(text);
    if (StartsWith(utf8, "https:") || StartsWith(utf8, "http:") || StartsWith(utf8, "file:")) {
        std::string url;
        for (const char c : utf8) url += c == ' ' ? std::string("%20") : std::string(1, c);
        return url;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(utf8, error);
    if (error) {
        return std::string();
    }
    return absolute.string();
}

void OpenURL(const char16_t* text) {
    const std::string argument = OpenerArgumentFor(text);
    if (argument.empty()) {
        return;
    }
    SpawnDetached({"xdg-open", argument});
}
