// The settings store: one value per key in one flat namespace, kept in the JSON file
// $XDG_CONFIG_HOME/Quendal/Korvo.json (default ~/.config), which is rewritten whole and atomically
// (temporary file, flush, rename) on every write that changes it; a write of the value the file holds
// leaves it as it is. A key is the setting's name followed by "."; the group names only open and close
// a sequence. Values are strings, 32-bit integers, booleans stored as
// "True"/"False" and byte blocks stored as "%02X" text. A value of another kind than the one read, or a
// file that does not parse, reads as the default. The file is read again when another writer replaced
// it. Main thread only (start-up, shut-down and dialogs): the result buffer and the cache are shared.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Units of the string result buffer, terminator included.
constexpr int32_t kSettingStringUnits = 512;
// Longest key, in characters.
constexpr int32_t kSettingKeyLimit = 255;
// Largest byte block, so that its text fits the 512-byte work buffer of the reader.
constexpr int32_t kSettingBytesLimit = 255;
// The text a byte-block read takes as the default, meaning that no block is stored.
constexpr const char* kBadSettingBytesMarker = "0_Bad_Registry_Bytes_0";

// The settings file's path: $XDG_CONFIG_HOME (when absolute, else $HOME/.config) + "/Quendal/Korvo.json".
std::string SettingsFilePath();

// Opens (or, with a null name, closes) a group of settings. Keys do not depend on the group, so this
// only marks the start or end of a sequence. Returns 1; never fails.
int32_t OpenSettingsGroup(const char16_t* groupName, int32_t flag);

// The key of a setting: its name followed by ".", at most 255 characters.
std::string SettingKey(const char16_t* name);

// The string stored under the name, or a copy of the default when none is stored (or another kind
// is), at most 511 units, in a process-wide buffer valid until the next string read. A null default
// counts as empty. group and userFlag are not used (one user, one host).
const char16_t* ReadSettingString(const char16_t* group, const char16_t* name, const char16_t* defaultValue,
                                  int32_t userFlag);
// Stores the string (null stores an empty string) and rewrites the file. Returns 1 when the file holds
// the value (written, or holding it already), 0 when it could not be written (the value then lasts
// only for this run).
int32_t WriteSettingString(const char16_t* group, const char16_t* name, const char16_t* value, int32_t userFlag);

// The integer stored under the name, or the default when none is stored, or the value is not an
// integer in the signed 32-bit range.
int32_t ReadSettingInt(const char16_t* group, const char16_t* name, int32_t defaultValue, int32_t userFlag);
// Stores the integer and rewrites the file; 1 when written, else 0.
int32_t WriteSettingInt(const char16_t* group, const char16_t* name, int32_t value, int32_t userFlag);

// The boolean convention: the string read with the default "True" or "False" counts as true exactly
// when it equals "True" ignoring case (_wcsicoll); so "true" is true and "yes" false.
bool ReadSettingBool(const char16_t* group, const char16_t* name, bool defaultValue, int32_t userFlag);
// Stores "True" or "False"; 1 when written, else 0.
int32_t WriteSettingBool(const char16_t* group, const char16_t* name, bool value, int32_t userFlag);

// Reads a byte block into destination, which holds *size bytes.
//   1: *size is below defaultSize; nothing changes.
//   2: the stored block needs more than *size bytes (or its text is longer than the 511 characters the
//      reader takes); *size becomes the bytes needed, destination is unchanged.
//   0: the stored block was read: *size becomes its length and its bytes are parsed into destination,
//      two hexadecimal digits each, stopping at the first pair that is not hexadecimal; or no block was
//      stored: with defaultSize above 0, *size becomes defaultSize, the default bytes are copied to
//      destination and stored under the name; with defaultSize 0 nothing changes.
int32_t ReadSettingBytes(const char16_t* group, const char16_t* name, uint8_t* destination, int32_t* size,
                         const uint8_t* defaultBytes, int32_t defaultSize, int32_t userFlag);
// Stores count bytes as "%02X" text (upper case) and rewrites the file; 1 when written. Returns 0 and
// stores nothing when count is negative or above kSettingBytesLimit.
int32_t WriteSettingBytes(const char16_t* group, const char16_t* name, const uint8_t* bytes, int32_t count,
                          int32_t userFlag);

// The user flag the setting tables pass: the current user (the store keeps one user and one host).
constexpr int32_t kSettingCurrentUser = 1;

// A group name bound to the read and write calls above, for the tables that load and save many keys
// of one group. Same contracts as the calls it forwards to.
struct SettingsGroup {
    const char16_t* name;

    int32_t Int(const char16_t* key, int32_t defaultValue) const {
        return ReadSettingInt(name, key, defaultValue, kSettingCurrentUser);
    }
    bool Bool(const char16_t* key, bool defaultValue) const {
        return ReadSettingBool(name, key, defaultValue, kSettingCurrentUser);
    }
    // Copies the stored text (or the default) into destination of `units` units, keeping at most
    // units - 1 of them and a terminator.
    void Text(const char16_t* key, const char16_t* defaultValue, char16_t* destination, size_t units) const {
        const char16_t* text = ReadSettingString(name, key, defaultValue, kSettingCurrentUser);
        size_t length = std::char_traits<char16_t>::length(text);
        if (length > units - 1) length = units - 1;
        std::memcpy(destination, text, length * sizeof(char16_t));
        destination[length] = 0;
    }
    void PutInt(const char16_t* key, int32_t value) const {
        WriteSettingInt(name, key, value, kSettingCurrentUser);
    }
    void PutBool(const char16_t* key, bool value) const {
        WriteSettingBool(name, key, value, kSettingCurrentUser);
    }
    void PutText(const char16_t* key, const char16_t* value) const {
        WriteSettingString(name, key, value, kSettingCurrentUser);
    }
};
