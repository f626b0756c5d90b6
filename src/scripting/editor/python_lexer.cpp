// The "python" lexer (see python_lexer.h). The Python side lives in a private module of the running
// interpreter, "_korvo_python_lexer", made on first use from the source below; a restarted interpreter
// makes it again. Lines are tokenized with tokenize.generate_tokens; an indentation error starts the
// tokenizer again at the failing line, and a string left open at the end styles the rest of the text.
// Relies on the Python C API. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/editor/python_lexer.h"

#include <cstring>

namespace {

// Turns a buffer of UTF-8 bytes into an equally long run of style numbers. LexPythonText takes the
// interpreter lock, gets the Python function from LexerFunction, hands it the text and keyword
// sets as Python objects, and copies the bytes it returns into the caller's vector. The function
// stays in its module's dictionary, the only state kept between calls, so the source is run again
// only when that entry is missing. LexerFunction touches Python objects and so must be called with
// the lock held.
constexpr const char* kLexerModuleName = "_korvo_python_lexer";

constexpr const char* kLexerSource = R"python(
import re, tokenize

_STRING_START = re.compile(r"([A-Za-z]*)('''|\"\"\"|'|\")")
_STRING_STYLES = {"'": 4, '"': 3, "'''": 6, '"""': 7}
_FSTRING_STYLES = {"'": 17, '"': 16, "'''": 18, '"""': 19}


def korvo_lex(data, keyword_sets):
    text = data.decode('utf-8', 'surrogateescape')
    parts = text.split('\n')
    lines = [part + '\n' for part in parts[:-1]]
    if parts[-1]:
        lines.append(parts[-1])
    starts = []
    at = 0
    for line in lines:
        starts.append(at)
        at += len(line.encode('utf-8', 'surrogateescape'))
    styles = bytearray(len(data))
    words = set(keyword_sets[0].split()) if keyword_sets else set()
    words2 = set(keyword_sets[1].split()) if len(keyword_sets) > 1 else set()

    def offset(row, col):
        if row >= len(lines):
            return len(data)
        line = lines[row]
        return starts[row] + len(line[:col].encode('utf-8', 'surrogateescape'))

    def paint(start, end, style):
        a = offset(*start)
        b = offset(*end)
        styles[a:b] = bytes([style]) * (b - a)

    def line_end(row):
        return (row, len(lines[row].rstrip('\r\n')))

    def string_style(value):
        match = _STRING_START.match(value)
        if match is None:
            return 3, '"'
        table = _FSTRING_STYLES if 'f' in match.group(1).lower() else _STRING_STYLES
        return table[match.group(2)], match.group(2)

    first = 0
    while first < len(lines):
        source = iter(lines[first:])
        previous = None
        decorator = False
        line_open = True
        dead_row = -1
        try:
            for kind, value, start, end, _ in tokenize.generate_tokens(lambda: next(source, '')):
                start = (start[0] - 1 + first, start[1])
                end = (end[0] - 1 + first, end[1])
                if start[0] == dead_row:
                    continue
                if kind in (tokenize.NEWLINE, tokenize.NL):
                    line_open = True
                    decorator = False
                    continue
                if kind in (tokenize.INDENT, tokenize.DEDENT, tokenize.ENDMARKER):
                    continue
                opens_line = line_open
                line_open = False
                if kind == tokenize.COMMENT:
                    paint(start, end, 12 if value.startswith('##') else 1)
                    line_open = opens_line
                elif kind == tokenize.NUMBER:
                    paint(start, end, 2)
                elif kind == tokenize.STRING:
                    paint(start, end, string_style(value)[0])
                elif kind == tokenize.NAME:
                    if previous == 'class':
                        style = 8
                    elif previous == 'def':
                        style = 9
                    elif decorator:
                        style = 15
                    elif value in words:
                        style = 5
                    elif value in words2:
                        style = 14
                    else:
                        style = 11
                    paint(start, end, style)
                elif kind == tokenize.OP:
                    if value == '@' and opens_line:
                        decorator = True
                        paint(start, end, 15)
                    elif decorator and value == '.':
                        paint(start, end, 15)
                    else:
                        decorator = False
                        paint(start, end, 10)
                elif kind == tokenize.ERRORTOKEN and value.strip() and _STRING_START.match(value.strip()):
                    # A string that does not close on its line runs to the line's end.
                    paint(start, line_end(start[0]), 13)
                    dead_row = start[0]
                previous = value if kind == tokenize.NAME else None
            break
        except IndentationError as error:
            row = first + max(1, (error.lineno or 1) - 1)
            first = row
        except tokenize.TokenError as error:
            message, where = error.args
            if 'string' in message:
                row, col = where[0] - 1 + first, where[1]
                style, quote = string_style(lines[row][col:])
                if len(quote) == 1:
                    style = 13
                    paint((row, col), line_end(row), style)
                else:
                    paint((row, col), (len(lines), 0), style)
            break
    return bytes(styles)
)python";

