// Completions and descriptions in the FepScript editor under the test display: which typed characters
// ask the scripting side (a fixture `_autocompletions` records the requests), an empty answer closing
// the list, the completion engine's call items opening their placeholders, the hover description
// with its mark, and the information window's text, colours, links and hiding. The interpreter and
// the Tk root start once per process.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_dialogs.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_info_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/editor/text_edit_layer.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_bridge.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// The text widget's path has to continue the window's path, because Tk names a widget by its place
// under its parent.
constexpr const char* kInfoWindow = ".korvo_fse_info";
constexpr const char* kInfoText = ".korvo_fse_info.text";

// Runs one Tk command given as separate words, so text with spaces needs no quoting. A refused
// command is recorded as a failure but the test goes on with whatever answer holds. The list must
// not be empty, since the failure message reads its first word.
std::string Tk(const std::vector<std::string>& words) {
    std::string answer;
    EXPECT_TRUE(TkEvaluate(words, &answer)) << "Tk refused: " << words.front();
    return answer;
}

// The value of a Python expression over the fixture's names, as text.
std::string PythonValue(const std::string& expression) {
    // Both the module and its dictionary are borrowed references, so neither is released below;
    // only the value and its text are owned here.
    PyObject* main = PyImport_AddModule("__main__");
    PyObject* globals = PyModule_GetDict(main);
    // Py_eval_input accepts a single expression only; statements such as assignments go through
    // RunPython, whose names land where this lookup finds them.
    PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    if (value == nullptr) {
        // A pending exception would disturb the next call into Python, so it is dropped here, and
        // the returned marker makes the caller's comparison fail instead.
        PyErr_Clear();
        return "<error>";
    }
    PyObject* text = PyObject_Str(value);
    // The UTF-8 buffer belongs to the text object, so it is copied into the string before the
    // reference is given up.
    std::string answer = PyUnicode_AsUTF8(text);
    Py_DECREF(text);
    Py_DECREF(value);
    return answer;
}

// Looked up afresh at each call, because SetUp opens the editor and TearDown closes it for each
// test. It needs an existing controller.
TextEditView* EditorView() { return FepScriptEditorController->scintillaView; }

// Replaces the whole document and leaves the caret after the last byte, where Type carries on. The
// list and the tracked call of an earlier case are ended first, so that they do not act on the new
// text.
void ShowInEditor(const std::string& text) {
    SendScintilla(SCI_CANCEL, 0, 0);
    SendScintilla(SCI_AUTOCCANCEL, 0, 0);
    FinishCallRange();
    SendScintilla(SCI_CLEARALL, 0, 0);
    // The length is passed in bytes, so the caret position on the next line is a byte offset too,
    // also for text with accented letters.
    SendScintilla(SCI_ADDTEXT, text.size(), reinterpret_cast<intptr_t>(text.data()));
    SendScintilla(SCI_GOTOPOS, text.size(), 0);
    TextEditDeliverUpdate(EditorView());
    // Cleared last, after the update has been delivered, so that the next typed character starts
    // from the state of no list having shown.
    FepScriptEditorController->completionWasShowing = false;
}

// Types as the keyboard would and then delivers the view's update at once, so that a test can
// check the outcome on its next line without running an event loop.
void Type(const std::string& text) {
    TextEditTypeText(EditorView(), text);
    TextEditDeliverUpdate(EditorView());
}

// Opens a freshly written script in the real editor window for each test and puts a Python
// function in place of the completion engine. Tests that want the real engine put
// original_autocompletions back themselves.
class CompletionsAndDescriptions : public testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves out the test body, but googletest still runs TearDown, which is why
        // that repeats the same check.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        InitFolderGlobals();
        // Whatever an earlier test left in the scripts folder is removed, so that the rescan below
        // meets just the one script written here.
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder() / "Demo");
        std::ofstream(ScriptsFolder() / "Demo" / "run.py", std::ios::binary) << "x = 1\n";
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        // The folder was written behind the store's back, so the store has to scan it before the
        // script can be found by name.
        RescanFepScripts(true, nullptr, nullptr);
        QDFepScript* script = FindFepScriptByName(u"Demo");
        ASSERT_NE(script, nullptr) << "the script folder was not installed";
        ASSERT_TRUE(OpenFepScriptEditor(script, nullptr, -1, -1, nullptr, false)) << "the editor did not open the script";
        Tk({"update"});
        // The answer sits in a one-element list, so a test changes what the function returns by
        // assigning answer[0]. The byte 1 separates entries: the default answer carries two short
        // names and, in the same order, their two full names. An empty result from RunPython means
        // that the code ran without an error.
        ASSERT_EQ(RunPython("import quendal\n"
                              "original_autocompletions = quendal._autocompletions\n"
                              "calls = []\n"
                              "answer = [(1, 'alpha\\x01beta', 'quendal.alpha\\x01quendal.beta')]\n"
                              "def complete(environment, text, line, column):\n"
                              "    calls.append((line, column))\n"
                              "    return answer[0]\n"
                              "quendal._autocompletions = complete\n"), "");
        ResetFepScriptAutoCompletions();
        // A value of -1 in both bounds means that no word is hovered.
        HoveredWordFirst = -1;
        HoveredWordLast = -1;
        ShowObjectDescriptions = true;
        ClearShownMessages();
    }
    void TearDown() override {
        // After a skipped SetUp neither the interpreter nor the editor was started by this test,
        // so there is nothing to undo.
        if (std::getenv("DISPLAY") == nullptr) return;
        // The next SetUp saves whatever function it finds as the original, so the fixture's own
        // must be gone by then.
        RunPython("quendal._autocompletions = original_autocompletions\n");
        HoveredWordFirst = -1;
        HoveredWordLast = -1;
        ShowFepScriptInfo(nullptr, false, nullptr);
        // The script's document goes with the test: left open, a later focus change would save it.
        CloseFepScriptEditor();
        SetAlertAnswerProvider(previous_);
    }

    // The alert provider that was active before SetUp, handed back at the end of TearDown.
    AlertAnswerProvider previous_ = nullptr;
};

