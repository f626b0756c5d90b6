// The settings store over one JSON file (see settings_store.h). The whole file is kept in memory with the
// text it was parsed from; every access reads the file again and parses it only when its text changed,
// so a file replaced by another writer is picked up and nothing stale is written back. Writes go to a
// temporary file beside the settings file, which is flushed to disk and renamed over it. Relies on
// nlohmann-json, platform/system_string.h for UTF-8 and platform/collation.h for the boolean test.
// Main thread only.
#include "platform/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/collation.h"
#include "platform/system_string.h"

namespace {

using Json = nlohmann::json;

struct StoreCache {
    bool isLoaded = false;
    std::string fileText;         // the file's text as last read or written
    Json values = Json::object(); // the settings it holds
    bool holdsUnwritten = false;  // a value whose write failed lives only in the cache
};

StoreCache cache;
char16_t stringResult[kSettingStringUnits];

// Reads the whole file; empty when it is missing or unreadable.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::string();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Brings the cache up to date with the file. A file that does not parse, or holds no JSON object,
// holds no settings.
void RefreshCache() {
    std::string text = ReadFileText(SettingsFilePath());
    if (cache.isLoaded && text == cache.fileText) {
        return;
    }
    Json parsed = Json::parse(text, nullptr, false);
    cache.values = (!parsed.is_discarded() && parsed.is_object()) ? std::move(parsed) : Json::object();
    cache.fileText = std::move(text);
    cache.isLoaded = true;
    cache.holdsUnwritten = false;
}

const Json* FindValue(const std::string& key) {
    RefreshCache();
    const auto found = cache.values.find(key);
    if (found == cache.values.end()) {
        return nullptr;
    }
    return &*found;
}

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Writes text to the settings file atomically; false when any step failed (the old file then stays).
bool ReplaceSettingsFile(const std::string& text) {
    const std::filesystem::path path(SettingsFilePath());
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string temporary = path.string() + ".new-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool isWritten = WriteAll(fd, text) && fsync(fd) == 0;
    const bool isClosed = close(fd) == 0;
    if (!isWritten || !isClosed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

int32_t StoreValue(const std::string& key, Json value) {
    RefreshCache();
    // The file as just read holds this value already (unless a failed write left values in the cache
    // alone): writing the same text again would only cost a flush to the disk (a save at exit stores
    // some hundred values, most of them unchanged since the run before).
    const auto stored = cache.values.find(key);
    if (!cache.holdsUnwritten && stored != cache.values.end() && *stored == value) {
        return 1;
    }
    cache.values[key] = std::move(value);
    const std::string text = cache.values.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (!ReplaceSettingsFile(text)) {
        cache.holdsUnwritten = true;
        return 0;
    }
    cache.fileText = text;
    cache.holdsUnwritten = false;
    return 1;
}

// Copies at most 511 units of text into the result buffer and returns it.
const char16_t* SetStringResult(const char16_t* text, size_t length) {
    const size_t kept = length < static_cast<size_t>(kSettingStringUnits - 1) ? length : kSettingStringUnits - 1;
    std::memcpy(stringResult, text, kept * sizeof(char16_t));
    stringResult[kept] = 0;
    return stringResult;
}

int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::string SettingsFilePath() {
    std::string configHome;
    const char* xdgConfig = std::getenv("XDG_CONFIG_HOME");
    if (xdgConfig != nullptr && xdgConfig[0] == '/') {
        configHome = xdgConfig;
    } else {
        const char* home = std::getenv("HOME");
        configHome = std::string(home != nullptr ? home : "") + "/.config";
    }
    return configHome + "/Quendal/Korvo.json";
}

int32_t OpenSettingsGroup(const char16_t* /*groupName*/, int32_t /*flag*/) {
    return 1;
}

std::string SettingKey(const char16_t* name) {
    std::u16string key = name != nullptr ? std::u16string(name) : std::u16string();
    if (key.size() > static_cast<size_t>(kSettingKeyLimit - 1)) {
        key.resize(kSettingKeyLimit - 1);
    }
    key += u'.';
    return WideToUtf8(key.c_str(), key.size());
}

const char16_t* ReadSettingString(const char16_t* /*group*/, const char16_t* name, const char16_t* defaultValue,
                                  int32_t /*userFlag*/) {
    const Json* value = FindValue(SettingKey(name));
    if (value != nullptr && value->is_string()) {
        const std::u16string text = Utf8ToWide(value->get_ref<const std::string&>());
        return SetStringResult(text.c_str(), text.size());
    }
    if (defaultValue == nullptr) {
        return SetStringResult(u"", 0);
    }
    return SetStringResult(defaultValue, std::char_traits<char16_t>::length(defaultValue));
}

int32_t WriteSettingString(const char16_t* /*group*/, const char16_t* name, const char16_t* value,
                           int32_t /*userFlag*/) {
    return StoreValue(SettingKey(name), Json(WideToUtf8(value)));
}

int32_t ReadSettingInt(const char16_t* /*group*/, const char16_t* name, int32_t defaultValue, int32_t /*userFlag*/) {
    const Json* value = FindValue(SettingKey(name));
    if (value == nullptr) {
        return defaultValue;
    }
    if (value->is_number_unsigned()) {
        const uint64_t number = value->get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(number)
                                                                                   : defaultValue;
    }
    if (value->is_number_integer()) {
        const int64_t number = value->get<int64_t>();
        const bool fits = number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
        return fits ? static_cast<int32_t>(number) : defaultValue;
    }
    return defaultValue;
}

int32_t WriteSettingInt(const char16_t* /*group*/, const char16_t* name, int32_t value, int32_t /*userFlag*/) {
    return StoreValue(SettingKey(name), Json(value));
}

bool ReadSettingBool(const char16_t* group, const char16_t* name, bool defaultValue, int32_t userFlag) {
    const char16_t* text = ReadSettingString(group, name, defaultValue ? u"True" : u"False", userFlag);
    return _wcsicoll(text, u"True") == 0;
}

int32_t WriteSettingBool(const char16_t* group, const char16_t* name, bool value, int32_t userFlag) {
    return WriteSettingString(group, name, value ? u"True" : u"False", userFlag);
}

int32_t ReadSettingBytes(const char16_t* group, const char16_t* name, uint8_t* destination, int32_t* size,
                         const uint8_t* defaultBytes, int32_t defaultSize, int32_t userFlag) {
    if (*size < defaultSize) {
        return 1;
    }
    const Json* value = FindValue(SettingKey(name));
    const std::string text = (value != nullptr && value->is_string()) ? value->get<std::string>()
                                                                      : std::string(kBadSettingBytesMarker);
    if (text != kBadSettingBytesMarker) {
        // The reader's work buffer holds 511 characters; a longer text cannot be read whole.
        const size_t length = text.size();
        const int32_t needed = static_cast<int32_t>(length / 2);
        const int32_t room = *size;
        *size = needed;
        if (needed > room || length > static_cast<size_t>(2 * kSettingBytesLimit + 1)) {
            return 2;
        }
        for (int32_t i = 0; i < needed; ++i) {
            const int high = HexDigitValue(text[2 * i]);
            const int low = HexDigitValue(text[2 * i + 1]);
            if (high < 0 || low < 0) {
                break;
            }
            destination[i] = static_cast<uint8_t>(high * 16 + low);
        }
        return 0;
    }
    if (defaultSize != 0) {
        *size = defaultSize;
        std::memcpy(destination, defaultBytes, static_cast<size_t>(defaultSize));
        WriteSettingBytes(group, name, defaultBytes, defaultSize, userFlag);
    }
    return 0;
}

int32_t WriteSettingBytes(const char16_t* /*group*/, const char16_t* name, const uint8_t* bytes, int32_t count,
                          int32_t /*userFlag*/) {
    if (count < 0 || count > kSettingBytesLimit) {
        return 0;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    return StoreValue(SettingKey(name), Json(text));
}
