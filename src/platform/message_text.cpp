// Message texts and the interface language. The process's two string tables are read on the first
// LoadString call, from the first preferred language that has a folder in Resources (else "en"), and
// are only read afterwards; C++ runs that one initialisation once even when several threads ask at the
// same time, so LoadString needs no lock of its own. The interface language class is kept in an atomic
// so a first call racing another is harmless (both work out the same value).
#include "platform/message_text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/app_location.h"
#include "platform/system_string.h"

namespace {

// The tables of this process, read on first use and never changed afterwards.
const MessageTables& ProcessMessageTables() {
    static const MessageTables tables = [] {
        const std::string resources = ResourcesFolderUtf8();
        return ReadMessageTables(resources, ChooseTableLanguage(resources, PreferredLanguageCode()));
    }();
    return tables;
}

// 0 until GetUILanguage has classified the preferred language.
std::atomic<int32_t> cachedUILanguage{0};

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool HasLanguageFolder(const std::string& resourcesFolder, const std::string& name) {
    if (name.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(resourcesFolder + "/" + name + ".lproj", error);
}

}  // namespace

void LoadString(int32_t instance, const char* key, char16_t* destination, uint32_t capacity) {
    (void)instance;
    LookupMessage(ProcessMessageTables(), key, destination, capacity);
}

int32_t LoadAppString(const char* key, char16_t* destination, uint32_t capacity) {
    LoadString(0, key, destination, capacity);
    return 1;
}

int32_t GetUILanguage() {
    const int32_t known = cachedUILanguage.load(std::memory_order_relaxed);
    if (known != 0) {
        return known;
    }
    const int32_t found = ClassifyUILanguage(PreferredLanguageCode().c_str());
    cachedUILanguage.store(found, std::memory_order_relaxed);
    return found;
}

int32_t ClassifyUILanguage(const char* languageCode) {
    if (languageCode == nullptr) {
        return kUILanguageOther;
    }
    // Each prefix includes its separator, so a bare "ja" stays in the other class.
    struct PrefixClass {
        const char* prefix;
        int32_t languageClass;
    };
    static constexpr PrefixClass kPrefixes[] = {
        {"ja-", kUILanguageJapanese},  {"jpn_", kUILanguageJapanese}, {"ja_", kUILanguageJapanese},
        {"jpn-", kUILanguageJapanese}, {"ko-", kUILanguageKorean},    {"kor_", kUILanguageKorean},
        {"ko_", kUILanguageKorean},    {"kor-", kUILanguageKorean},   {"zh-", kUILanguageChinese},
        {"zho_", kUILanguageChinese},  {"zh_", kUILanguageChinese},   {"zho-", kUILanguageChinese},
        {"chi-", kUILanguageChinese},  {"chi_", kUILanguageChinese},
    };
    for (const PrefixClass& entry : kPrefixes) {
        if (StartsWith(languageCode, entry.prefix)) {
            return entry.languageClass;
        }
    }
    return kUILanguageOther;
}

std::string PreferredLanguageCode() {
    const char* list = std::getenv("LANGUAGE");
    if (list != nullptr) {
        const std::string languages(list);
        size_t start = 0;
        while (start <= languages.size()) {
            size_t colon = languages.find(':', start);
            if (colon == std::string::npos) {
                colon = languages.size();
            }
            if (colon > start) {
                return languages.substr(start, colon - start);
            }
            start = colon + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return std::string();
}

std::string ChooseTableLanguage(const std::string& resourcesFolder, const std::string& languageCode) {
    std::string name = languageCode.substr(0, languageCode.find_first_of(".@"));
    if (HasLanguageFolder(resourcesFolder, name)) {
        return name;
    }
    name = name.substr(0, name.find_first_of("_-"));
    if (HasLanguageFolder(resourcesFolder, name)) {
        return name;
    }
    return "en";
}

MessageTables ReadMessageTables(const std::string& resourcesFolder, const std::string& language) {
    MessageTables tables;
    const std::string folder = resourcesFolder + "/" + language + ".lproj/";
    ReadStringsFile(folder + "QuendalCommon.strings", &tables.quendalCommon);
    ReadStringsFile(folder + "Common.strings", &tables.common);
    return tables;
}

void LookupMessage(const MessageTables& tables, const char* key, char16_t* destination, uint32_t capacity) {
    if (destination == nullptr || capacity == 0) {
        return;
    }
    const std::string keyText = key == nullptr ? std::string() : std::string(key);
    const std::u16string keyWide = Utf8ToWide(keyText);
    // A table that lacks the key answers the key itself; an answer equal to the key sends the lookup
    // on to the next table.
    const std::u16string* text = &keyWide;
    const auto first = tables.quendalCommon.entries.find(keyText);
    if (first != tables.quendalCommon.entries.end()) {
        text = &first->second;
    }
    if (*text == keyWide) {
        const auto second = tables.common.entries.find(keyText);
        if (second != tables.common.entries.end()) {
            text = &second->second;
        }
    }
    const size_t kept = std::min<size_t>(capacity - 1, text->size());
    std::memcpy(destination, text->data(), kept * sizeof(char16_t));
    destination[kept] = u'\0';
}
