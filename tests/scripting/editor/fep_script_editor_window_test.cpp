// The FepScript editor window under the test display: a script's file opens with the editor's
// colours, key events given to the window's key entry point edit it, indent the new line and undo, Find
// and Find Next mark and move with wrap-around, the brace at the caret is highlighted, dropped
// Command keys change nothing, the menu items show the command titles and states and carry out
// their commands, presses in the completion list highlight and take rows, and indentation guides
// stand over the blanks of inner lines. Boxes and beeps are answered and counted by fixtures. The interpreter and the Tk
// root start once per process.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/host/alert_box.h"
#include "scripting/host/tk_dialogs.h"
#include "scripting/host/yes_no_question.h"
#include "gui/toolkit/progress_overlay.h"
#include "platform/folders.h"
#include "platform/status_hooks.h"
#include "platform/timers.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/script_test_helpers.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

constexpr const char* kText = "def fepscript():\n    x = f(1)\n    return x\n";
constexpr const char* kTextWidget = ".korvo_fse.pane.container.text";
constexpr const char* kEditMenu = ".korvo_fse.menubar.edit";

// The count is kept at file scope because the beep hook is a plain function with no object behind
// it. It runs on from test to test, so a test that reads it sets it to zero first.
int32_t WindowBeeps = 0;
void CountWindowBeep(int32_t) { ++WindowBeeps; }

// Each element is one word of the Tk command. A refusal is recorded as a non-fatal failure and the
// caller still gets a string, so a test runs on and can report further mismatches after it.
std::string TkCall(const std::vector<std::string>& words) {
    std::string answer;
    EXPECT_TRUE(TkEvaluate(words, &answer)) << "Tk refused: " << words.front() << " " << (words.size() > 1 ? words[1] : "");
    return answer;
}

// Presses and releases a key in the text widget through the window's key entry point (what its key
// binding calls), with the window as the key window and the focus in the text view. The display's
// keyboard focus is not used: GUI tests of other programs share the display and may take it.
void PressKey(const std::string& keysym, uint32_t state = 0) {
    FepScriptEditorController->isKeyWindow = true;
    FepScriptEditorController->textViewFocused = true;
    FepScriptEditorController->eventMonitor = true;
    // The clock is static, so it keeps rising through all the tests in the process. With 50 ms
    // added per event, a release and the next press never share a time, which is how the display
    // reports the repeats of a held key.
    static int32_t time = 1000;
    // A one-character keysym stands for its own text and space is translated; named keys such as
    // Return, F3 or grave send no characters. With a modifier in state the letter is still passed,
    // so Ctrl+Z arrives as "z" with state 4, Tk's Control bit.
    const std::string characters = keysym.size() == 1 ? keysym : keysym == "space" ? " " : "";
    for (const char* down : {"1", "0"}) {
        time += 50;
        TkCall({"::korvo::fse::on_key", kTextWidget, keysym, std::to_string(state), down, characters, std::to_string(time)});
    }
}

// The ranges of a tag as "first last ..." (Tk's own list text of the indexes, single-spaced).
std::string Ranges(const std::string& tag) {
    // Reading word by word drops whatever spacing Tk used, so the result compares equal to a
    // literal. A tag that covers nothing gives an empty string.
    std::istringstream words(TkCall({kTextWidget, "tag", "ranges", tag}));
    std::string ranges;
    for (std::string index; words >> index;) ranges += (ranges.empty() ? "" : " ") + index;
    return ranges;
}

// A Tk text widget keeps a final newline of its own after the contents; "end-1c" leaves it out, so
// the result can be compared with the file's text byte for byte.
std::string WidgetText() { return TkCall({kTextWidget, "get", "1.0", "end-1c"}); }

// Reads the bytes straight from the view's document, past the widget. Tests compare this or
// WidgetText, depending on whether the edit itself or its display is being checked.
std::string DocumentText() { return FepScriptEditorController->scintillaView->document->bytes; }

