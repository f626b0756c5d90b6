// Chord-symbol names (see chord_symbol_names.h). Relies on platform/collation.h for comparisons that
// ignore case and width, platform/character_classes.h for white space and ICU for lowering.
#include "notation/chords/chord_symbol_names.h"

#include <unicode/uchar.h>

#include <cstring>
#include <iterator>

#include "platform/character_classes.h"
#include "platform/collation.h"

namespace {

const char16_t* const kRootNames[kChordRootNameCount] = {u"C",  u"C#", u"Db", u"D",  u"D#", u"Eb",
                                                         u"E",  u"F",  u"F#", u"Gb", u"G",  u"G#",
                                                         u"Ab", u"A",  u"A#", u"Bb", u"B"};

const char16_t* const kSuffixNames[kChordSuffixNameCount] = {
    u"",       u"m",       u"m(maj7)", u"m(add9)", u"5",      u"sus2",   u"sus4",    u"6",     u"6/9",
    u"mb6",    u"m6",      u"m6/9",    u"7",       u"7b5",    u"7b9",    u"7#9",     u"7b5#9", u"7#11",
    u"m7",     u"m7b5",    u"maj7",    u"maj7#11", u"7sus4",  u"9",      u"9b5",     u"maj9",  u"m9",
    u"m9b5",   u"m9(maj7)", u"9sus4",  u"add9",    u"11",     u"m11",    u"13",      u"m13",   u"maj13",
    u"13sus4", u"aug",     u"aug7",    u"aug7b9",  u"aug7#9", u"aug9",   u"+",       u"+7",    u"+7b9",
    u"+7#9",   u"+9",      u"dim",     u"dim7",    u"13b9"};

// Two-character names first, then the letters; C#, F#, C and F ignore case.
struct RootPattern {
    int32_t index;
    bool ignoreCase;
};
const RootPattern kRootOrder[] = {{1, true},  {2, false}, {4, false},  {5, false}, {8, true},  {9, false},
                                  {11, false}, {12, false}, {14, false}, {15, false}, {0, true}, {3, false},
                                  {6, false},  {7, true},  {10, false}, {13, false}, {16, false}};

struct SuffixPattern {
    const char16_t* text;
    int32_t code;
};
// Longest first; "5(no3rd)" and "5(omit3)" read as "5", "sus" as "sus4".
const SuffixPattern kSuffixOrder[] = {
    {u"5(no3rd)", 4}, {u"5(omit3)", 4}, {u"m9(maj7)", 28}, {u"m(maj7)", 2}, {u"m(add9)", 3}, {u"maj7#11", 21},
    {u"13sus4", 36},  {u"aug7b9", 39},  {u"aug7#9", 40},   {u"7b5#9", 16},  {u"7sus4", 22},  {u"9sus4", 29},
    {u"maj13", 35},   {u"sus2", 5},     {u"sus4", 6},      {u"m6/9", 11},   {u"7#11", 17},   {u"m7b5", 19},
    {u"maj7", 20},    {u"maj9", 25},    {u"m9b5", 27},     {u"add9", 30},   {u"aug7", 38},   {u"aug9", 41},
    {u"+7b9", 44},    {u"+7#9", 45},    {u"dim7", 48},     {u"13b9", 49},   {u"sus", 6},     {u"6/9", 8},
    {u"mb6", 9},      {u"7b5", 13},     {u"7b9", 14},      {u"7#9", 15},    {u"9b5", 24},    {u"m11", 32},
    {u"m13", 34},     {u"aug", 37},     {u"dim", 47},      {u"m6", 10},     {u"m7", 18},     {u"m9", 26},
    {u"11", 31},      {u"13", 33},      {u"+7", 43},       {u"+9", 46},     {u"5", 4},       {u"m", 1},
    {u"6", 7},        {u"7", 12},       {u"9", 23},        {u"+", 42}};

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool StartsWith(const char16_t* text, const char16_t* prefix, bool ignoreCase) {
    const size_t n = Length(prefix);
    if (Length(text) < n) return false;
    if (ignoreCase) return _wcsnicoll(text, prefix, n) == 0;
    return std::memcmp(text, prefix, n * sizeof(char16_t)) == 0;
}

bool IsNoiseChar(char16_t c) {
    switch (c) {
        case u'"': case u'\'': case u'(': case u')': case u'[': case u']': case u',': case u'-':
        case u'.': case u':': case u';': case u'<': case u'>':
            return true;
        default:
            return false;
    }
}

bool IsDroppedChar(char16_t c) { return IsNoiseChar(c) || IsSpaceChar(c) || IsControlChar(c); }

bool IsThorn(char16_t c) { return c == u'\u00FE' || c == u'\u00DE'; }

// The replacement of a misread pair at text[0], text[1], or 0 when the pair is none.
char16_t PairReplacement(char16_t a, char16_t b) {
    if (a == u'I' && b == u'.') return u'b';
    if (a == u'\\' && (b == u',' || b == u'\'')) return u'b';
    if (a == u'j' && b == u',') return u'b';
    if (a == u'l' && b == u'>') return u'b';
    if (a == u't' && b == u'n') return u'm';
    return 0;
}

}  // namespace

