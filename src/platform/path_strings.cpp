// Path strings on 16-bit text. MakeSafeFileName's result buffer is the one piece of shared state and
// belongs to the main thread. Relies on platform/character_classes.h and platform/wide_string.h.
#include "platform/path_strings.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/character_classes.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"

namespace {

// Splits, trims, cleans and formats 16-bit path text, and turns a file's modification time into a
// sortable number. The splitting routines measure the text once, find the separator with
// LastIndexOf and hand ranges to CopyUnits, which does the cutting and terminating.
// PointAfterLastChar gives a pointer into the caller's text instead of a copy, and the title and
// file-type routines build on it. This buffer is overwritten by each MakeSafeFileName call, so a
// caller that needs two results must copy the first.
char16_t safeFileName[kPathStringCapacity];

// Copies count units of source into dest (capacity units), cut to fit and terminated.
void CopyUnits(char16_t* dest, size_t capacity, const char16_t* source, size_t count) {
    // Lets callers pass null for a part they don't want, and keeps capacity - 1 below from
    // wrapping around at zero.
    if (dest == nullptr || capacity == 0) {
        return;
    }
    // One unit is held back for the terminator: with capacity 256, a count of 300 keeps 255 units.
    const size_t kept = count < capacity - 1 ? count : capacity - 1;
    // memcpy requires that dest and source don't overlap, so an output buffer must not be the path
    // being split.
    std::memcpy(dest, source, kept * sizeof(char16_t));
    dest[kept] = u'\0';
}

// Index of the last occurrence of character in text[0..length), or length when there is none.
size_t LastIndexOf(const char16_t* text, size_t length, char16_t character) {
    // i stays one above the index it tests, so the unsigned counter can stop at 0 without
    // wrapping. Empty text skips the loop and returns 0, which equals length and so still means
    // "not found".
    for (size_t i = length; i > 0; --i) {
        if (text[i - 1] == character) {
            return i - 1;
        }
    }
    return length;
}

}  // namespace

void _wsplitpath(const char16_t* path, char16_t* drive, char16_t* folder, char16_t* name, char16_t* extension) {
    if (path == nullptr) {
        path = u"";
    }
    const size_t length = WideLength(path);
    const size_t slash = LastIndexOf(path, length, u'/');
    const size_t nameStart = slash == length ? 0 : slash + 1;
    size_t dot = LastIndexOf(path, length, u'.');
    // A "." before nameStart belongs to a folder: in "/a.b/song" the dot is at 2 and the name
    // starts at 5, so there is no extension and the name runs to the end.
    if (dot == length || dot < nameStart) {
        dot = length;
    }
    // A count of 0 writes just the terminator, which is how the drive comes out empty.
    CopyUnits(drive, kSplitPathPartCapacity, path, 0);
    // The three ranges meet without gaps: "/a/b.txt" has nameStart 3, dot 4 and length 8, giving
    // "/a/", "b" and ".txt".
    CopyUnits(folder, kSplitPathPartCapacity, path, nameStart);
    CopyUnits(name, kSplitPathPartCapacity, path + nameStart, dot - nameStart);
    CopyUnits(extension, kSplitPathPartCapacity, path + dot, length - dot);
}

const char16_t* PointAfterLastChar(const char16_t* text, char16_t character) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t length = WideLength(text);
    const size_t last = LastIndexOf(text, length, character);
    // When the character is the last unit, the result points at the terminator, an empty string
    // and not null.
    return last == length ? text : text + last + 1;
}

char16_t* PointAfterLastChar(char16_t* text, char16_t character) {
    // The cast to const picks the other overload; without it this function would call itself
    // without end. Removing const afterwards is valid because the result points into the caller's
    // own writable text.
    return const_cast<char16_t*>(PointAfterLastChar(static_cast<const char16_t*>(text), character));
}

const char16_t* PointAfterLastSlash(const char16_t* text) { return PointAfterLastChar(text, u'/'); }

char16_t* PointAfterLastSlash(char16_t* text) { return PointAfterLastChar(text, u'/'); }

void GetFileTitleNoExt(char16_t* dest, const char16_t* path) {
    if (dest == nullptr) {
        return;
    }
    const char16_t* title = path == nullptr ? u"" : PointAfterLastSlash(path);
    size_t length = WideLength(title);
    // Only an extension of up to four characters is cut: the "." must stand in the last five units.
    for (size_t back = 1; back <= 5 && back <= length; ++back) {
        // Searching from the end cuts just the last extension: "a.b.c" becomes "a.b". A title such
        // as ".abc" is cut to nothing.
        if (title[length - back] == u'.') {
            length -= back;
            break;
        }
    }
    CopyUnits(dest, kPathStringCapacity, title, length);
}