// The index of the Edit menu's item whose action is given by its first title.
int32_t EditMenuIndex(const std::string& label) {
    const int32_t last = std::atoi(TkCall({kEditMenu, "index", "end"}).c_str());
    for (int32_t index = 0; index <= last; ++index) {
        // Separators have no -label option, so asking for one would be refused by Tk and counted
        // as a failure by TkCall.
        if (TkCall({kEditMenu, "type", std::to_string(index)}) == "separator") continue;
        // The title is matched as a prefix and the first hit wins, so callers pass enough to tell
        // items apart: "Find 'x'" and "Find Next" both start with "Find". A title that is not
        // there gives -1.
        if (TkCall({kEditMenu, "entrycget", std::to_string(index), "-label"}).rfind(label, 0) == 0) return index;
    }
    return -1;
}

// Each test starts from a fresh Demo script whose run.py holds kText, opened in the editor window.
// Python, the Tk root and the editor's globals outlive a test, so SetUp clears the state that
// would leak in and TearDown closes what the test opened.
class FepScriptEditorWindow : public testing::Test {
protected:
    void SetUp() override {
        // Skipping here comes before anything is changed. GoogleTest still calls TearDown after a
        // skip, which is why TearDown makes the same check and returns before it would restore an
        // alert provider that was never saved.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        // The searched text and its wrap beep are kept for the session: an earlier test's Find would
        // enable Find Next, and its wrap would silence this test's.
        FindText.clear();
        FindBeeped = false;
        InitFolderGlobals();
        // Documents an earlier test left open would be shown again in place of this test's file.
        CloseFepScriptEditor();
        // The folder is rebuilt from nothing, so extra files such as helper.py or long.py from
        // another test are gone before the rescan.
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder() / "Demo");
        // Binary mode keeps the line feeds as written, so the positions counted in kText hold for
        // the file too. The temporary stream closes at the end of the statement, before the scan
        // reads the folder.
        std::ofstream(ScriptsFolder() / "Demo" / "run.py", std::ios::binary) << kText;
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        ASSERT_NE(TkRoot, nullptr) << "no Tk root";
        // The scan has to follow the writing of run.py, since the lookup by name below finds Demo
        // among the installed scripts.
        RescanFepScripts(true, nullptr, nullptr);
        script_ = FindFepScriptByName(u"Demo");
        ASSERT_NE(script_, nullptr) << "the script folder was not installed";
        ClearShownMessages();
        ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false)) << "the editor did not open the script";
        TkCall({"focus", "-force", kTextWidget});
        // Lets Tk handle its pending events, so the window is mapped and laid out before a test
        // asks for its state or for places in it.
        TkCall({"update"});
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        // The next test opens its own copy of the file: this test's text, edited or not, is let go.
        if (script_ != nullptr) CloseScriptDocuments(script_, nullptr);
        CloseFepScriptEditor();
        SetAlertAnswerProvider(previous_);
    }

    AlertAnswerProvider previous_ = nullptr;
    QDFepScript* script_ = nullptr;
};