const char16_t* ChordRootName(int32_t index) {
    return index >= 0 && index < kChordRootNameCount ? kRootNames[index] : u"";
}

const char16_t* ChordSuffixName(int32_t code) {
    return code >= 0 && code < kChordSuffixNameCount ? kSuffixNames[code] : u"";
}

const char16_t* BuildChordName(int32_t root, int32_t suffix, int32_t bass) {
    static char16_t name[32];
    size_t n = 0;
    auto append = [&n](const char16_t* text) {
        for (; *text != 0 && n + 1 < std::size(name); ++text) name[n++] = *text;
    };
    append(ChordRootName(root));
    append(ChordSuffixName(suffix));
    if (bass != root) {
        append(u"/");
        append(ChordRootName(bass));
    }
    name[n] = 0;
    return name;
}

int32_t ParseChordRoot(const char16_t* text, int32_t* used) {
    for (const RootPattern& pattern : kRootOrder) {
        const char16_t* name = kRootNames[pattern.index];
        if (StartsWith(text, name, pattern.ignoreCase)) {
            *used = static_cast<int32_t>(Length(name));
            return pattern.index;
        }
    }
    return -1;
}

int32_t ParseChordSuffix(const char16_t* text, int32_t* used) {
    for (const SuffixPattern& pattern : kSuffixOrder) {
        if (StartsWith(text, pattern.text, true)) {
            *used = static_cast<int32_t>(Length(pattern.text));
            return pattern.code;
        }
    }
    return -1;
}

int32_t ParseChordBass(const char16_t* text, int32_t* used) {
    switch (text[0]) {
        case u'/': case u'1': case u'I': case u'l': case u'|': case u't':
            break;
        default:
            return -1;
    }
    int32_t rootUsed = 0;
    const int32_t root = ParseChordRoot(text + 1, &rootUsed);
    if (root < 0) return -1;
    *used = rootUsed + 1;
    return root;
}

int32_t CleanChordSymbol(const char16_t* input, char16_t* output) {
    output[0] = 0;
    const size_t length = Length(input);
    if (length > 15) return -1;
    int32_t corrections = 0;
    size_t m = 0;
    if (length == 1) {
        const char16_t c = input[0];
        if (!IsDroppedChar(c)) {
            char16_t replaced = c;
            switch (c) {
                case u'8': replaced = u'B'; break;
                case u'?': replaced = u'7'; break;
                case u'P': replaced = u'F'; break;
                case u'S': replaced = u'5'; break;
                default: if (IsThorn(c)) replaced = u'b'; break;
            }
            if (replaced != c) ++corrections;
            output[m++] = replaced;
        }
    } else {
        for (size_t i = 0; i < length; ++i) {
            const char16_t c = input[i];
            if (i + 1 < length) {
                const char16_t pair = PairReplacement(c, input[i + 1]);
                if (pair != 0) {
                    output[m++] = pair;
                    ++corrections;
                    ++i;
                    continue;
                }
            }
            if (IsDroppedChar(c)) continue;
            char16_t replaced = c;
            if (IsThorn(c)) replaced = u'b';
            else if (c == u'P') replaced = m == 0 ? u'F' : u'b';
            else if (c == u'8') replaced = u'B';
            else if (c == u'?') replaced = u'7';
            else if (c == u'O') replaced = u'D';
            else if (c == u'S') replaced = u'5';
            if (replaced != c) ++corrections;
            output[m++] = replaced;
        }
    }
    output[m] = 0;
    if (m == 0) return -1;
    if (m == 1 && length > 1 && IsLowerChar(output[0])) return -1;

    int32_t rootUsed = 0;
    if (ParseChordRoot(output, &rootUsed) < 0) return -1;
    int32_t rest = 0;
    if (output[rootUsed] != 0 && ParseChordSuffix(output + rootUsed, &rest) < 0 &&
        ParseChordBass(output + rootUsed, &rest) < 0) {
        return -1;
    }
    const int32_t taken = rootUsed + rest;
    const int32_t cleaned = static_cast<int32_t>(m);
    if ((taken <= 4 && cleaned < 10) || (taken > 4 && taken >= cleaned / 2)) return corrections;
    return -1;
}

void ToLowerInPlace(char16_t* text) {
    for (; *text != 0; ++text) {
        if (IsUpperChar(*text)) *text = static_cast<char16_t>(u_tolower(*text));
    }
}

void StripControlChars(const char16_t* input, char16_t* output) {
    size_t n = 0;
    for (; *input != 0; ++input) {
        if (!IsControlChar(*input)) output[n++] = *input;
    }
    output[n] = 0;
}

bool IsSpaceChar(char16_t c) { return CharHasClass(c, kCharClassSpace); }

bool IsControlChar(char16_t c) { return c < 32 || (c >= 127 && c <= 159); }