// Each case shows a text, types one character at its end and compares the recorded requests as
// Python prints them, so a second request for the same character would fail as well.
TEST_F(CompletionsAndDescriptions, OnlyLettersDotsAndUnderscoresInCodeAskForCompletions) {
    struct Case {
        const char* name;
        const char* text;
        const char* typed;
        const char* calls;
        bool listShown;
    };
    const Case cases[] = {
        {"a letter in a comment", "x = 1  # a", "b", "[]", false},
        {"a letter in a string", "s = 'a", "b", "[]", false},
        {"a digit", "x = a", "2", "[]", false},
        {"a letter in code", "y = 0\nx = a", "b", "[(2, 6)]", true},
        {"an underscore", "x = a", "_", "[(1, 6)]", true},
        {"a dot", "x = a", ".", "[(1, 6)]", true},
        {"a column counted in characters", "s = '\xc3\xa9' + a", "b", "[(1, 12)]", true},
    };
    for (const Case& entry : cases) {
        ShowInEditor(entry.text);
        // Emptied after the text is shown, so that only requests caused by the typed character are
        // counted.
        ASSERT_EQ(RunPython("calls.clear()\n"), "");
        Type(entry.typed);
        EXPECT_EQ(PythonValue("calls"), entry.calls) << entry.name << ": the requests (line, column)";
        EXPECT_EQ(SendScintilla(SCI_AUTOCACTIVE, 0, 0) != 0, entry.listShown) << entry.name << ": the list";
        if (entry.listShown) {
            // The fixture's answer holds two entries, and index 1 must give the second full name,
            // not the short name "beta".
            EXPECT_EQ(CompletionCountOf(), 2) << entry.name;
            EXPECT_STREQ(CompletionNameAt(1), "quendal.beta") << entry.name;
        }
    }
}

// The first letter opens the list with the default answer. The second one asks again and gets an
// answer without names, which must close it.
TEST_F(CompletionsAndDescriptions, AnEmptyAnswerClosesAShowingList) {
    ShowInEditor("x = a");
    Type("b");
    // Without this check the test would also pass if no list had ever opened.
    ASSERT_NE(SendScintilla(SCI_AUTOCACTIVE, 0, 0), 0) << "the list did not show";
    ASSERT_EQ(RunPython("answer[0] = (0, '', '')\n"), "");
    Type("c");
    EXPECT_EQ(SendScintilla(SCI_AUTOCACTIVE, 0, 0), 0) << "an empty answer left the list showing";
}

TEST_F(CompletionsAndDescriptions, TheCompletionEnginesCallItemOpensItsPlaceholders) {
    ASSERT_EQ(RunPython("quendal._autocompletions = original_autocompletions\n"), "");
    ShowInEditor("def fun(alpha, beta=2):\n    pass\n\nfu");
    Type("n");
    ASSERT_NE(SendScintilla(SCI_AUTOCACTIVE, 0, 0), 0) << "the completion engine offered nothing for 'fun'";
    const std::vector<std::string>& items = EditorView()->autocItems;
    // The three escaped bytes are the sign ≈ in UTF-8. In the list it follows beta, which has a
    // default value, while alpha, which has none, is followed by an equals sign.
    const std::string call = "fun(alpha=, beta\xe2\x89\x88)";
    size_t index = 0;
    while (index < items.size() && items[index] != call) ++index;
    ASSERT_LT(index, items.size()) << "the call item with its parameters is not listed; first item: " << items.front();
    // The item is selected by setting the view's index directly, so the test does not depend on
    // where the engine sorts it.
    EditorView()->autocSelected = static_cast<int32_t>(index);
    TextEditChooseCompletion(EditorView());
    TextEditDeliverUpdate(EditorView());
    // The typed "fun" is replaced rather than kept in front of the call, and the ≈ of the list
    // item becomes a plain equals sign in the document.
    EXPECT_EQ(EditorView()->document->bytes, "def fun(alpha, beta=2):\n    pass\n\nfun(alpha=, beta=)");
    EXPECT_GE(CallStart, 0) << "the chosen call is not tracked";
}

