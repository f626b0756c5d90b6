// Shortcut texts and the whole-word search (see shortcut_text.h). Any thread.
#include "platform/shortcut_text.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/character_classes.h"
#include "platform/collation.h"

namespace {

// Converts between shortcut text and a packed modifier mask and key code. Parsing works by
// elimination: ParseShortcutText takes the modifier words and then the named keys out of the
// caller's buffer through RemoveEvery and RemoveWholeWord, and only then looks for a single letter
// or digit in what is left. That order matters, since the letters of a word still in the text
// would be taken for the key. Nothing is kept between calls.
size_t WideLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

struct KeyWord {
    const char16_t* word;
    uint32_t key;
};

// Key words in the order they are searched; the last one found wins.
constexpr KeyWord kKeyWords[] = {
    {u"tab", 5029}, {u"f12", 111}, {u"f11", 103}, {u"f10", 109}, {u"f9", 101}, {u"f8", 100}, {u"f7", 98},
    {u"f6", 117},   {u"f5", 116},  {u"f4", 115},  {u"f3", 114},  {u"f2", 113}, {u"f1", 112},
};

constexpr const char16_t* kCommandWords[] = {u"control", u"command", u"cntrl", u"ctrl", u"ctl", u"cmd"};
constexpr const char16_t* kShiftWords[] = {u"shift", u"shft"};

// Removes every whole-word occurrence; true when there was one.
bool RemoveEvery(char16_t* text, const char16_t* word) {
    // Each hit shortens the text, so the loop ends; an empty word could match without shortening
    // it and never finish.
    bool found = false;
    while (RemoveWholeWord(text, word, false)) found = true;
    return found;
}

}  // namespace

bool RemoveWholeWord(char16_t* text, const char16_t* word, bool exact) {
    const size_t n = WideLength(word);
    const size_t length = WideLength(text);
    if (n > length) return false;
    for (size_t i = 0; i + n <= length; ++i) {
        if (i > 0 && IsAlnumChar(text[i - 1])) continue;
        if (IsAlnumChar(text[i + n])) continue;
        const int order = exact ? _wcsncoll(text + i, word, n) : _wcsnicoll(text + i, word, n);
        if (order != 0) continue;
        // The count includes the terminator: removing "ctrl" from "Ctrl+A" moves three units, "+A"
        // and the 0, to the front. The ranges can overlap, hence memmove.
        std::memmove(text + i, text + i + n, (length - i - n + 1) * sizeof(char16_t));
        return true;
    }
    return false;
}

bool RemoveWholeWordA(char* text, const char* word, bool exact) {
    const size_t n = std::strlen(word);
    const size_t length = std::strlen(text);
    if (n > length) return false;
    // isalnum is undefined for most negative values, which a byte above 127 can give as a plain
    // char, hence the cast.
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i + n <= length; ++i) {
        if (i > 0 && alnum(text[i - 1])) continue;
        if (alnum(text[i + n])) continue;
        const int order = exact ? std::strncmp(text + i, word, n) : _strnicoll(text + i, word, n);
        if (order != 0) continue;
        std::memmove(text + i, text + i + n, length - i - n + 1);
        return true;
    }
    return false;
}

// "Ctrl+Shift+F5" loses ctrl (mask 2), shift (mask 6) and f5 (key 116), so the result is 6 | 116
// << 32.
uint64_t ParseShortcutText(char16_t* text) {
    uint64_t mask = 0;
    for (const char16_t* word : kCommandWords) {
        if (RemoveEvery(text, word)) mask |= 2;
    }
    for (const char16_t* word : kShiftWords) {
        if (RemoveEvery(text, word)) mask |= 4;
    }
    uint64_t key = 0;
    for (const KeyWord& entry : kKeyWords) {
        if (RemoveEvery(text, entry.word)) key = entry.key;
    }
    if (key == 0) {
        for (char16_t* unit = text; *unit != 0; ++unit) {
            const bool lower = *unit >= u'a' && *unit <= u'z';
            const bool upper = *unit >= u'A' && *unit <= u'Z';
            const bool digit = *unit >= u'0' && *unit <= u'9';
            if (!lower && !upper && !digit) continue;
            // Lower-case codes overlap the function keys: "p" is 112, the code of F1. Upper-casing
            // makes it 80 and keeps the two apart.
            if (lower) *unit = static_cast<char16_t>(*unit - u'a' + u'A');
            key = *unit;
            break;
        }
    }
    if (key == 0) return 0;
    return mask | key << 32;
}

// The longest named result, "Shift-Option-Command-TAB", takes 24 units and a terminator, within
// the 32 the caller provides.
void FormatShortcutText(char16_t* out, uint64_t shortcut, bool words) {
    out[0] = 0;
    const uint32_t mask = static_cast<uint32_t>(shortcut);
    const uint32_t key = static_cast<uint32_t>(shortcut >> 32);
    if (key == 0) return;
    std::u16string text;
    if ((mask & 4) != 0) text += words ? u"Shift-" : u"\u21E7";
    if ((mask & 1) != 0) text += words ? u"Option-" : u"\u2325";
    if ((mask & 2) != 0) text += words ? u"Command-" : u"\u2318";
    switch (key) {
        case 98: text += u"F7"; break;
        case 100: text += u"F8"; break;
        case 101: text += u"F9"; break;
        case 103: text += u"F11"; break;
        case 109: text += u"F10"; break;
        case 111: text += u"F12"; break;
        case 5029: text += u"TAB"; break;
        default:
            // F1 to F6 have consecutive codes, so 116 gives '1' + 4, "F5"; F7 to F12 do not, hence
            // their own cases.
            if (key >= 112 && key <= 117) {
                text += u"F";
                text += static_cast<char16_t>(u'1' + (key - 112));
            } else {
                text += static_cast<char16_t>(key);
            }
    }
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}
