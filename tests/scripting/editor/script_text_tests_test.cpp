// The string test and the code test the editor's text aids use: positions inside quotes, after a
// closing quote, after a "#" outside quotes, and inside the braces of a formatted string. The code
// test runs on the editor's text view without a window.
#include <gtest/gtest.h>

#include <string>

#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_reference.h"

namespace {

TEST(ScriptTextTests, TellStringsCommentsAndCodeApart) {
    ASSERT_TRUE(CreateFepScriptEditorController());
    struct Row {
        const char* name;
        std::string text;
        int32_t position;
        bool inString;
        bool inCode;
    };
    const Row rows[] = {
        {"inside single quotes", "x = 'a # b'", 6, true, false},
        {"after the closing quote", "x = 'a # b' ", 11, false, true},
        {"after a # outside quotes", "x = 1 # b", 8, false, false},
        {"a # inside quotes is no comment", "x = 'a # b' + y", 14, false, true},
        {"inside double quotes", "s = \"it's\"", 8, true, false},
        {"inside the braces of a formatted string", "f'{value}'", 4, false, true},
        {"after the braces of a formatted string", "f'{value} x'", 10, true, false},
        {"a comment ends at the line's end", "# 'a\nb = 1", 6, false, true},
        {"a string opened on an earlier line", "x = '''a\nb", 9, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InStringLiteral(row.text, row.position), row.inString) << "the string test is wrong";
        SendScintilla(SCI_SETREADONLY, 0, 0);
        SendScintilla(SCI_CLEARALL, 0, 0);
        SendScintilla(SCI_ADDTEXT, row.text.size(), reinterpret_cast<intptr_t>(row.text.data()));
        EXPECT_EQ(IsInCode(row.position), row.inCode) << "the code test is wrong";
    }
}

}  // namespace
