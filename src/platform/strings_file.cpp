// Our reader of localised string tables ("KEY" = "text"; entries in UTF-8). An entry stands on one
// line (a text holds "\n" for a line break); an entry that cannot be read is skipped to the
// end of the line it starts on, so one broken line never hides the lines after it.
// Relies on platform/system_string.h for UTF-8 to UTF-16. No shared state; any thread.
#include "platform/strings_file.h"

#include <cstdio>
#include <memory>

#include "platform/system_string.h"

namespace {

// A cursor over the table's bytes.
struct Cursor {
    std::string_view text;
    size_t at = 0;

    bool AtEnd() const { return at >= text.size(); }
    char Peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
};

bool IsBareTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// Skips a comment at the cursor, if there is one. Returns false when there was none.
bool SkipComment(Cursor* cursor) {
    if (cursor->Peek() != '/') {
        return false;
    }
    if (cursor->Peek(1) == '/') {
        while (!cursor->AtEnd() && cursor->Peek() != '\n') {
            ++cursor->at;
        }
        return true;
    }
    if (cursor->Peek(1) == '*') {
        const size_t close = cursor->text.find("*/", cursor->at + 2);
        cursor->at = close == std::string_view::npos ? cursor->text.size() : close + 2;
        return true;
    }
    return false;
}

// Skips white space (line ends too when acrossLines) and comments.
void SkipBlank(Cursor* cursor, bool acrossLines) {
    while (!cursor->AtEnd()) {
        const char c = cursor->Peek();
        if (c == ' ' || c == '\t' || c == '\r' || (acrossLines && c == '\n')) {
            ++cursor->at;
            continue;
        }
        if (!SkipComment(cursor)) {
            return;
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted string at the cursor (which stands on the opening quote) into result, handling the
// escapes. Returns false when the closing quote is missing from the line.
bool ReadQuoted(Cursor* cursor, std::u16string* result) {
    ++cursor->at;
    std::string pending;  // UTF-8 bytes not yet converted
    auto flush = [&]() {
        *result += Utf8ToWide(pending);
        pending.clear();
    };
    while (!cursor->AtEnd()) {
        const char c = cursor->Peek();
        ++cursor->at;
        if (c == '"') {
            flush();
            return true;
        }
        if (c == '\n') {
            return false;  // texts stand on one line, so an unclosed quote spoils one line only
        }
        if (c != '\\') {
            pending += c;
            continue;
        }
        if (cursor->AtEnd()) {
            return false;
        }
        const char escaped = cursor->Peek();
        ++cursor->at;
        switch (escaped) {
            case 'n': pending += '\n'; break;
            case 't': pending += '\t'; break;
            case 'r': pending += '\r'; break;
            case 'U':
            case 'u': {
                int unit = 0;
                int digits = 0;
                while (digits < 4 && HexValue(cursor->Peek()) >= 0) {
                    unit = unit * 16 + HexValue(cursor->Peek());
                    ++cursor->at;
                    ++digits;
                }
                if (digits == 0) {
                    pending += escaped;
                    break;
                }
                flush();
                *result += static_cast<char16_t>(unit);
                break;
            }
            default: pending += escaped; break;  // \" \\ \' and anything unknown stand for themselves
        }
    }
    return false;
}

// Reads a key or text token: quoted, or bare. Returns false when neither stands at the cursor.
bool ReadToken(Cursor* cursor, std::u16string* result) {
    if (cursor->Peek() == '"') {
        return ReadQuoted(cursor, result);
    }
    const size_t start = cursor->at;
    while (!cursor->AtEnd() && IsBareTokenChar(cursor->Peek())) {
        ++cursor->at;
    }
    if (cursor->at == start) {
        return false;
    }
    *result = Utf8ToWide(cursor->text.substr(start, cursor->at - start));
    return true;
}

// Reads one entry at the cursor. Returns false when it is malformed.
bool ReadEntry(Cursor* cursor, std::u16string* key, std::u16string* value) {
    if (!ReadToken(cursor, key)) {
        return false;
    }
    SkipBlank(cursor, false);
    if (cursor->Peek() != '=') {
        return false;
    }
    ++cursor->at;
    SkipBlank(cursor, false);
    if (!ReadToken(cursor, value)) {
        return false;
    }
    SkipBlank(cursor, false);
    if (cursor->Peek() == ';') {
        ++cursor->at;
    }
    return true;
}

}  // namespace

size_t ParseStringsText(std::string_view text, StringsTable* table) {
    if (table == nullptr) {
        return 0;
    }
    Cursor cursor{text, 0};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        cursor.at = 3;
    }
    size_t count = 0;
    while (true) {
        SkipBlank(&cursor, true);
        if (cursor.AtEnd()) {
            break;
        }
        const size_t entryStart = cursor.at;
        std::u16string key;
        std::u16string value;
        if (ReadEntry(&cursor, &key, &value)) {
            table->entries[WideToUtf8(key.c_str(), key.size())] = std::move(value);
            ++count;
            continue;
        }
        // Resume after the line the broken entry starts on.
        const size_t lineEnd = text.find('\n', entryStart);
        cursor.at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    return count;
}

bool ReadStringsFile(const std::string& path, StringsTable* table) {
    if (table == nullptr) {
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return false;
    }
    std::string contents;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        contents.append(chunk, got);
    }
    if (std::ferror(file.get())) {
        return false;
    }
    ParseStringsText(contents, table);
    return true;
}
