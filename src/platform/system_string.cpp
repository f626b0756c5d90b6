// UTF-16 <-> UTF-8 conversion and the two one-slot bridges between wide strings and system strings.
// The slots are file-scope storage that each call replaces; they are used on the main task only, so
// they take no lock. The conversions themselves keep no state.
#include "platform/system_string.h"

#include <algorithm>
#include <cstdint>

#include "platform/wide_string.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// The wide result of CFStringToWide: 511 units and a terminator.
constexpr size_t kWideResultCapacity = 512;

SystemString latestSystemString;
char16_t latestWideResult[kWideResultCapacity];

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    const char32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The shape of a UTF-8 sequence from its lead byte: how many continuation bytes follow, the bits the
// lead contributes, and the range the first continuation byte must fall in (which rules out overlong
// forms, surrogates and values above U+10FFFF). continuationCount 0 means the byte cannot lead.
struct Utf8Lead {
    int continuationCount;
    uint8_t payloadMask;
    uint8_t secondLow;
    uint8_t secondHigh;
};

Utf8Lead ClassifyLead(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x1F, 0x80, 0xBF};
    if (lead == 0xE0) return {2, 0x0F, 0xA0, 0xBF};
    if (lead == 0xED) return {2, 0x0F, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x0F, 0x80, 0xBF};
    if (lead == 0xF0) return {3, 0x07, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x07, 0x80, 0xBF};
    if (lead == 0xF4) return {3, 0x07, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

}  // namespace

std::string WideToUtf8(const char16_t* text, size_t length) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    out.reserve(length);
    for (size_t index = 0; index < length; ++index) {
        const char16_t unit = text[index];
        if (IsHighSurrogate(unit) && index + 1 < length && IsLowSurrogate(text[index + 1])) {
            const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                       (static_cast<char32_t>(text[index + 1]) - 0xDC00);
            AppendUtf8(out, codePoint);
            ++index;
            continue;
        }
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacementCharacter);
            continue;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

std::string WideToUtf8(const char16_t* text) {
    if (text == nullptr) {
        return std::string();
    }
    return WideToUtf8(text, WideLength(text));
}

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t index = 0;
    while (index < utf8.size()) {
        const uint8_t lead = static_cast<uint8_t>(utf8[index]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++index;
            continue;
        }
        const Utf8Lead shape = ClassifyLead(lead);
        if (shape.continuationCount == 0) {
            AppendUtf16(out, kReplacementCharacter);
            ++index;
            continue;
        }
        char32_t codePoint = lead & shape.payloadMask;
        size_t next = index + 1;
        bool isWellFormed = true;
        for (int count = 0; count < shape.continuationCount; ++count, ++next) {
            const uint8_t low = count == 0 ? shape.secondLow : 0x80;
            const uint8_t high = count == 0 ? shape.secondHigh : 0xBF;
            if (next >= utf8.size() || static_cast<uint8_t>(utf8[next]) < low ||
                static_cast<uint8_t>(utf8[next]) > high) {
                isWellFormed = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<uint8_t>(utf8[next]) & 0x3F);
        }
        // A broken sequence is replaced as one unit up to the first byte that does not fit it; that
        // byte is read again as the start of what follows.
        AppendUtf16(out, isWellFormed ? codePoint : kReplacementCharacter);
        index = next;
    }
    return out;
}

const SystemString* WideToCFString(const char16_t* text) {
    latestSystemString.utf8 = WideToUtf8(text);
    return &latestSystemString;
}

const char16_t* CFStringToWide(const SystemString* string) {
    latestWideResult[0] = 0;
    if (string == nullptr) {
        return latestWideResult;
    }
    const std::u16string wide = Utf8ToWide(string->utf8);
    const size_t count = std::min(wide.size(), kWideResultCapacity - 1);
    wide.copy(latestWideResult, count);
    latestWideResult[count] = 0;
    return latestWideResult;
}