// The lexer function of the private module, made when missing (borrowed reference), or null.
PyObject* LexerFunction() {
    // Returns the module already registered under this name or registers an empty one, without
    // looking for a file to import. The reference is borrowed, as are the dictionary and the
    // function taken from it, so nothing here releases them.
    PyObject* module = PyImport_AddModule(kLexerModuleName);
    if (module == nullptr) return nullptr;
    PyObject* globals = PyModule_GetDict(module);
    PyObject* function = PyDict_GetItemString(globals, "korvo_lex");
    if (function != nullptr) return function;
    // The source's import statement and calls such as len and set are resolved through this entry,
    // so it has to be there before the source runs.
    if (PyDict_GetItemString(globals, "__builtins__") == nullptr) {
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    }
    // The same dictionary serves as globals and locals, so korvo_lex and the tables it reads
    // become module globals that the function can find when called later.
    PyObject* result = PyRun_String(kLexerSource, Py_file_input, globals, globals);
    if (result == nullptr) return nullptr;
    // Only the run's result object is released; the function lives on in the module's dictionary.
    Py_DECREF(result);
    return PyDict_GetItemString(globals, "korvo_lex");
}

}  // namespace

bool LexPythonText(const std::string& bytes, const std::string keywordSets[9], std::vector<uint8_t>* styles) {
    // Checked before the lock is requested, because PyGILState_Ensure needs an initialized
    // interpreter.
    if (styles == nullptr || !Py_IsInitialized()) return false;
    // Each Ensure must be paired with a Release, so the failures below fall through to the single
    // exit instead of returning early.
    const PyGILState_STATE state = PyGILState_Ensure();
    bool succeeded = false;
    PyObject* function = LexerFunction();
    PyObject* data = PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    PyObject* sets = PyList_New(0);
    for (int32_t index = 0; sets != nullptr && index < 9; ++index) {
        // Invalid UTF-8 in a keyword set becomes replacement characters rather than an error.
        PyObject* words = PyUnicode_DecodeUTF8(keywordSets[index].data(),
                                               static_cast<Py_ssize_t>(keywordSets[index].size()), "replace");
        // The list takes its own reference, so the one made here is dropped straight after.
        if (words != nullptr) PyList_Append(sets, words);
        Py_XDECREF(words);
    }
    // A null among the arguments would end the argument list early, so all three are tested before
    // the call.
    PyObject* answer = function != nullptr && data != nullptr && sets != nullptr
                           ? PyObject_CallFunctionObjArgs(function, data, sets, nullptr)
                           : nullptr;
    // The length must match before the copy, since memcpy reads bytes.size() bytes from the
    // answer. The vector is first touched after this test, which is what keeps the old styles on
    // failure. Empty text passes with an empty answer and gives an empty vector and true.
    if (answer != nullptr && PyBytes_Check(answer) && static_cast<size_t>(PyBytes_Size(answer)) == bytes.size()) {
        styles->resize(bytes.size());
        std::memcpy(styles->data(), PyBytes_AsString(answer), bytes.size());
        succeeded = true;
    }
    // A Python exception left pending would surface in some later, unrelated Python call.
    if (!succeeded) PyErr_Clear();
    // Releasing references needs the lock, so this comes before PyGILState_Release; function is
    // borrowed and is left alone.
    Py_XDECREF(answer);
    Py_XDECREF(sets);
    Py_XDECREF(data);
    PyGILState_Release(state);
    return succeeded;
}
