// FepLink's text conversions: wide text (UTF-32 wchar_t) to and from the system's narrow text (UTF-8 on
// Linux), and the path escapes kept for scripts and shells (nothing in the plug-in hands them to a shell).
// Each thread owns its two conversion result slots (thread-local), so a result stays valid until the same
// thread converts again into the same slot. No locks; callable on any thread.
#pragma once

#include <cstddef>
#include <string>

// Converts wide text to the system's narrow text (UTF-8; a code point that UTF-8 cannot carry becomes '?').
// text: zero-terminated, or nullptr (gives ""). slot: 0 or 1 (other values use slot 1). Returns the result,
// owned by the calling thread's slot and valid until that thread converts again into the same slot.
const char* WideToSystemText(const wchar_t* text, int slot);

// The reverse of WideToSystemText, with per-thread slots of its own; malformed UTF-8 bytes become U+FFFD.
const wchar_t* SystemTextToWide(const char* text, int slot);

// WideToSystemText copied into buffer (capacity bytes, always terminated when capacity > 0); returns false
// when the text was cut.
bool WideToSystemTextCopy(const wchar_t* text, char* buffer, size_t capacity);

// UTF-8 and UTF-32 conversions without slots, for code that keeps its own strings.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// Copies path into out (capacity bytes), prefixed with "/volumes/" when it does not start with '/',
// escaping '"' and '\' with three backslashes and other shell-special characters with two. Returns false
// when out is too small (out then holds an empty text).
bool EscapePathForScript(const char* path, char* out, size_t capacity);

// Copies a path that starts with '/' into out, a backslash before each shell-special character. Returns
// false (out empty) for a path not starting with '/' or when out is too small.
bool EscapePathForShell(const char* path, char* out, size_t capacity);