TEST_F(FepScriptEditorWindow, ShowsTheScriptFileInTheEditorsColours) {
    EXPECT_EQ(TkCall({"wm", "state", ".korvo_fse"}), "normal") << "the editor window is not shown";
    EXPECT_EQ(TkCall({"wm", "title", ".korvo_fse"}), "Demo/run.py - FepScript Editor") << "the title does not name the file";
    EXPECT_EQ(WidgetText(), kText) << "the widget does not show the file's text";
    EXPECT_EQ(TkCall({kTextWidget, "cget", "-background"}), "#000000") << "the text view is not black";
    struct Row {
        const char* name;
        const char* index;
        const char* tag;
        const char* colour;
    };
    const Row rows[] = {
        {"keyword", "1.0", "s5", "#ffc060"},
        {"function name", "1.4", "s9", "#ff4040"},
        {"identifier", "2.4", "s11", "#ffffc0"},
        {"number", "2.10", "s2", "#ffffff"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string tags = TkCall({kTextWidget, "tag", "names", row.index});
        EXPECT_NE(tags.find(row.tag), std::string::npos) << "the text has the wrong style: " << tags;
        EXPECT_EQ(TkCall({kTextWidget, "tag", "cget", row.tag, "-foreground"}), row.colour) << "the style has the wrong colour";
    }
}

TEST_F(FepScriptEditorWindow, TypesIndentsAndUndoesThroughKeyEvents) {
    SendScintilla(SCI_GOTOPOS, 16, 0);
    RefreshFepScriptEditorView();
    PressKey("Return");
    EXPECT_EQ(DocumentText(), "def fepscript():\n\t\n    x = f(1)\n    return x\n") << "Return after a colon did not indent";
    PressKey("y");
    EXPECT_EQ(WidgetText(), "def fepscript():\n\ty\n    x = f(1)\n    return x\n") << "the widget does not show the typed text";
    EXPECT_EQ(TkCall({"wm", "title", ".korvo_fse"}), "Demo/run.py* - FepScript Editor") << "the title does not show the change";
    PressKey("z", 4);
    EXPECT_EQ(DocumentText(), "def fepscript():\n\t\n    x = f(1)\n    return x\n") << "Ctrl+Z did not undo the typing";
    // The first Ctrl+Z took back the y alone. These two take back the new line and its tab, and
    // the title loses its star once the text is the file's again.
    PressKey("z", 4);
    PressKey("z", 4);
    EXPECT_EQ(WidgetText(), kText) << "undo did not bring the file's text back";
    EXPECT_EQ(TkCall({"wm", "title", ".korvo_fse"}), "Demo/run.py - FepScript Editor") << "the title still shows a change";
    // Ctrl+W and Ctrl+N would close the window or open something new if they were carried out, so
    // both the text and the window state are checked afterwards.
    PressKey("w", 4);
    PressKey("n", 4);
    EXPECT_EQ(DocumentText(), kText) << "a dropped Command key changed the text";
    EXPECT_EQ(TkCall({"wm", "state", ".korvo_fse"}), "normal") << "a dropped Command key closed the window";
}

TEST_F(FepScriptEditorWindow, FindsWithMarksAndWrapsAround) {
    const ScopedHook<SystemBeepHook> beeps(SetSystemBeepHook, CountWindowBeep);
    WindowBeeps = 0;
    SendScintilla(SCI_GOTOPOS, 21, 0);
    RefreshFepScriptEditorView();
    PressKey("f", 4);
    EXPECT_EQ(Ranges("sel"), "2.4 2.5") << "Find did not select the word at the caret";
    EXPECT_EQ(Ranges("i14"), "2.4 2.5 3.11 3.12") << "Find did not mark both occurrences";
    PressKey("g", 4);
    EXPECT_EQ(Ranges("sel"), "3.11 3.12") << "Find Next did not move to the next occurrence";
    // The selection is on the last x, at 3.11, so the next search runs off the end and comes back
    // to 2.4. SetUp cleared FindBeeped, without which an earlier wrap would have kept this one
    // silent.
    PressKey("F3");
    EXPECT_EQ(Ranges("sel"), "2.4 2.5") << "F3 did not wrap to the first occurrence";
    EXPECT_EQ(WindowBeeps, 1) << "the wrap did not beep once";
    PressKey("Escape");
    EXPECT_EQ(Ranges("i14"), "") << "Escape left the find marks";
}

TEST_F(FepScriptEditorWindow, AHeldF3MovesOnceAndCopiesReachTheDisplaysClipboard) {
    SendScintilla(SCI_GOTOPOS, 21, 0);
    RefreshFepScriptEditorView();
    PressKey("f", 4);
    // The display repeats a held key as a release and a press of the same time.
    for (const char* down : {"1", "0", "1", "0"}) {
        // The same time on all four events makes the second press a repeat. PressKey's times are
        // multiples of 50, so 77777 cannot be taken for a continuation of one of its presses.
        TkCall({"::korvo::fse::on_key", kTextWidget, "F3", "0", down, "", "77777"});
    }
    // With two occurrences, a second move would wrap back to 2.4, so the selection standing at
    // 3.11 shows that exactly one press was acted on.
    EXPECT_EQ(Ranges("sel"), "3.11 3.12") << "a held F3 moved more than once";
    PressKey("c", 4);
    EXPECT_EQ(TkCall({"clipboard", "get"}), "x") << "Copy did not reach the display's clipboard";
    TkCall({"clipboard", "clear"});
    // New clipboard text replaces the copied x, so the paste cannot pass by using a private copy
    // kept from Ctrl+C. The x at 3.11 is still selected and is replaced.
    TkCall({"clipboard", "append", "--", "pasted"});
    PressKey("v", 4);
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return pasted\n") << "Paste did not take the display's clipboard";
}

TEST_F(FepScriptEditorWindow, TheMouseOverAWordStartsTheHoverTimer) {
    // Both ends of the hovered word start at -1, the value for no word, so a hit left by earlier
    // mouse movement cannot satisfy the check below.
    HoveredWordFirst = HoveredWordLast = -1;
    TkCall({kTextWidget, "yview", "2.0"});
    TkCall({"update", "idletasks"});
    const int32_t left = std::atoi(TkCall({"winfo", "rootx", kTextWidget}).c_str());
    const int32_t top = std::atoi(TkCall({"winfo", "rooty", kTextWidget}).c_str());
    std::string box = TkCall({kTextWidget, "bbox", "3.11"});
    // Everything but digits becomes a blank, so the two numbers can be read whatever punctuation
    // surrounds them in Tk's answer.
    for (char& character : box) character = std::isdigit(static_cast<unsigned char>(character)) ? character : ' ';
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%d %d", &x, &y), 2) << "the widget has no place for the word";
    // The mouse is given in screen coordinates: the widget's root position plus the character's
    // place in it, with 2 more pixels down to be inside the line.
    EditorMouseMoved(left + x, top + y + 2);
    EXPECT_EQ(HoveredWordFirst, 41) << "the word under the mouse in the scrolled view was not found";
    // KillTimer answers 1 when the timer was running, so this line is the check and also stops the
    // timer before it can fire.
    EXPECT_EQ(KillTimer(0, kHoverTimerId), 1) << "the hover timer did not start over a word";
    EditorMouseMoved(left + x + 300, top + y + 2);
    EXPECT_EQ(HoveredWordFirst, -1) << "a word is hovered past the line's end";
}

TEST_F(FepScriptEditorWindow, KeepsTheHorizontalOffsetOfTheViewAndTheWidgetInStep) {
    // A line of 400 characters is wider than the text view, so there is something to scroll
    // sideways; with kText alone both offsets could stay at 0.
    const std::string wide(400, 'w');
    SendScintilla(SCI_GOTOPOS, 0, 0);
    SendScintilla(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>((wide + "\n").c_str()));
    SendScintilla(SCI_GOTOPOS, 0, 0);
    RefreshFepScriptEditorView();
    TkCall({"update", "idletasks"});
    const int32_t charWidth = FepScriptEditorController->scintillaView->charWidth;
    TkCall({"::korvo::fse::on_scroll", kTextWidget, "xview", "scroll", "5", "units"});
    EXPECT_EQ(SendScintilla(SCI_GETXOFFSET, 0, 0), 5 * charWidth) << "scrolling the widget sideways was not taken into the view";
    SendScintilla(SCI_SETXOFFSET, 12 * static_cast<uintptr_t>(charWidth), 0);
    RefreshFepScriptEditorView();
    // Scrolling by 0 units moves nothing but makes the handler read the widget's offset back into
    // the view. Had the refresh not moved the widget, it would still stand at 5 characters and the
    // view would be set back from 12 to 5.
    TkCall({"::korvo::fse::on_scroll", kTextWidget, "xview", "scroll", "0", "units"});
    EXPECT_EQ(SendScintilla(SCI_GETXOFFSET, 0, 0), 12 * charWidth) << "the view's horizontal offset did not scroll the widget";
}

TEST_F(FepScriptEditorWindow, HighlightsTheBraceAtTheCaret) {
    // Position 28 is just before the closing bracket, at 2.11; its partner is at 2.9. The digit
    // between them stays out of the tag, hence two ranges of one character each.
    SendScintilla(SCI_GOTOPOS, 28, 0);
    RefreshFepScriptEditorView();
    EXPECT_EQ(Ranges("s34"), "2.9 2.10 2.11 2.12") << "the brackets of f(1) are not highlighted";
    EXPECT_EQ(TkCall({kTextWidget, "tag", "cget", "s34", "-background"}), "#505050") << "the brace at the caret is not on grey";
}

TEST_F(FepScriptEditorWindow, MenuItemsShowTheirCommandsAndCarryThemOut) {
    SendScintilla(SCI_GOTOPOS, 21, 0);
    RefreshFepScriptEditorView();
    // Titles and states are brought up to date by this call, so it has to come after the caret is
    // placed and before the items are read.
    ValidateFepScriptEditorMenu();
    EXPECT_GE(EditMenuIndex("Find 'x'"), 0) << "the Find item does not name the word at the caret";
    EXPECT_EQ(TkCall({kEditMenu, "entrycget", std::to_string(EditMenuIndex("Undo")), "-state"}), "disabled")
        << "Undo is enabled with nothing to undo";
    EXPECT_EQ(TkCall({kEditMenu, "entrycget", std::to_string(EditMenuIndex("Find Next")), "-state"}), "disabled")
        << "Find Next is enabled before any Find";
    EXPECT_GE(EditMenuIndex("Run 'Demo'"), 0) << "the Run item does not name the script";
    PressKey("q");
    // Undo was disabled at the last validation, and Tk ignores an invoke on a disabled item, so
    // the menu is validated again after the typing.
    ValidateFepScriptEditorMenu();
    TkCall({kEditMenu, "invoke", std::to_string(EditMenuIndex("Undo"))});
    EXPECT_EQ(DocumentText(), kText) << "the Undo item did not undo";
    TkCall({kEditMenu, "invoke", std::to_string(EditMenuIndex("Select All"))});
    // The text ends in a line feed, so its end is the start of an empty fourth line, 4.0.
    EXPECT_EQ(Ranges("sel"), "1.0 4.0") << "the Select All item did not select the text";
}

TEST_F(FepScriptEditorWindow, ShowsTheCompletionListAndTheKeyboardChoosesOneUndoableItem) {
    // Position 42 is the end of "return x"; the space and the b make a new word there for the list
    // to complete.
    SendScintilla(SCI_GOTOPOS, 42, 0);
    RefreshFepScriptEditorView();
    PressKey("space");
    PressKey("b");
    const char* items = "alpha\001beta\001bravo";
    // The 1 is the number of characters already typed, here the b. They are replaced by the chosen
    // item and not kept in front of it, which gives "beta" and not "bbeta".
    SendScintilla(SCI_AUTOCSHOW, 1, reinterpret_cast<intptr_t>(items));
    RefreshFepScriptEditorView();
    TkCall({"update"});
    EXPECT_EQ(TkCall({"wm", "state", ".korvo_completion"}), "normal") << "the completion list is not shown";
    EXPECT_EQ(TkCall({".korvo_completion.list", "size"}), "3") << "the list does not hold the three items";
    PressKey("Down");
    EXPECT_EQ(TkCall({".korvo_completion.list", "curselection"}), "1") << "Down did not highlight the next item";
    // While the list is open, Return takes the highlighted row, beta, and adds no line break to
    // the document.
    PressKey("Return");
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return x beta\n") << "the chosen item did not replace the typed word";
    TkCall({"update"});
    EXPECT_EQ(TkCall({"wm", "state", ".korvo_completion"}), "withdrawn") << "the completion list stayed after the choice";
    PressKey("z", 4);
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return x b\n") << "one undo did not take back the whole completion";
}

// Presses (and releases) the left button on a row of the completion list, at time ms.
void PressCompletionRow(int32_t row, int32_t time) {
    std::istringstream box(TkCall({".korvo_completion.list", "bbox", std::to_string(row)}));
    int32_t x = 0;
    int32_t y = 0;
    box >> x >> y;
    for (const char* event : {"<ButtonPress-1>", "<ButtonRelease-1>"}) {
        // The row's top left corner comes from bbox, and 4 pixels right and 2 down puts the
        // pointer inside the row. The explicit -time lets the caller decide whether two presses
        // are close enough to be a double click.
        TkCall({"event", "generate", ".korvo_completion.list", event, "-x", std::to_string(x + 4), "-y", std::to_string(y + 2),
            "-button", "1", "-time", std::to_string(time)});
    }
}

TEST_F(FepScriptEditorWindow, APressOnACompletionRowHighlightsItAndADoubleClickTakesIt) {
    SendScintilla(SCI_GOTOPOS, 42, 0);
    RefreshFepScriptEditorView();
    PressKey("space");
    PressKey("b");
    const char* items = "alpha\001beta\001bravo";
    SendScintilla(SCI_AUTOCSHOW, 1, reinterpret_cast<intptr_t>(items));
    RefreshFepScriptEditorView();
    TkCall({"update"});
    ASSERT_EQ(TkCall({"wm", "state", ".korvo_completion"}), "normal") << "the completion list is not shown";
    // Row 2 is bravo. The highlight has to reach the view's autocSelected as well as the listbox,
    // since the view and the widget each keep a selection.
    PressCompletionRow(2, 10000);
    EXPECT_EQ(TkCall({".korvo_completion.list", "curselection"}), "2") << "a press did not highlight its row";
    EXPECT_EQ(FepScriptEditorController->scintillaView->autocSelected, 2) << "the view does not know the pressed row";
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return x b\n") << "a single press took the item";
    // This press comes 10 seconds after the one on row 2 and so stands alone; the next follows it
    // by 100 ms on the same row and completes the double click.
    PressCompletionRow(0, 20000);
    PressCompletionRow(0, 20100);
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return x alpha\n") << "a double click did not take its row";
    TkCall({"update"});
    EXPECT_EQ(TkCall({"wm", "state", ".korvo_completion"}), "withdrawn") << "the completion list stayed after the choice";
    PressKey("z", 4);
    EXPECT_EQ(DocumentText(), "def fepscript():\n    x = f(1)\n    return x b\n") << "one undo did not take back the whole completion";
}

TEST_F(FepScriptEditorWindow, DrawsIndentationGuidesAtTheTabStopsBeforeEachLinesCode) {
    const char* text = "def f():\n\tif x:\n\t\ty = 1\n\n\t\treturn y\n\tz = 2\n";
    SendScintilla(SCI_SELECTALL, 0, 0);
    SendScintilla(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(text));
    RefreshFepScriptEditorView();
    // Second-level lines show the first level's guide; the blank line takes the next line's guides
    // and carries them on past its end (its line feed is tagged).
    EXPECT_EQ(Ranges("ig1"), "3.0 3.2 4.0 5.2") << "the guides are not over the inner lines' blanks";
    EXPECT_EQ(Ranges("ig2"), "") << "a guide was drawn at a line's own level";
    EXPECT_EQ(TkCall({kTextWidget, "tag", "cget", "ig1", "-background"}), "#606060") << "the guides are not in the guide style's colour";
    EXPECT_NE(TkCall({kTextWidget, "tag", "cget", "ig1", "-bgstipple"}), "") << "the guide tag paints its blanks solidly";
    // Tk lists tags from lowest to highest priority, and where tags overlap the higher one decides
    // the background. The guides therefore have to come after the text styles and before the
    // indicators.
    const std::string order = TkCall({kTextWidget, "tag", "names"});
    EXPECT_LT(order.find("s11"), order.find("ig1")) << "the styles' grounds cover the guides: " << order;
    EXPECT_LT(order.find("ig1"), order.find("i8")) << "the guides cover the indicators: " << order;
    // One level deeper adds a guide to that line only.
    SendScintilla(SCI_GOTOPOS, 16, 0);
    RefreshFepScriptEditorView();
    PressKey("Tab");
    EXPECT_EQ(Ranges("ig2"), "3.0 3.3") << "the deeper line did not get its second guide";
    EXPECT_EQ(Ranges("ig1"), "4.0 5.2") << "the other lines' guides changed";
}

TEST_F(FepScriptEditorWindow, AnnotatesAnErrorUnderItsLineUntilTheTextChanges) {
    // The window is already open from SetUp, so this call reopens the same file with an error to
    // show. The arguments after the file are the error's line and column and its text; -1, -1 and
    // null mean there is none.
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, 0, 8, u"NameError: name 'f' is not defined", false));
    RefreshFepScriptEditorView();
    const std::string windows = TkCall({kTextWidget, "window", "names"});
    ASSERT_NE(windows.find("annotation"), std::string::npos) << "the error was not shown";
    EXPECT_EQ(TkCall({kTextWidget + std::string(".annotation0"), "cget", "-text"}), "NameError: name 'f' is not defined")
        << "the annotation does not show the error";
    // The second line is 12 characters long, so 2.12 is its end, where the annotation is embedded
    // as a child window of the text widget.
    EXPECT_EQ(TkCall({kTextWidget, "index", kTextWidget + std::string(".annotation0")}), "2.12")
        << "an error of the first line was not annotated after the second";
    EXPECT_EQ(Ranges("i8"), "2.8 2.10") << "the error's column was not marked";
    // An embedded window takes up an index in the widget but adds nothing to what "get" returns,
    // so the annotation does not show in the text.
    EXPECT_EQ(WidgetText(), kText) << "the annotation changed the text";
    SendScintilla(SCI_GOTOPOS, 0, 0);
    // The edit is made at the very start of the text, away from the error, to show that a change
    // anywhere clears both the annotation and the mark.
    PressKey("a");
    EXPECT_EQ(TkCall({kTextWidget, "window", "names"}), "") << "editing left the error annotation";
    EXPECT_EQ(Ranges("i8"), "") << "editing left the error mark";
}

