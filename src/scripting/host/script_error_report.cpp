// Reporting Python failures (see script_error_report.h): the frames come from traceback.extract_tb and
// only those in the user's FepScripts folder are shown. Relies on the Python C API,
// scripting/host/fep_script_store.h for the failed mark and platform/message_box.h. Main thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/host/script_error_report.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"

namespace {

constexpr uint32_t kPathUnits = 1024;
// One less than kPathUnits, which leaves room for the ending zero; the run.py buffer in
// ReportScriptError is sized as this plus 1.
constexpr size_t kFileUnits = 1023;
constexpr size_t kSourceUnits = 511;
constexpr size_t kMostFrames = 256;
constexpr size_t kUnknownErrorUnits = 511;

// One kept traceback entry. shownFile is the shortened path for the report text, fullPath the one
// the editor opens, line is 1-based and source is the text of that line.
struct ReportFrame {
    int64_t line;
    std::u16string shownFile;
    std::u16string fullPath;
    std::u16string source;
};

// The object's str() as text; empty (and no pending error) when it has none.
std::u16string TextOf(PyObject* object) {
    // None counts as no text, so an exception attribute set to None reads as empty and not as the
    // word "None".
    if (object == nullptr || object == Py_None) return {};
    PyObject* text = PyObject_Str(object);
    if (text == nullptr) {
        PyErr_Clear();
        return {};
    }
    const char* utf8 = PyUnicode_AsUTF8(text);
    // The UTF-8 bytes belong to the str object, so they are converted before it is released. A str
    // with lone surrogates has no UTF-8 form and ends up empty.
    std::u16string result = utf8 != nullptr ? Utf8ToWide(utf8) : u"";
    if (utf8 == nullptr) PyErr_Clear();
    Py_DECREF(text);
    return result;
}

// The attribute's text, or empty when it is missing.
std::u16string AttributeText(PyObject* object, const char* name) {
    PyObject* attribute = PyObject_GetAttrString(object, name);
    if (attribute == nullptr) {
        PyErr_Clear();
        return {};
    }
    std::u16string text = TextOf(attribute);
    Py_DECREF(attribute);
    return text;
}

// The attribute as an integer, or -1 when it is missing or not a number.
int64_t AttributeNumber(PyObject* object, const char* name) {
    PyObject* attribute = PyObject_GetAttrString(object, name);
    if (attribute == nullptr || attribute == Py_None) {
        PyErr_Clear();
        Py_XDECREF(attribute);
        return -1;
    }
    const long long value = PyLong_AsLongLong(attribute);
    Py_DECREF(attribute);
    // -1 can be a real value or the sign of a failure, so the pending error decides. A value that
    // is no integer, or one too large for 64 bits, ends here.
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        return -1;
    }
    return value;
}

std::u16string FepScriptsFolder() {
    char16_t folder[kPathUnits];
    GetFepScriptsPath(folder, nullptr);
    return folder;
}

