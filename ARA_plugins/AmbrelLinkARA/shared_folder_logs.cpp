// FepLink's own files in the shared folder: "ARAlog" (one time-stamped entry a message, appended and
// flushed whole, from any thread) and "ARATemp/feplink.log" (the hosting workstation's identifier and name
// as UTF-16LE, rewritten whole after every export). Relies on the platform layer's workspace and text.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "document_controller.h"
#include "platform_files.h"
#include "platform_text.h"
#include "platform_workspace.h"

namespace {

// "Www Mmm dd hh:mm:ss yyyy" in local time, English names whatever the locale.
std::string TimeStamp() {
    // Both tables are indexed by struct tm fields, so their order matters: tm_wday counts from
    // Sunday as 0 and tm_mon from January as 0. Fixed tables are used instead of strftime, whose
    // %a and %b follow the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    struct tm local;
    // The caller-supplied struct keeps the result out of localtime's shared static buffer, which
    // other logging threads could overwrite.
    localtime_r(&now, &local);
    char text[32];
    // "%2d" pads a one-digit day with a space, so day 5 prints as " 5" and the columns stay
    // aligned. tm_year counts from 1900, so 100 prints as 2000.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

// Relies on each wide character holding a whole code point, as with a 32-bit wchar_t.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (wchar_t c : Utf8ToWide(utf8)) {
        const char32_t code = static_cast<char32_t>(c);
        // Code points above 0xFFFF become a surrogate pair. For 0x1F600 the offset is 0xF600: its
        // upper ten bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give 0xDE00.
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// The length prefix counts bytes, not characters, and no terminator follows. "AB" is written as 4
// and then two units; an empty string is only a 0 length.
void WriteUtf16Field(const std::string& utf8, FILE* file) {
    const std::u16string units = Utf16(utf8);
    WriteLE32(static_cast<uint32_t>(units.size() * 2), file);
    for (char16_t unit : units) {
        WriteLE16(static_cast<uint16_t>(unit), file);
    }
}

}  // namespace

void AmbrelLinkARADocumentController::writeFepLinkLog() {
    const std::wstring path = std::wstring(sharedFolder) + L"/ARATemp/feplink.log";
    FILE* file = OpenFileWide(path.c_str(), L"wb");
    if (file == nullptr) {
        char buffer[256];
        // The text is taken before appendLog runs, because opening "ARAlog" may change errno.
        const std::string reason = strerror_r(errno, buffer, sizeof buffer);
        appendLog("Error opening feplink.log:");
        appendLog(reason);
        return;
    }
    const RunningApplication application = GetRunningApplication();
    WriteLE16(1, file);
    WriteUtf16Field(application.identifier, file);
    WriteUtf16Field(application.name, file);
    std::fclose(file);
}

// When "ARAlog" cannot be opened the message is dropped without a report. A null message still
// gives an entry, with a time stamp and empty text.
void AmbrelLinkARADocumentController::appendLog(const char* message) {
    const std::string path = WideToUtf8(sharedFolder) + "/ARAlog";
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        return;
    }
    const std::string entry = TimeStamp() + ": " + (message != nullptr ? message : "") + "\n";
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fflush(file);
    std::fclose(file);
}

// Passing c_str() means that the logged text ends at the first NUL in message.
void AmbrelLinkARADocumentController::appendLog(const std::string& message) { appendLog(message.c_str()); }

void AmbrelLinkARADocumentController::appendLog(const void* pointer) {
    std::ostringstream text;
    text << pointer;
    appendLog(text.str());
}
