// The FepScript editor's text aids on fixture texts in the editor's text view (no window): Find with
// its orange marks, moving on, one beep at the first wrap and none at the next; case and whole words;
// the grey same-word marks in code and not in comments; the new line's indentation; brace highlighting;
// the hover timer started once per word, restarted on the next word and stopped off words. Beeps are
// counted by a beep hook; the hover timer is watched by putting a sentinel timer of the same id in its
// place and running the due timers.
#include <gtest/gtest.h>

#include <string>

#include "platform/status_hooks.h"
#include "platform/timers.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "support/scoped_hook.h"

namespace {

int32_t Beeps = 0;
void CountBeep(int32_t) { ++Beeps; }

int32_t SentinelRuns = 0;
void Sentinel(LoopTimer*, void*) {
    ++SentinelRuns;
    KillTimer(0, kHoverTimerId);
}

intptr_t SendToView(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

void ShowWithCaret(const std::string& text, int32_t caret) {
    ASSERT_TRUE(CreateFepScriptEditorController());
    SendToView(SCI_SETREADONLY, 0);
    SendToView(SCI_CLEARALL);
    SendToView(SCI_ADDTEXT, static_cast<intptr_t>(text.size()), reinterpret_cast<intptr_t>(text.data()));
    SendToView(SCI_EMPTYUNDOBUFFER);
    SendToView(SCI_GOTOPOS, caret);
    FindText.clear();
    FindBeeped = false;
}

void Select(int32_t start, int32_t end) {
    SendToView(SCI_SETSELECTIONSTART, start);
    SendToView(SCI_SETSELECTIONEND, end);
}

std::string AidedText() {
    std::string buffer(static_cast<size_t>(SendToView(SCI_GETLENGTH)) + 1, '\0');
    SendToView(SCI_GETTEXT, static_cast<intptr_t>(buffer.size()), reinterpret_cast<intptr_t>(buffer.data()));
    buffer.pop_back();
    return buffer;
}

// The positions of text marked by an indicator, as a string of '^' under the marked bytes.
std::string MarksOf(int32_t indicator) {
    std::string marks;
    for (intptr_t at = 0; at < SendToView(SCI_GETLENGTH); ++at) marks += SendToView(SCI_INDICATORVALUEAT, indicator, at) != 0 ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return marks;
}

TEST(EditorTextAids, FindSelectsMarksMovesOnAndBeepsOnceAtTheWrap) {
    const ScopedHook<SystemBeepHook> beeps(SetSystemBeepHook, CountBeep);
    Beeps = 0;
    ShowWithCaret("foo foobar foo", 1);
    FindInScript(true, 1, false);
    EXPECT_EQ(SendToView(SCI_GETSELECTIONSTART), 0) << "the first Find did not select the word at the caret";
    EXPECT_EQ(SendToView(SCI_GETSELECTIONEND), 3) << "the first Find did not select the whole word";
    EXPECT_EQ(MarksOf(kFindIndicator), "^^^        ^^^") << "the whole-word occurrences were not marked in orange";
    EXPECT_EQ(FindText, "foo") << "the searched text was not kept for Find Next";
    FindInScript(true, 1, false);
    EXPECT_EQ(SendToView(SCI_GETSELECTIONSTART), 11) << "Find on a marked word did not move to the next occurrence";
    EXPECT_EQ(Beeps, 0) << "a search that found something beeped";
    FindInScript(true, 1, true);
    EXPECT_EQ(SendToView(SCI_GETSELECTIONSTART), 0) << "Find Next after the last occurrence did not wrap to the first";
    EXPECT_EQ(Beeps, 1) << "the wrap did not beep once";
    FindInScript(true, 1, true);
    FindInScript(true, 1, true);
    EXPECT_EQ(SendToView(SCI_GETSELECTIONSTART), 0) << "the second wrap did not reach the first occurrence";
    EXPECT_EQ(Beeps, 1) << "the second wrap beeped again";
    FindInScript(true, -1, true);
    EXPECT_EQ(SendToView(SCI_GETSELECTIONSTART), 11) << "Find Previous from the first occurrence did not wrap to the last";
}

TEST(EditorTextAids, FindMarksOnlyWholeWordsOfTheSameCase) {
    ShowWithCaret("foo Foo Foobar", 0);
    Select(4, 7);
    FindInScript(true, 1, false);
    EXPECT_EQ(MarksOf(kFindIndicator), "    ^^^") << "Find marked other cases or parts of words";
}

TEST(EditorTextAids, SameWordMarksFollowTheCaretInCodeOnly) {
    ShowWithCaret("foo = 1\n# foo\nx = 'foo'\nfoo", 1);
    FindInScript(false, 0, false);
    EXPECT_EQ(MarksOf(kSameWordIndicator), "^^^       ^^^      ^^^  ^^^") << "the word at the caret was not marked everywhere";
    SendToView(SCI_GOTOPOS, 11);
    FindInScript(false, 0, false);
    EXPECT_EQ(MarksOf(kSameWordIndicator), "") << "the grey marks stayed with the caret in a comment";
    SendToView(SCI_GOTOPOS, 1);
    FindInScript(false, 0, false);
    SendToView(SCI_GOTOPOS, 20);
    FindInScript(false, 0, false);
    EXPECT_EQ(MarksOf(kSameWordIndicator), "") << "the grey marks stayed with the caret in a string";
}

TEST(EditorTextAids, IndentsTheNewLine) {
    const std::string deep(994, ' ');
    const std::string shallow(993, ' ');
    struct Row {
        const char* name;
        std::string before;   // the text, the caret at its end, before the line feed is typed
        std::string after;    // the text afterwards
    };
    const Row rows[] = {
        {"after a colon, a tab", "def f(x):", "def f(x):\n\t"},
        {"an unclosed bracket, four spaces more", "    x = (1,", "    x = (1,\n        "},
        {"closed brackets, the same", "\treturn f(a)", "\treturn f(a)\n\t"},
        {"a first continuation", "x = 1 + \\", "x = 1 + \\\n\t"},
        {"a second continuation, the same", "x = 1 + \\\n    2 + \\", "x = 1 + \\\n    2 + \\\n    "},
        {"a colon in a comment, the same", "  if a:  # why:", "  if a:  # why:\n  "},
        {"993 characters get one level", shallow + "if x:", shallow + "if x:\n" + shallow + "    "},
        {"994 characters get none", deep + "if x:", deep + "if x:\n" + deep},
        {"after an empty line, nothing", "", "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWithCaret(row.before, static_cast<int32_t>(row.before.size()));
        TextEditTypeText(FepScriptEditorController->scintillaView, "\n");
        EXPECT_EQ(AidedText(), row.after) << "the new line got the wrong indentation";
    }
    ShowWithCaret("if a:b", 5);
    TextEditTypeText(FepScriptEditorController->scintillaView, "\n");
    EXPECT_EQ(AidedText(), "if a:\n\tb") << "a line split after a colon was not indented";
    SendToView(SCI_UNDO);
    EXPECT_EQ(AidedText(), "if a:\nb") << "undo did not take back the indentation first";
}

TEST(EditorTextAids, HighlightsBracesInCodeOnly) {
    TextEditView* view = nullptr;
    struct Row {
        const char* name;
        std::string text;
        int32_t caret;
        int32_t first;
        int32_t second;
    };
    const Row rows[] = {
        {"before the closing bracket", "f(a)", 3, 3, 1},
        {"at the end of an unclosed call", "f(a", 3, 1, -1},
        {"inside a nested call", "g(f(a), b", 8, 1, -1},
        {"a bracket in a string", "x = '(' + a", 11, -1, -1},
        {"the caret in a string nothing changes", "x = '(a'", 7, 77, 78},
        {"in a comment nothing changes", "# f(a)", 5, 77, 78},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWithCaret(row.text, row.caret);
        view = FepScriptEditorController->scintillaView;
        SendToView(SCI_BRACEHIGHLIGHT, 77, 78);
        HighlightBraces(row.caret, row.text.substr(0, static_cast<size_t>(row.caret)));
        EXPECT_EQ(view->braceFirst, row.first) << "the wrong brace is highlighted";
        EXPECT_EQ(view->braceSecond, row.second) << "the brace's match is wrong";
    }
    ShowWithCaret("f(a)", 3);
    HighlightBraces(3, "f(a");
    EXPECT_EQ(view->styles[STYLE_BRACELIGHT].back, 0x505050u) << "the brace at the caret is not on grey";
    EXPECT_EQ(view->styles[STYLE_BRACEBAD].fore, 0x0000ffu) << "an unmatched brace is not red";
}

// Puts the view on cell metrics of its own (8 by 16 pixels from the left edge, not scrolled) while it
// lives: once an earlier test of the process started Tk, the editor's view measures points in its
// window's text widget instead, and a test of the window may have left it scrolled. The widget's measured metrics come back at the end, since the widget measures its font
// only when the font changes and later tests of the window scroll by them.
class CellGeometry {
public:
    explicit CellGeometry(TextEditView* view)
        : view_(view), positionAtPoint_(view->positionAtPoint), pointOfPosition_(view->pointOfPosition),
          charWidth_(view->charWidth), lineHeight_(view->lineHeight), textLeft_(view->textLeft),
          xOffset_(view->xOffset), firstVisibleLine_(view->firstVisibleLine) {
        view->positionAtPoint = nullptr;
        view->pointOfPosition = nullptr;
        view->charWidth = 8;
        view->lineHeight = 16;
        view->textLeft = 0;
        view->xOffset = 0;
        view->firstVisibleLine = 0;
    }
    ~CellGeometry() {
        view_->positionAtPoint = positionAtPoint_;
        view_->pointOfPosition = pointOfPosition_;
        view_->charWidth = charWidth_;
        view_->lineHeight = lineHeight_;
        view_->textLeft = textLeft_;
        view_->xOffset = xOffset_;
        view_->firstVisibleLine = firstVisibleLine_;
    }
    CellGeometry(const CellGeometry&) = delete;
    CellGeometry& operator=(const CellGeometry&) = delete;

private:
    TextEditView* view_;
    TextEditPositionAtPoint positionAtPoint_;
    TextEditPointOfPosition pointOfPosition_;
    int32_t charWidth_;
    int32_t lineHeight_;
    int32_t textLeft_;
    int32_t xOffset_;
    int32_t firstVisibleLine_;
};

TEST(EditorTextAids, HoverTimerStartsOncePerWordAndStopsOffWords) {
    ShowWithCaret("alpha beta\n", 0);
    TextEditView* view = FepScriptEditorController->scintillaView;
    const CellGeometry cells(view);
    HoveredWordFirst = HoveredWordLast = -1;
    HoverLastX = HoverLastY = 0;
    SentinelRuns = 0;
    // Points are moved 2 pixels right by the margins: column = (x + 2) / 8.
    TrackHoverWord(6, 4);
    EXPECT_EQ(HoveredWordFirst, 0) << "the word under the mouse was not taken";
    EXPECT_EQ(HoveredWordLast, 4) << "the hovered word does not end with 'alpha'";
    EXPECT_EQ(KillTimer(0, kHoverTimerId), 1) << "the hover timer did not start on a word";

    SetTimer(0, kHoverTimerId, 0, Sentinel);
    TrackHoverWord(14, 4);
    RunDueTimers();
    EXPECT_EQ(SentinelRuns, 1) << "moving along one word started the hover timer again";

    SetTimer(0, kHoverTimerId, 0, Sentinel);
    TrackHoverWord(50, 4);
    RunDueTimers();
    EXPECT_EQ(SentinelRuns, 1) << "moving to the next word did not restart the hover timer";
    EXPECT_EQ(HoveredWordFirst, 6) << "the next word was not taken";
    EXPECT_EQ(KillTimer(0, kHoverTimerId), 1) << "the hover timer does not run for the next word";

    SetTimer(0, kHoverTimerId, 0, Sentinel);
    TrackHoverWord(38, 4);
    EXPECT_EQ(KillTimer(0, kHoverTimerId), 0) << "the hover timer still runs off words";
    EXPECT_EQ(HoveredWordFirst, -1) << "a word is still hovered off words";
}

}  // namespace