// Linux paths are compared exactly.
bool HasPathPrefix(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::u16string Cut(std::u16string text, size_t units) {
    if (text.size() > units) text.resize(units);
    return text;
}

std::u16string WithoutLeadingBlanks(const std::u16string& text) {
    const size_t start = text.find_first_not_of(u" \t");
    return start == std::u16string::npos ? u"" : text.substr(start);
}

// The frames of the traceback that lie in the FepScripts folder, outermost first.
void KeptFrames(PyObject* tracebackModule, PyObject* traceback, const char16_t* name,
                std::vector<ReportFrame>* frames) {
    if (traceback == nullptr || traceback == Py_None) return;
    PyObject* summary = PyObject_CallMethod(tracebackModule, "extract_tb", "(O)", traceback);
    if (summary == nullptr) {
        PyErr_Clear();
        return;
    }
    // The closing slash keeps a sibling folder out: without it ".../FepScripts2/a.py" would also
    // match ".../FepScripts".
    const std::u16string scripts = FepScriptsFolder() + u"/";
    PyObject* iterator = PyObject_GetIter(summary);
    for (PyObject* frame = iterator != nullptr ? PyIter_Next(iterator) : nullptr; frame != nullptr;
         frame = PyIter_Next(iterator)) {
        // An entry that lacks one of the four attributes ends the walk, but the frames collected
        // before it stay in the report.
        const bool complete = PyObject_HasAttrString(frame, "filename") && PyObject_HasAttrString(frame, "lineno") &&
                              PyObject_HasAttrString(frame, "name") && PyObject_HasAttrString(frame, "line");
        if (!complete) {
            Py_DECREF(frame);
            break;
        }
        const std::u16string file = Cut(AttributeText(frame, "filename"), kFileUnits);
        const int64_t line = AttributeNumber(frame, "lineno");
        // The walk goes from the outermost call inwards, so once 256 frames are kept it is the
        // inner ones that are left out. A line of -1, meaning unknown, also drops the frame.
        if (HasPathPrefix(file, scripts) && line >= 0 && frames->size() < kMostFrames) {
            frames->push_back({line, ScriptRelativePath(file.c_str(), name), file,
                               Cut(AttributeText(frame, "line"), kSourceUnits)});
        }
        Py_DECREF(frame);
    }
    Py_XDECREF(iterator);
    Py_DECREF(summary);
    // PyIter_Next returns null both at the end and on an error, and PyObject_GetIter may have
    // failed too; clearing here leaves no exception pending for the caller's next Python calls.
    PyErr_Clear();
}

bool EndsInStop(const std::u16string& text) {
    // Decides whether the message still needs a full stop: "invalid syntax" gets one, "Stopped!"
    // does not. Empty text counts as not ending in a stop, so the caller tests for that itself.
    return !text.empty() && std::u16string_view(u"!,-.:;?").find(text.back()) != std::u16string_view::npos;
}

}  // namespace

const char16_t* ScriptRelativePath(const char16_t* path, const char16_t* scriptName) {
    if (path == nullptr) return path;
    const std::u16string text = path;
    const std::u16string scripts = FepScriptsFolder() + u"/";
    // The script's own folder is tried first because it is the longer prefix. For
    // ".../FepScripts/Tool/lib/a.py" the name "Tool" gives "lib/a.py", while another name or none
    // gives "Tool/lib/a.py".
    if (scriptName != nullptr && scriptName[0] != 0) {
        const std::u16string own = scripts + scriptName + u"/";
        // The result points into the caller's path and not into the local copies, so it lives as
        // long as that path does.
        if (HasPathPrefix(text, own)) return path + own.size();
    }
    if (HasPathPrefix(text, scripts)) return path + scripts.size();
    return path;
}