TEST_F(CompletionsAndDescriptions, TheInformationWindowShowsTextWithItsColourAndLinksOrHides) {
    // Both bounds are inclusive, so 0 and 0 stand for a one-byte word at the start, which is
    // enough to let the window show.
    HoveredWordFirst = 0;
    HoveredWordLast = 0;
    ShowFepScriptInfo("See https://example.org/help. for more.", true, "korvo.Note.pitch(value)");
    EXPECT_TRUE(GetFepScriptInfoRect(nullptr)) << "the window did not show for a hovered word";
    EXPECT_EQ(Tk({"wm", "state", kInfoWindow}), "normal");
    // The third argument becomes the first line, above the text. A Tk text widget holds a final
    // newline of its own, which "end-1c" leaves out.
    EXPECT_EQ(Tk({kInfoText, "get", "1.0", "end-1c"}), "korvo.Note.pitch(value)\nSee https://example.org/help. for more.");
    EXPECT_EQ(Tk({kInfoText, "cget", "-background"}), "#ffe080") << "an API item has the wrong background";
    // The full stop after the address ends the sentence and must stay outside the link.
    EXPECT_EQ(Tk({kInfoText, "get", "link.first", "link.last"}), "https://example.org/help") << "the address is not a link";
    EXPECT_NE(Tk({kInfoText, "tag", "ranges", "desc"}), "") << "the function description is not set off";
    FepScriptInfoRect rect{};
    ASSERT_TRUE(GetFepScriptInfoRect(&rect));
    EXPECT_GT(rect.bottom, rect.top);
    EXPECT_LE(rect.right - rect.left, 640) << "the window is wider than 640";

    ShowFepScriptInfo("len(s)", false, nullptr);
    EXPECT_EQ(Tk({kInfoText, "cget", "-background"}), "#ffbf81") << "a plain word has the wrong background";
    // The word still counts as hovered here, so it is the length of the text alone that hides the
    // window.
    ShowFepScriptInfo("x", false, nullptr);
    EXPECT_FALSE(GetFepScriptInfoRect(nullptr)) << "a one-byte text did not hide the window";
    EXPECT_EQ(Tk({"wm", "state", kInfoWindow}), "withdrawn");
    HoveredWordFirst = -1;
    HoveredWordLast = -1;
    // This text is long enough to show, so only the missing hover and list can keep the window
    // hidden.
    ShowFepScriptInfo("some text", true, nullptr);
    EXPECT_FALSE(GetFepScriptInfoRect(nullptr)) << "the window showed with no list and no hovered word";
}

TEST_F(CompletionsAndDescriptions, HoveringAnApiWordShowsItsReferenceAndMarksIt) {
    ASSERT_EQ(RunPython("answer[0] = (0, 'frequency\\x01from_bytes', 'quendal.Pitch.frequency\\x01builtins.int.from_bytes')\n"), "");
    ShowInEditor("p = korvo.Pitch()\np.frequency\n");
    // The first line takes 18 bytes with its line feed and "p." two more, so the nine letters of
    // "frequency" lie at 20 to 28. Position 24, checked below, is inside the word.
    HoveredWordFirst = 20;
    HoveredWordLast = 28;
    // Called directly in place of the timer, so the test does not wait for the hover delay.
    HoverTimerFired();
    EXPECT_TRUE(GetFepScriptInfoRect(nullptr)) << "hovering 'frequency' showed no description";
    const std::string shown = Tk({kInfoText, "get", "1.0", "end-1c"});
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(shown.rfind("korvo.Pitch.frequency\n", 0), 0u) << "the signature is not in front: " << shown;
    EXPECT_NE(SendScintilla(SCI_INDICATORVALUEAT, kHoverIndicator, 24), 0) << "the hovered word is not marked";
    HideHoverDescription();
    EXPECT_FALSE(GetFepScriptInfoRect(nullptr)) << "hiding the hover description left the window";
    EXPECT_EQ(SendScintilla(SCI_INDICATORVALUEAT, kHoverIndicator, 24), 0) << "the hovered word's mark stayed";

    ASSERT_EQ(RunPython("answer[0] = (0, 'from_bytes', 'builtins.int.from_bytes')\n"), "");
    ShowInEditor("n = 1\nn.from_bytes\n");
    // "n = 1" and its line feed take 6 bytes and "n." two more, so the ten letters of "from_bytes"
    // lie at 8 to 17.
    HoveredWordFirst = 8;
    HoveredWordLast = 17;
    HoverTimerFired();
    EXPECT_FALSE(GetFepScriptInfoRect(nullptr)) << "a word outside the scripting module got a description";
}