// The window starts three lines above the error, so that an error far down the file is in sight.
TEST_F(FepScriptEditorWindow, AnErrorFarDownTheFileIsInSight) {
    std::string text;
    for (int line = 0; line < 200; ++line) text += "x = " + std::to_string(line) + "\n";
    const std::filesystem::path path = ScriptsFolder() / "Demo" / "long.py";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(OpenFepScriptEditor(script_, Utf8ToWide(path.string()).c_str(), 120, 0, u"NameError", false));
    RefreshFepScriptEditorView();
    TkCall({"update", "idletasks"});
    EXPECT_EQ(TkCall({kTextWidget, "index", "@0,0"}), "118.0") << "the window does not start three lines above the error";
    EXPECT_EQ(SendScintilla(SCI_GETFIRSTVISIBLELINE, 0, 0), 117) << "the view does not start three lines above the error";
}

TEST_F(FepScriptEditorWindow, ShowsIndentationForAnIndentationErrorUntilOpenedWithout) {
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, 1, 0, u"IndentationError: unexpected indent", true));
    RefreshFepScriptEditorView();
    EXPECT_EQ(Ranges("wsspace"), "2.0 2.4 3.0 3.4") << "the indentation is not shown";
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
    RefreshFepScriptEditorView();
    EXPECT_EQ(Ranges("wsspace"), "") << "the indentation stayed visible after an opening without the request";
}