// Works in three steps: it names the error type, picks the place (from a syntax error's own
// attributes, else from the innermost kept frame), then builds the text. The three exception
// references are only borrowed; the caller still releases them.
std::u16string ScriptErrorReportText(const char16_t* name, void* typeHandle, void* valueHandle, void* tracebackHandle,
                                     ScriptErrorPlace* place) {
    PyObject* type = static_cast<PyObject*>(typeHandle);
    PyObject* value = static_cast<PyObject*>(valueHandle);
    PyObject* traceback = static_cast<PyObject*>(tracebackHandle);
    PyObject* tracebackModule = PyImport_ImportModule("traceback");
    // Without the traceback module the report still gets its message and type, just no frames.
    if (tracebackModule == nullptr) PyErr_Clear();

    std::u16string typeName;
    PyObject* qualified = PyObject_GetAttrString(type, "__qualname__");
    PyObject* module = PyObject_GetAttrString(type, "__module__");
    if (qualified != nullptr && module != nullptr) {
        const std::u16string moduleText = TextOf(module);
        typeName = TextOf(qualified);
        // Built-in errors and those defined in the main module go by their bare name, as
        // "ValueError"; others carry their module, as "tool.BadInput".
        if (moduleText != u"__main__" && moduleText != u"builtins") typeName = moduleText + u"." + typeName;
    }
    Py_XDECREF(qualified);
    Py_XDECREF(module);
    PyErr_Clear();

    std::u16string message;
    std::u16string placeShown;
    std::u16string placeFull;
    std::u16string placeSource;
    int64_t placeLine = -1;
    int64_t column = -1;
    bool syntaxPlace = false;
    // The cast to PyTypeObject is valid only for a real type object, so that is tested before the
    // subtype question.
    const bool isSyntaxError = PyObject_TypeCheck(type, &PyType_Type) &&
                               PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type),
                                                reinterpret_cast<PyTypeObject*>(PyExc_SyntaxError));
    if (isSyntaxError && value != nullptr) {
        // Code that fails to compile has no frame of its own, so the place comes from the
        // exception. "msg" is read instead of str(), which would add the file and line a second
        // time.
        message = AttributeText(value, "msg");
        const std::u16string file = Cut(AttributeText(value, "filename"), kFileUnits);
        // A syntax error without a file name leaves syntaxPlace false, so the innermost kept frame
        // supplies the place further down.
        if (!file.empty()) {
            placeFull = file;
            placeShown = ScriptRelativePath(file.c_str(), name);
            syntaxPlace = true;
        }
        placeLine = AttributeNumber(value, "lineno");
        column = AttributeNumber(value, "offset");
        placeSource = Cut(AttributeText(value, "text"), kSourceUnits);
        while (!placeSource.empty() && (placeSource.back() == u'\n' || placeSource.back() == u'\r')) placeSource.pop_back();
    } else {
        message = TextOf(value);
    }
    std::vector<ReportFrame> frames;
    if (tracebackModule != nullptr) KeptFrames(tracebackModule, traceback, name, &frames);
    Py_XDECREF(tracebackModule);

    const bool installed = name != nullptr && FindFepScriptByName(name) != nullptr;
    if (!syntaxPlace && !frames.empty()) {
        placeShown = frames.back().shownFile;
        placeFull = frames.back().fullPath;
        placeLine = frames.back().line;
    }
    // True only for a known file and a script found by its name. ReportScriptError then opens the
    // editor at the place, and the text below leaves out the place and its source line.
    const bool toEditor = !placeFull.empty() && installed;
    if (place != nullptr) {
        place->fullPath = placeFull;
        place->line = placeLine;
        place->column = column;
        place->toEditor = toEditor;
        place->indentation = isSyntaxError && PyObject_TypeCheck(type, &PyType_Type) &&
                             PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type),
                                              reinterpret_cast<PyTypeObject*>(PyExc_IndentationError));
    }
    if (!syntaxPlace && !frames.empty() && !toEditor) placeSource = frames.back().source;

    // A typical start is "FepScript 'Tool' has terminated.", a blank line, then "name 'x' is not
    // defined. (NameError)".
    std::u16string text;
    if (name != nullptr) text += u"FepScript '" + std::u16string(name) + u"' has terminated.\n\n";
    text += message;
    if (!message.empty() && !EndsInStop(message)) text += u".";
    if (!typeName.empty()) text += u" (" + typeName + u")";
    if (!toEditor) {
        if (!placeShown.empty()) {
            if (placeLine >= 0) {
                text += u"\n\nCheck line " + Utf8ToWide(std::to_string(placeLine)) + u" of '" + placeShown + u"':";
            } else {
                text += u"\n\nCheck '" + placeShown + u"':";
            }
        }
        if (!placeSource.empty()) {
            text += u":\n\n";
            if (column >= 1) {
                // The marker goes right after the 1-based column, or at the end of the line when
                // the column lies beyond it. For "  x = = 1" and column 7, cut is 7 and start is
                // 2, which shows "x = =<<< 1".
                const size_t cut = std::min<size_t>(static_cast<size_t>(column), placeSource.size());
                size_t start = 0;
                while (start < cut && (placeSource[start] == u' ' || placeSource[start] == u'\t')) ++start;
                text += placeSource.substr(start, cut - start) + u"<<<" + placeSource.substr(cut) + u"\n\n";
            } else {
                text += placeSource;
                if (!frames.empty()) text += u"\n\n";
            }
        }
    }
    // Counts down from the innermost frame to the outermost. The test happens before the
    // decrement, so the unsigned index ends cleanly at 0 and an empty list is skipped.
    for (size_t index = frames.size(); index-- > 0;) {
        const ReportFrame& frame = frames[index];
        const bool innermost = index + 1 == frames.size();
        // Frames stand in square brackets, except the innermost one when a syntax error supplied
        // the place: it stands bare, with a blank line after it if more frames follow.
        const bool marked = !(syntaxPlace && innermost);
        text += marked ? u"[" : u"";
        text += frame.shownFile + u", line " + Utf8ToWide(std::to_string(frame.line)) + u" : " +
                WithoutLeadingBlanks(frame.source);
        text += marked ? u"]" : u"";
        if (index > 0) text += u"\n";
        if (!marked && index > 0) text += u"\n";
    }
    return text;
}

