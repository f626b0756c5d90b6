// Message texts and the interface language. Every text the application shows is addressed by an 8-bit
// message key ("MGS_QDerror", "ER_noopen_") and looked up in two localised string tables,
// "QuendalCommon" and then "Common", read from <Resources>/<language>.lproj/<table>.strings
// (platform/strings_file.h parses them; platform/resources_folder.h finds Resources). The tables of
// the process are read once, on first use, and only read afterwards: LoadString may run on any
// thread. The interface language is classified once from the user's first preferred language.
#pragma once

#include <cstdint>
#include <string>

#include "platform/strings_file.h"

// The user interface language classes of GetUILanguage.
enum UILanguageClass : int32_t {
    kUILanguageOther = 1,
    kUILanguageJapanese = 2,
    kUILanguageKorean = 3,
    kUILanguageChinese = 4,
};

// Copies the localised text of key into destination and terminates it: the text of "QuendalCommon",
// or, when that table lacks the key, of "Common", or else the key itself; at most capacity - 1 units
// are kept (capacity 1 gives an empty string; capacity 0 writes nothing). instance is ignored.
// A null key counts as an empty key; a null destination writes nothing. Reads the tables on the first
// call of the process. Any thread.
void LoadString(int32_t instance, const char* key, char16_t* destination, uint32_t capacity);

// LoadString with the application's instance value; returns 1. Any thread.
int32_t LoadAppString(const char* key, char16_t* destination, uint32_t capacity);

// The class of the user's first preferred language (PreferredLanguageCode), worked out on the first
// call and kept for the life of the process: 2 Japanese, 3 Korean, 4 Chinese, 1 anything else.
// Any thread (the first call normally comes from the main thread while fonts are loaded).
int32_t GetUILanguage();

// Classifies one language code as GetUILanguage does: a code beginning with "ja-", "jpn_", "ja_" or
// "jpn-" gives 2; "ko-", "kor_", "ko_" or "kor-" 3; "zh-", "zho_", "zh_", "zho-", "chi-" or "chi_" 4;
// anything else, a bare "ja" included, 1. A null code gives 1.
int32_t ClassifyUILanguage(const char* languageCode);

// The user's first preferred language, from the environment: the first non-empty entry of LANGUAGE
// (a colon-separated list), else the first non-empty of LC_ALL, LC_MESSAGES and LANG, as written
// ("ja_JP.UTF-8", "en-GB", "C.UTF-8"). Empty when none is set. Reads the environment on every call.
std::string PreferredLanguageCode();

// The two localised tables of one language.
struct MessageTables {
    StringsTable quendalCommon;  // looked up first
    StringsTable common;         // looked up when quendalCommon lacks a key
};

// The language folder to read in resourcesFolder for the preferred languageCode: the code as written
// less any ".codeset" and "@modifier" ("ja_JP.UTF-8" tries "ja_JP"), then its language part before
// the first "_" or "-" ("ja"); the first with a "<name>.lproj" folder wins, else "en".
std::string ChooseTableLanguage(const std::string& resourcesFolder, const std::string& languageCode);

// Reads "QuendalCommon.strings" and "Common.strings" of <resourcesFolder>/<language>.lproj. A missing
// or unreadable table is an empty table. Any thread.
MessageTables ReadMessageTables(const std::string& resourcesFolder, const std::string& language);

// LoadString's lookup in the given tables (see LoadString). Any thread; changes nothing.
void LookupMessage(const MessageTables& tables, const char* key, char16_t* destination, uint32_t capacity);
