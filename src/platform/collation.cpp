// Name comparison by ICU collation. Ignoring case: secondary strength (case and width are tertiary
// differences in the Unicode collation tables) with normalisation on, so composition is ignored too.
// Case-sensitive: the width of both texts is folded first (full-width and half-width forms to their
// plain characters), then compared at tertiary strength with normalisation on. Punctuation is never
// ignorable. The collator follows the default locale, except that the POSIX locale ("C"), whose
// tailoring orders capitals before every small letter, uses the root collation instead.
// Collators are made per call and closed before returning; no shared state; any thread.
#include "platform/collation.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/character_classes.h"
#include "platform/system_string.h"

namespace {

using CollatorPointer = std::unique_ptr<UCollator, void (*)(UCollator*)>;

// A collator for names; null when ICU cannot make one.
CollatorPointer OpenNameCollator(bool caseSensitive) {
    const char* locale = uloc_getDefault();
    if (locale == nullptr || std::strcmp(locale, "en_US_POSIX") == 0) {
        locale = "";
    }
    UErrorCode status = U_ZERO_ERROR;
    CollatorPointer collator(ucol_open(locale, &status), &ucol_close);
    if (U_FAILURE(status) || !collator) {
        return CollatorPointer(nullptr, &ucol_close);
    }
    ucol_setStrength(collator.get(), caseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        return CollatorPointer(nullptr, &ucol_close);
    }
    return collator;
}

// Replaces every character whose compatibility decomposition is a width variant (<wide> or <narrow>)
// by that decomposition: full-width Latin, the ideographic space, half-width katakana and the like.
std::u16string FoldWidth(const char16_t* text, size_t length) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    std::u16string folded;
    folded.reserve(length);
    size_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        const size_t begin = at;
        U16_NEXT(text, at, length, c);
        const int32_t decompositionType = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString plain;
        if (U_SUCCESS(status) && (decompositionType == U_DT_WIDE || decompositionType == U_DT_NARROW) &&
            compatibility->getRawDecomposition(c, plain)) {
            folded.append(reinterpret_cast<const char16_t*>(plain.getBuffer()),
                          static_cast<size_t>(plain.length()));
            continue;
        }
        folded.append(text + begin, at - begin);
    }
    return folded;
}

size_t LengthOf(const char16_t* text) {
    size_t length = 0;
    while (text[length] != u'\0') {
        ++length;
    }
    return length;
}

// Compares a[0..aLength) with b[0..bLength) with a collator from OpenNameCollator. Without a collator
// the texts are compared unit by unit, so callers still get a consistent order.
int CompareWithCollator(UCollator* collator, bool caseSensitive, const char16_t* a, size_t aLength,
                        const char16_t* b, size_t bLength) {
    if (collator == nullptr) {
        const std::u16string left(a, aLength);
        const std::u16string right(b, bLength);
        return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
    }
    if (caseSensitive) {
        const std::u16string left = FoldWidth(a, aLength);
        const std::u16string right = FoldWidth(b, bLength);
        return ucol_strcoll(collator, reinterpret_cast<const UChar*>(left.data()),
                            static_cast<int32_t>(left.size()), reinterpret_cast<const UChar*>(right.data()),
                            static_cast<int32_t>(right.size()));
    }
    return ucol_strcoll(collator, reinterpret_cast<const UChar*>(a), static_cast<int32_t>(aLength),
                        reinterpret_cast<const UChar*>(b), static_cast<int32_t>(bLength));
}

int CompareNames(bool caseSensitive, const char16_t* a, size_t aLength, const char16_t* b, size_t bLength) {
    const CollatorPointer collator = OpenNameCollator(caseSensitive);
    return CompareWithCollator(collator.get(), caseSensitive, a, aLength, b, bLength);
}

int CompareWhole(bool caseSensitive, const char16_t* a, const char16_t* b) {
    a = a == nullptr ? u"" : a;
    b = b == nullptr ? u"" : b;
    return CompareNames(caseSensitive, a, LengthOf(a), b, LengthOf(b));
}

int CompareFirstUnits(bool caseSensitive, const char16_t* a, const char16_t* b, size_t n) {
    a = a == nullptr ? u"" : a;
    b = b == nullptr ? u"" : b;
    return CompareNames(caseSensitive, a, std::min(n, LengthOf(a)), b, std::min(n, LengthOf(b)));
}

// An 8-bit string cut to min(n, its length) bytes, as 16-bit text.
std::u16string NarrowPrefixToWide(const char* text, size_t n) {
    if (text == nullptr) {
        return std::u16string();
    }
    return Utf8ToWide(std::string_view(text, strnlen(text, n)));
}

}  // namespace

int _wcsicoll(const char16_t* a, const char16_t* b) { return CompareWhole(false, a, b); }

int _wcsnicoll(const char16_t* a, const char16_t* b, size_t n) { return CompareFirstUnits(false, a, b, n); }

int _wcsncoll(const char16_t* a, const char16_t* b, size_t n) { return CompareFirstUnits(true, a, b, n); }

int _wcscoll(const char16_t* a, const char16_t* b) { return CompareWhole(true, a, b); }

int _strnicoll(const char* a, const char* b, size_t n) {
    const std::u16string left = NarrowPrefixToWide(a, n);
    const std::u16string right = NarrowPrefixToWide(b, n);
    return CompareNames(false, left.data(), left.size(), right.data(), right.size());
}

int _stricoll(const char* a, const char* b) { return _strnicoll(a, b, SIZE_MAX); }

int32_t FindWideSubstring(const char16_t* text, const char16_t* pattern, int32_t flags, int32_t wholeWord,
                          uint32_t* start) {
    if (text == nullptr || pattern == nullptr) {
        return 0;
    }
    const size_t textLength = LengthOf(text);
    const size_t patternLength = LengthOf(pattern);
    if (patternLength > textLength) {
        return 0;
    }
    const size_t lastPosition = textLength - patternLength;
    const size_t first = start == nullptr ? 0 : *start;
    if (first > lastPosition) {
        return 0;
    }
    const bool caseSensitive = (flags & kFindCaseSensitive) != 0;
    // One collator serves every position of this search.
    const CollatorPointer collator = OpenNameCollator(caseSensitive);
    for (size_t position = first; position <= lastPosition; ++position) {
        if (wholeWord != 0) {
            const size_t after = position + patternLength;
            if (position > 0 && IsAlphaChar(text[position - 1])) {
                continue;
            }
            if (after < textLength && IsAlphaChar(text[after])) {
                continue;
            }
        }
        if (CompareWithCollator(collator.get(), caseSensitive, text + position, patternLength, pattern,
                                patternLength) == 0) {
            if (start != nullptr) {
                *start = static_cast<uint32_t>(position);
            }
            return 1;
        }
    }
    return 0;
}
