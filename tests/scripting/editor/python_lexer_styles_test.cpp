// The script editor's "python" lexer, through the text-editing layer: a table of snippets and the
// style runs they get (keywords, class and function names, decorators, f-strings, triple quotes, "##"
// comment blocks, a string left open at a line's end or at the end of the text, and indentation the
// tokenizer rejects). Runs are written "style:text" and joined by "|"; whitespace runs of style 0 are
// left out. The embedded interpreter is started when no test started it: the program's way under a
// display, plainly without one (no test that needs the program's start runs then).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scripting/editor/text_edit_layer.h"
#include "scripting/host/python_host.h"

namespace {

constexpr const char* kKeywords =
    "and as assert break class continue def del elif else except exec False finally for from global if import in "
    "is lambda None not or pass print raise return True try while with yield async await";

// The style runs of text as "style:text|..." without the whitespace of style 0.
std::string StyleRuns(const std::string& text) {
    TextEditView* view = CreateTextEditView();
    TextEditMessage(view, SCI_SETILEXER, 0, reinterpret_cast<intptr_t>(CreateTextEditLexer("python")));
    TextEditMessage(view, SCI_SETKEYWORDS, 0, reinterpret_cast<intptr_t>(kKeywords));
    TextEditMessage(view, SCI_ADDTEXT, text.size(), reinterpret_cast<intptr_t>(text.data()));
    std::string runs;
    for (size_t at = 0; at < text.size();) {
        const intptr_t style = TextEditMessage(view, SCI_GETSTYLEAT, at);
        size_t end = at;
        while (end < text.size() && TextEditMessage(view, SCI_GETSTYLEAT, end) == style) ++end;
        const std::string piece = text.substr(at, end - at);
        if (!(style == 0 && piece.find_first_not_of(" \t\n") == std::string::npos)) {
            runs += (runs.empty() ? "" : "|") + std::to_string(style) + ":" + piece;
        }
        at = end;
    }
    DestroyTextEditView(view);
    return runs;
}

TEST(PythonLexerStyles, StylesEachKindOfToken) {
    // Under a display the interpreter starts the program's way: it starts once per process, and the
    // tests of the script windows after this one need the program's module and Tk root in it.
    if (!Py_IsInitialized() && std::getenv("DISPLAY") != nullptr) {
        ASSERT_TRUE(PythonStart()) << "the interpreter did not start";
    }
    if (!Py_IsInitialized()) Py_InitializeEx(0);
    struct Row {
        const char* name;
        const char* text;
        const char* runs;
    };
    const Row rows[] = {
        {"keywords, def name, operators, number", "def f(x):\n    return x + 1\n",
         "5:def|9:f|10:(|11:x|10:):|5:return|11:x|10:+|2:1"},
        {"class name", "class Foo(Bar): pass", "5:class|8:Foo|10:(|11:Bar|10:):|5:pass"},
        {"decorator", "@tools.cached\ndef g(): pass", "15:@tools.cached|5:def|9:g|10:():|5:pass"},
        {"matrix product is no decorator", "c = a @ b", "11:c|10:=|11:a|10:@|11:b"},
        {"strings", "s = 'a' + \"b\"", "11:s|10:=|4:'a'|10:+|3:\"b\""},
        {"f-strings", "f'{x}' + f\"{y}\" + f'''z''' + f\"\"\"w\"\"\"",
         "17:f'{x}'|10:+|16:f\"{y}\"|10:+|18:f'''z'''|10:+|19:f\"\"\"w\"\"\""},
        {"triple quotes over lines", "x = '''a\nb''' + \"\"\"c\"\"\"", "11:x|10:=|6:'''a\nb'''|10:+|7:\"\"\"c\"\"\""},
        {"comment and comment block", "## block\nx = 1  # note", "12:## block|11:x|10:=|2:1|1:# note"},
        {"unclosed string runs to the line's end", "x = 'abc\ny = 2", "11:x|10:=|13:'abc|11:y|10:=|2:2"},
        {"unclosed triple quote runs to the end", "x = \"\"\"abc\ny", "11:x|10:=|7:\"\"\"abc\ny"},
        {"print and exec are keywords", "print(exec)", "5:print|10:(|5:exec|10:)"},
        {"rejected indentation", "if x:\n        a\n    b = 'é'", "5:if|11:x|10::|11:a|11:b|10:=|4:'é'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StyleRuns(row.text), row.runs) << "the snippet is coloured wrongly";
    }
}

TEST(PythonLexerStyles, LeavesTextUnstyledWithoutALexer) {
    TextEditView* view = CreateTextEditView();
    const std::string text = "def f(): pass";
    TextEditMessage(view, SCI_ADDTEXT, text.size(), reinterpret_cast<intptr_t>(text.data()));
    for (size_t at = 0; at < text.size(); ++at) {
        EXPECT_EQ(TextEditMessage(view, SCI_GETSTYLEAT, at), 0) << "text got a colour although no lexer is attached";
    }
    DestroyTextEditView(view);
}

}  // namespace