TEST_F(FepScriptEditorWindow, SwitchesBetweenTwoFilesKeepingTheirUndo) {
    std::ofstream(ScriptsFolder() / "Demo" / "helper.py", std::ios::binary) << "y = 2\n";
    RescanFepScripts(true, nullptr, nullptr);
    // The wide path is kept in a variable so that the pointer passed to the open call stays valid.
    const std::u16string helper = Utf8ToWide((ScriptsFolder() / "Demo" / "helper.py").string());
    ASSERT_TRUE(OpenFepScriptEditor(script_, helper.c_str(), -1, -1, nullptr, false));
    TkCall({"focus", "-force", kTextWidget});
    TkCall({"update"});
    EXPECT_EQ(TkCall({"wm", "title", ".korvo_fse"}), "Demo/helper.py - FepScript Editor") << "the second file is not shown";
    PressKey("k");
    // Ctrl with the grave key goes to the other open file; pressed again, it comes back to
    // helper.py.
    PressKey("grave", 4);
    EXPECT_EQ(WidgetText(), kText) << "Ctrl+` did not switch back to the first file";
    // The star shows although run.py itself is unchanged, because helper.py of the same script has
    // unsaved typing.
    EXPECT_EQ(TkCall({"wm", "title", ".korvo_fse"}), "Demo/run.py* - FepScript Editor") << "the title does not show the change in the script";
    PressKey("grave", 4);
    EXPECT_EQ(WidgetText(), "ky = 2\n") << "switching again did not show the edited file";
    PressKey("z", 4);
    EXPECT_EQ(WidgetText(), "y = 2\n") << "the edited file lost its undo in the switch";
}

