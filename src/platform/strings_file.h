// Our reader of localised string tables: text files of entries "KEY" = "text"; in UTF-8, one entry a
// line, with /* block */ and // line comments. Keys may also be written without quotes when they hold
// only letters, digits, "_", "." and "-". Inside quotes, \" \\ \n \t \r and \Uxxxx (four hex digits,
// one UTF-16 unit) are escapes. The reader is tolerant: an entry it cannot read is skipped up to the
// end of its line, a missing ";" at the end of a line is accepted, and a key given twice keeps its
// last text, so lines appended to a table take effect. No shared state; any thread.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// One table: message key -> text.
struct StringsTable {
    std::unordered_map<std::string, std::u16string> entries;
};

// Adds the entries of a table's text to table (a later entry replaces an earlier one with the same
// key). A leading UTF-8 byte-order mark is skipped. Returns the number of entries read.
size_t ParseStringsText(std::string_view text, StringsTable* table);

// Reads the table file at path (UTF-8 file-system path) into table. Returns false, leaving table as
// it was, when the file cannot be read.
bool ReadStringsFile(const std::string& path, StringsTable* table);
