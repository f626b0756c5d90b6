// The "python" lexer of the script editor's text-editing layer: styles a document's UTF-8 bytes with
// the style numbers of the editor's Python colours (0 default, 1 comment, 2 number, 3 and 4 strings,
// 5 keyword, 6 and 7 triple-quoted strings, 8 class name, 9 function name, 10 operator, 11 identifier,
// 12 "##" comment block, 13 unclosed string, 14 second keyword set, 15 decorator, 16 to 19 f-strings).
// The tokens come from Python's own tokenize module in the embedded interpreter. Main thread; takes
// the interpreter lock for the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fills styles (resized to bytes.size()) with one style per byte. keywordSets: the lexer's keyword
// sets, words separated by spaces (set 0 styles 5, set 1 styles 14). Returns false, leaving styles
// as they were, when no interpreter runs or Python failed.
bool LexPythonText(const std::string& bytes, const std::string keywordSets[9], std::vector<uint8_t>* styles);
