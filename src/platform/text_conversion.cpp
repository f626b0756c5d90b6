// Conversion between 16-bit and 8-bit text. The per-thread result slots are thread_local: each thread
// that converts owns two slots per direction for as long as it runs, so no table, lock or shared entry
// is needed, and a thread's results are never freed by another thread. Windows Latin-1 goes through an
// ICU converter made and closed on each call; UTF-8 through platform/system_string.h. The single-buffer
// results are process-wide and belong to the main thread.
#include "platform/text_conversion.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/system_string.h"

namespace {

// The calling thread's results: slot 0 and slot 1 of each direction.
struct ConversionSlots {
    std::u16string wide[2];
    std::string narrow[2];
};

thread_local ConversionSlots threadSlots;

// The single results of the main-thread variants; null when freed.
std::unique_ptr<char16_t[]> staticWideResult;
std::unique_ptr<char[]> staticNarrowResult;
std::unique_ptr<char[]> staticNarrowResult2;

constexpr size_t kUtf8StaticCapacity = 512;
char utf8StaticResult[kUtf8StaticCapacity];

int SlotIndex(int32_t slot) { return slot == 0 ? 0 : 1; }

// Windows Latin-1 to UTF-16 through ICU. Bytes the code page leaves undefined come out as the
// converter's substitute. An empty string when the converter cannot be made.
std::u16string WindowsLatin1ToWide(const char* text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open("windows-1252", &status),
                                                                   &ucnv_close);
    if (!converter || U_FAILURE(status)) {
        return std::u16string();
    }
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // One unit per byte: windows-1252 maps every byte to a single BMP character.
    std::u16string result(static_cast<size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    const int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(result.data()),
                                          static_cast<int32_t>(result.size()), text, length, &status);
    if (U_FAILURE(status) || written < 0) {
        return std::u16string();
    }
    result.resize(static_cast<size_t>(written));
    return result;
}

std::u16string ToWide(const char* text, int32_t windowsLatin1) {
    if (text == nullptr) {
        return std::u16string();
    }
    return windowsLatin1 != 0 ? WindowsLatin1ToWide(text) : Utf8ToWide(text);
}

template <typename Unit>
std::unique_ptr<Unit[]> CopyToNewBuffer(const std::basic_string<Unit>& text) {
    std::unique_ptr<Unit[]> buffer(new Unit[text.size() + 1]);
    std::memcpy(buffer.get(), text.data(), text.size() * sizeof(Unit));
    buffer[text.size()] = Unit(0);
    return buffer;
}

char* StoreNarrowStatic(std::unique_ptr<char[]>* result, const char16_t* text) {
    result->reset();
    if (text == nullptr) {
        return nullptr;
    }
    *result = CopyToNewBuffer(WideToUtf8(text));
    return result->get();
}

// Byte length of the UTF-8 sequence a lead byte starts (1 for anything that cannot lead).
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

}  // namespace

char16_t* TextToUnicode(const char* text, int32_t windowsLatin1, int32_t slot) {
    std::u16string& result = threadSlots.wide[SlotIndex(slot)];
    result = ToWide(text, windowsLatin1);
    return result.data();
}

char* UnicodeToText(const char16_t* text, int32_t slot) {
    std::string& result = threadSlots.narrow[SlotIndex(slot)];
    result = text == nullptr ? std::string() : WideToUtf8(text);
    return result.data();
}

char16_t* TextToUnicodeStatic(const char* text) {
    staticWideResult.reset();
    if (text == nullptr) {
        return nullptr;
    }
    staticWideResult = CopyToNewBuffer(ToWide(text, 0));
    return staticWideResult.get();
}

char* UnicodeToTextStatic(const char16_t* text) { return StoreNarrowStatic(&staticNarrowResult, text); }

char* UnicodeToTextStatic2(const char16_t* text) { return StoreNarrowStatic(&staticNarrowResult2, text); }

TextEncoding GetSystemTextEncoding() { return kTextEncodingUTF8; }

const char* WideToUTF8Static(const char16_t* text) {
    const std::string utf8 = text == nullptr ? std::string() : WideToUtf8(text);
    size_t kept = 0;
    while (kept < utf8.size()) {
        const size_t next = kept + Utf8SequenceLength(static_cast<unsigned char>(utf8[kept]));
        if (next > kUtf8StaticCapacity - 1) {
            break;
        }
        kept = next;
    }
    std::memcpy(utf8StaticResult, utf8.data(), kept);
    utf8StaticResult[kept] = '\0';
    return utf8StaticResult;
}

void LatinToMacRoman(uint8_t* bytes, size_t count) {
    // Mac OS Roman codes of Latin-1 192..255; the letters Mac OS Roman lacks get ASCII look-alikes.
    static constexpr uint8_t kMacRomanFrom192[64] = {
        0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82,  // 192-199
        0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,  // 200-207
        'D',  0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 'x',   // 208-215
        0xAF, 0xF4, 0xF2, 0xF3, 0x86, 'Y',  'P',  0xA7,  // 216-223
        0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D,  // 224-231
        0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,  // 232-239
        '8',  0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, '/',   // 240-247
        0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 'y',  'p',  0xD8,  // 248-255
    };
    if (bytes == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == 145) {
            bytes[i] = '\'';
        } else if (bytes[i] >= 192) {
            bytes[i] = kMacRomanFrom192[bytes[i] - 192];
        }
    }
}
