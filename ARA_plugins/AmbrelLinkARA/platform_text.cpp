// FepLink's text conversions between UTF-32 wide text and UTF-8 system text, with per-thread result slots,
// and the script and shell path escapes. Relies on nothing but the C++ library; no locks (the slots are
// thread-local, so one thread's conversion never frees another thread's result).
#include "platform_text.h"

#include <cstring>

namespace {

// A returned pointer stays valid until the same thread converts into the same slot again, or ends.
thread_local std::string narrowSlots[2];
thread_local std::wstring wideSlots[2];

// Every slot number other than 0 selects the second slot, so no index can leave the arrays.
int SlotIndex(int slot) { return slot == 0 ? 0 : 1; }

// Appends one code point as one to four bytes, the lead byte carrying the top bits and each
// following byte six more: 0x20AC becomes E2 82 AC. Surrogates and values above 0x10FFFF have no
// UTF-8 form and become '?', tested first so that they never reach the branches below.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out.push_back('?');
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsShellSpecial(char c) {
    // strchr also finds the terminating 0, so c must not be 0; both callers end their loops before
    // it.
    return std::strchr(" \t\n!\"#$&'()*,;<=>?[\\]^`{|}~", c) != nullptr;
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& text) {
    std::wstring out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            // A continuation byte with no lead, or a byte from F8 up, cannot start a character; it
            // is replaced alone.
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        bool good = true;
        for (int k = 1; good && k <= extra; ++k) {
            // The bounds test comes first so that a character cut off at the end of the text is
            // never read past.
            if (i + k >= n || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                good = false;
            } else {
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
        }
        // Smallest value allowed for each count of extra bytes; it rejects overlong forms such as
        // C0 80, which would otherwise decode to 0.
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!good || c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // Only the lead byte is skipped, so decoding resumes at the very next byte and valid
            // text after a broken character survives: E2 82 41 gives two replacement characters
            // and then 'A'.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

const char* WideToSystemText(const wchar_t* text, int slot) {
    std::string& result = narrowSlots[SlotIndex(slot)];
    // Ends the life of this slot's previous result; a null text then yields an empty string, not a
    // null pointer.
    result.clear();
    if (text == nullptr) {
        return result.c_str();
    }
    for (const wchar_t* p = text; *p != 0; ++p) {
        AppendUtf8(result, static_cast<char32_t>(*p));
    }
    return result.c_str();
}

const wchar_t* SystemTextToWide(const char* text, int slot) {
    std::wstring& result = wideSlots[SlotIndex(slot)];
    result = text == nullptr ? std::wstring() : Utf8ToWide(text);
    return result.c_str();
}

bool WideToSystemTextCopy(const wchar_t* text, char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    const std::string narrow = WideToUtf8(text == nullptr ? std::wstring() : std::wstring(text));
    // Keeps one byte for the terminator: "abcd" with capacity 4 is stored as "abc", and the result
    // is false because the text was cut.
    const size_t n = narrow.size() < capacity ? narrow.size() : capacity - 1;
    std::memcpy(buffer, narrow.data(), n);
    buffer[n] = 0;
    return n == narrow.size();
}

bool EscapePathForScript(const char* path, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) {
        return false;
    }
    // Emptied up front so that every later failure leaves an empty string in out, never a partial
    // path.
    out[0] = 0;
    if (path == nullptr) {
        return false;
    }
    // A path without a leading slash is placed under the prefix: "Drums" becomes "/volumes/Drums".
    std::string escaped = path[0] == '/' ? "" : "/volumes/";
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '"' || *p == '\\') {
            escaped += "\\\\\\";
        } else if (IsShellSpecial(*p)) {
            escaped += "\\\\";
        }
        escaped.push_back(*p);
    }
    // The size is checked after escaping, since escapes lengthen the text, and includes the
    // terminator.
    if (escaped.size() + 1 > capacity) {
        return false;
    }
    std::memcpy(out, escaped.c_str(), escaped.size() + 1);
    return true;
}

bool EscapePathForShell(const char* path, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) {
        return false;
    }
    out[0] = 0;
    if (path == nullptr || path[0] != '/') {
        return false;
    }
    std::string escaped;
    for (const char* p = path; *p != 0; ++p) {
        if (IsShellSpecial(*p)) {
            escaped.push_back('\\');
        }
        escaped.push_back(*p);
    }
    if (escaped.size() + 1 > capacity) {
        return false;
    }
    std::memcpy(out, escaped.c_str(), escaped.size() + 1);
    return true;
}