// The full names a completion gives for the module's own classes and their members, as the reference
// keys them: every public function of the module, every class the module or its library defines (the
// application object's as 'quendal.Quendal'), and each public member such a class or one of its own
// bases holds; members that Tk or the built-in types add are not the module's.
constexpr const char* kModuleNames = R"(
def module_reference_names():
    import quendal
    own = ('quendal', 'quendal_additions')
    names = set()
    for name in dir(quendal):
        value = getattr(quendal, name)
        if name.startswith('_') or not callable(value) or getattr(value, '__module__', None) not in own:
            continue
        names.add('quendal.' + name)
        if not isinstance(value, type):
            continue
        for owner in value.__mro__:
            if owner.__module__ in own:
                names.update('quendal.%s.%s' % (name, member) for member in vars(owner) if not member.startswith('_'))
    return sorted(names)
)";

TEST_F(CompletionsAndDescriptions, TheShippedReferenceDescribesEveryMemberOfTheModule) {
    char16_t path[1024];
    GetResourcePath(path, u"FepScript Reference.csv");
    std::ifstream file(std::filesystem::path(WideToUtf8(path)), std::ios::binary);
    ASSERT_TRUE(file) << "no shipped reference at " << WideToUtf8(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> described;
    for (const FepScriptReferenceEntry& entry : ParseFepScriptReference(text)) {
        // An entry that has a key but no remarks is left out, so it counts as missing below.
        if (!entry.remarks.empty()) described.insert(entry.key);
    }
    ASSERT_EQ(RunPython(kModuleNames), "");
    const std::string names = PythonValue("'\\n'.join(module_reference_names())");
    // Guards against an empty pass: an error in the Python code or a list without members would
    // otherwise say little or nothing about the reference.
    ASSERT_NE(names.find("quendal.Note.pitch"), std::string::npos) << "the module's members were not found: " << names;
    std::string missing;
    size_t start = 0;
    while (start < names.size()) {
        // No line feed follows the last name, so find returns npos and the minimum turns that into
        // the end of the text. The next start then lies past the end and the loop stops.
        const size_t end = std::min(names.find('\n', start), names.size());
        const std::string name = names.substr(start, end - start);
        if (described.count(name) == 0) missing += "\n  " + name;
        start = end + 1;
    }
    EXPECT_EQ(missing, "") << "members of the module without a description in the reference:" << missing;
}

TEST_F(CompletionsAndDescriptions, HoveringAMemberOfAModuleTypeShowsItsDescription) {
    // The real completion engine names the hovered member; the shipped reference describes it.
    ASSERT_EQ(RunPython("quendal._autocompletions = original_autocompletions\n"), "");
    struct Case {
        const char* text;
        const char* word;
        const char* signature;
    };
    const Case cases[] = {
        {"import quendal\nquendal.Note.pitch\n", "pitch", "korvo.Note.pitch"},
        {"import quendal\nquendal.SliceRange.adjust_volume\n", "adjust_volume", "korvo.SliceRange.adjust_volume(by)"},
        {"import quendal\nquendal.Fep.add_note\n", "add_note", "korvo.Fep.add_note(at, duration=None, percussion=None)"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.text);
        ShowInEditor(entry.text);
        const std::string text = entry.text;
        // The last occurrence is the member itself. For "pitch" the import line takes 15 bytes and
        // "quendal.Note." 13, which gives 28 to 32, the end being inclusive.
        HoveredWordFirst = static_cast<int32_t>(text.rfind(entry.word));
        HoveredWordLast = HoveredWordFirst + static_cast<int32_t>(std::strlen(entry.word)) - 1;
        HoverTimerFired();
        ASSERT_TRUE(GetFepScriptInfoRect(nullptr)) << "hovering the member showed no description";
        const std::string shown = Tk({kInfoText, "get", "1.0", "end-1c"});
        EXPECT_EQ(shown.rfind(std::string(entry.signature) + "\n", 0), 0u) << "the signature is not in front: " << shown;
        // Beyond the signature and its line feed, at least ten more bytes of description are
        // required.
        EXPECT_GT(shown.size(), std::strlen(entry.signature) + 10) << "the description is missing: " << shown;
        // Hidden after each case, so that the next one cannot pass on the description still
        // showing.
        HideHoverDescription();
    }
}

}  // namespace