std::vector<std::u16string> Questions;
int32_t AnswerYes(const char16_t* text) {
    Questions.emplace_back(text);
    return kAnswerYes;
}

// The copy's name prompt, cancelled; its default name is kept.
std::u16string PromptedName;
// Returning false cancels the prompt, so no copy is made. The text buffer holds the proposed name
// on entry and is saved for the test to compare.
bool CancelNamePrompt(const char16_t*, char16_t* text, uint32_t, const char16_t*, void (*)()) {
    PromptedName = text;
    return false;
}

TEST_F(FepScriptEditorWindow, TypingIntoALockedScriptOffersAnEditableCopy) {
    const ScopedHook<YesNoAnswerProvider> answers(SetYesNoAnswerProvider, AnswerYes);
    const ScopedHook<TextEntryAlertFunction> prompts(SetTextEntryAlert, CancelNamePrompt);
    PromptedName.clear();
    Questions.clear();
    // The lock is set on the script after SetUp opened it, so the script is opened once more with
    // the flag in place.
    script_->flags |= kFepScriptLocked;
    ASSERT_TRUE(OpenFepScriptEditor(script_, nullptr, -1, -1, nullptr, false));
    // Cleared by hand because the opening just above may have set it; only then does finding it
    // true later show that the Yes set it.
    FepScriptEditorController->justReopened = false;
    PressKey("a");
    EXPECT_EQ(DocumentText(), kText) << "a locked script's file was changed";
    // PressKey sends a press and a release, and the question may come from just one of them. The
    // ASSERT also protects the access to the first element below.
    ASSERT_EQ(Questions.size(), 1u) << "typing into a locked file did not ask once";
    EXPECT_EQ(Questions[0], u"This file is locked and cannot be edited.\n\nWould you like to create an editable copy?")
        << "the question is not the locked-file question";
    EXPECT_TRUE(FepScriptEditorController->justReopened) << "a Yes did not mark the file as reopened";
    EXPECT_EQ(PromptedName, u"Demo - Copy") << "a Yes did not ask for the copy's name";
    script_->flags &= static_cast<uint8_t>(~kFepScriptLocked);
}

// A plain TEST without the fixture: the mapping works on names alone, so it runs without a display
// too.
TEST(FepScriptEditorMenuActions, MapEachActionToItsCommandId) {
    struct Row {
        const char* action;
        int32_t id;
    };
    // The numbers are the ids the commands go by, so renumbering one breaks its row here. Saving,
    // switching files and closing map to 0, as they have no id in this table.
    const Row rows[] = {{"menuHelpCredits:", 156}, {"menuEditUndo:", 1},          {"menuEditRedo:", 2},
                        {"cut:", 3},               {"copy:", 4},                  {"paste:", 5},
                        {"delete:", 6},            {"selectAll:", 7},             {"menuEditDescPopUp:", 8},
                        {"menuEditFepScriptRef:", 9}, {"menuEditRunStop:", 10},   {"menuEditFind:", 11},
                        {"menuEditFindNext:", 12}, {"menuEditFindPrev:", 13},     {"menuFileSave:", 0},
                        {"menuViewSwitchFepScript:", 0}, {"performClose:", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(getQDEditorMenuAction(row.action), row.id) << "the menu action maps to the wrong command";
    }
}

}  // namespace