char16_t* MakeSafeFileName(const char16_t* text) {
    size_t length = 0;
    if (text != nullptr) {
        for (; text[length] != u'\0' && length < kPathStringCapacity - 1; ++length) {
            const char16_t unit = text[length];
            // Replacement is unit for unit, so positions and length are preserved: "a/b.txt"
            // becomes "a_b_txt".
            const bool kept = IsAlphaChar(unit) || CharHasClass(unit, kCharClassDigit) || unit == u' ' ||
                              unit == u'(' || unit == u')' || unit == u'-' || unit == u'_';
            safeFileName[length] = kept ? unit : u'_';
        }
    }
    safeFileName[length] = u'\0';
    return safeFileName;
}

void FormatHex4(char16_t* dest, uint32_t value) {
    if (dest == nullptr) {
        return;
    }
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    // Without this limit the higher digits would be silently dropped, and 0x12345 would read as
    // "2345".
    const uint32_t shown = value > 0xFFFF ? 0xFFFF : value;
    for (int i = 0; i < 4; ++i) {
        // The shifts run 12, 8, 4, 0, so the highest digit comes first and small values keep their
        // leading zeros: 0x2B gives "002b".
        dest[i] = kDigits[(shown >> (12 - 4 * i)) & 0xF];
    }
    dest[4] = u'\0';
}

int64_t GetFileModificationStamp(const char16_t* path) {
    if (path == nullptr) {
        return 0;
    }
    struct stat info;
    if (stat(WideToUtf8(path).c_str(), &info) != 0) {
        return 0;
    }
    // localtime_r fills this local struct instead of the C library's shared one, so concurrent
    // calls don't overwrite each other's result.
    struct tm local;
    if (localtime_r(&info.st_mtime, &local) == nullptr) {
        return 0;
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. 5 March 2024,
    // 07:08:09 gives date 20240305 and time 70809, joined as 20240305070809; later local times
    // therefore compare greater.
    const int64_t date = (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100LL + local.tm_mday;
    const int64_t time = local.tm_hour * 10000LL + local.tm_min * 100LL + local.tm_sec;
    return date * 1000000LL + time;
}

void SplitPathAtLastSlash(const char16_t* path, char16_t* folder, char16_t* name) {
    if (path == nullptr) {
        path = u"";
    }
    const size_t length = WideLength(path);
    const size_t slash = LastIndexOf(path, length, u'/');
    if (slash == length) {
        CopyUnits(folder, kPathStringCapacity, path, 0);
        CopyUnits(name, kPathStringCapacity, path, length);
        return;
    }
    CopyUnits(folder, kPathStringCapacity, path, slash);
    // The "/" goes into neither part, so "/song" and "song" both give an empty folder and the name
    // "song".
    CopyUnits(name, kPathStringCapacity, path + slash + 1, length - slash - 1);
}

void ShortenPath(char16_t* path, size_t length, size_t maximum) {
    constexpr size_t kEllipsis = 3;
    if (path == nullptr || length <= maximum || maximum <= kEllipsis) {
        return;
    }
    const size_t slash = LastIndexOf(path, length, u'/');
    const size_t componentStart = slash == length ? 0 : slash;
    // The component is copied out, and the result built separately, because the final copy
    // overwrites the same buffer.
    const std::u16string component(path + componentStart, length - componentStart);
    std::u16string shortened;
    // One kEllipsis is for the dots, the other for at least three units of the beginning.
    // "/music/albums/song" with maximum 12 has the 5-unit component "/song"; 5 + 6 fits, so 4
    // units of the beginning remain: "/mus.../song".
    if (component.size() + kEllipsis + kEllipsis <= maximum) {
        shortened.assign(path, maximum - kEllipsis - component.size());
        shortened += u"...";
        shortened += component;
    } else {
        shortened = u"...";
        // The component loses its end, not its start: with maximum 7 the same path becomes
        // ".../son".
        shortened += component.substr(0, maximum - kEllipsis);
    }
    std::memcpy(path, shortened.data(), shortened.size() * sizeof(char16_t));
    path[shortened.size()] = u'\0';
}

int32_t FileTypeFromExtension(const char16_t* path) {
    if (path == nullptr) {
        return 0;
    }
    const char16_t* extension = PointAfterLastChar(path, u'.');
    // A found "." yields at least path + 1, so equality can only mean there was none. A "." in a
    // folder name is found too, but the text after it then contains "/" and matches none of the
    // types below.
    if (extension == path) {
        return 0;  // no "."
    }
    if (WideCompare(extension, u"BMP") == 0) {
        return 1692;
    }
    if (WideCompare(extension, u"OPM") == 0) {
        return 315;
    }
    if (WideCompare(extension, u"DAT") == 0) {
        return 4093;
    }
    return 0;
}