void ReportScriptError(const char16_t* name, const void* owner) {
    // The interpreter is asked for first, because PyErr_Occurred needs a running one.
    if (!Py_IsInitialized() || PyErr_Occurred() == nullptr) return;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Takes the exception out of the interpreter: nothing is pending afterwards, so the Python
    // calls below can run, and the three references belong to this function, which releases them
    // on each way out.
    PyErr_Fetch(&type, &value, &traceback);
    // The fetched value may be a bare argument and not yet an exception object. Normalizing
    // creates the object, whose attributes the report reads; the traceback has to be attached
    // separately.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
    ScriptCallFailed = 1;
    MarkFepScriptFailed(name);
    // Only a test that the module loads, since ScriptErrorReportText imports it again for itself.
    // A failure is reported as code 2.
    PyObject* tracebackModule = PyImport_ImportModule("traceback");
    if (tracebackModule == nullptr) {
        PyErr_Clear();
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        UnknownScriptError(2, name, owner);
        return;
    }
    Py_DECREF(tracebackModule);
    if (!PyObject_HasAttrString(type, "__qualname__") || !PyObject_HasAttrString(type, "__module__")) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        UnknownScriptError(7, name, owner);
        return;
    }
    ScriptErrorPlace place;
    const std::u16string text = ScriptErrorReportText(name, type, value, traceback, &place);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
    // Remembered because opening the editor or the box may run other code that changes the mark;
    // it is put back at the end.
    const uint8_t failed = ScriptCallFailed;
    // An installed script's report goes to the editor at its place, or at line 6 of its main file.
    QDFepScript* script = name != nullptr ? FindFepScriptByName(name) : nullptr;
    bool shown = false;
    if (script != nullptr) {
        char16_t runPath[kFileUnits + 1]{};
        GetFepScriptsPath(runPath, (std::u16string(name) + u"/run.py").c_str());
        const std::u16string path = place.toEditor ? place.fullPath : std::u16string(runPath);
        const int32_t line = place.toEditor ? static_cast<int32_t>(place.line - 1) : 5;
        const int32_t column = place.toEditor ? static_cast<int32_t>(place.column - 1) : -1;
        std::error_code error;
        // With the error_code argument a failed file check yields false instead of throwing, and
        // the report then goes to the box.
        if (place.toEditor || std::filesystem::exists(WideToUtf8(path.c_str()), error)) {
            shown = OpenFepScriptEditor(script, path.c_str(), line, column, text.c_str(), place.indentation);
        }
    }
    // Reached when there is no installed script of that name, when run.py is needed but absent, or
    // when the editor did not take the report.
    if (!shown) ShowMessage(0, text.c_str(), reinterpret_cast<intptr_t>(owner));
    ScriptCallFailed = failed;
}

void UnknownScriptError(int32_t code, const char16_t* name, const void* owner) {
    std::u16string text;
    if (name != nullptr) {
        text += u"FepScript '" + std::u16string(name) + u"' has terminated due to an unknown error (code " +
                Utf8ToWide(std::to_string(code)) + u").";
    }
    text += u"\n\nPlease contact " + std::u16string(kSupportEmailAddress) + u" if this continues to occur.";
    // The limit applies to the finished text, so a very long script name costs the end of the
    // support sentence.
    text = Cut(text, kUnknownErrorUnits);
    ScriptCallFailed = 1;
    MarkFepScriptFailed(name);
    ShowMessage(0, text.c_str(), reinterpret_cast<intptr_t>(owner));
}
