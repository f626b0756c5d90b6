// Call placeholders in the editor's text view (no window): a chosen call item opens its placeholders
// with the parameter names marked, Tab and Shift-Tab move between the values, finishing drops the
// empty optional arguments and boxes the empty required ones; a bracket group after the word is kept
// or dropped; a hand-typed call is finished when the caret leaves it; pasted four-space groups become
// tabs in a tab-indented file; one undo takes a completion back. Items are shown and chosen through
// the view's completion list input, as the list widget does.
#include <gtest/gtest.h>

#include <string>

#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/text_edit_layer.h"

namespace {

// Takes signed arguments so that tests can pass positions and casted pointers alike; the unsigned
// cast is made here once.
intptr_t Send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    return SendScintilla(message, static_cast<uintptr_t>(wParam), lParam);
}

// Valid after ShowText has created the controller, which each test calls first.
TextEditView* View() { return FepScriptEditorController->scintillaView; }

// Gives each test a fresh text with the caret at a byte position. A call still tracked from the
// test before is finished first, since finishing can edit the text and its positions belong to the
// old one.
void ShowText(const std::string& text, int32_t caret) {
    ASSERT_TRUE(CreateFepScriptEditorController());
    FinishCallRange();
    // Scintilla ignores clearing and adding text while a document is read-only.
    Send(SCI_SETREADONLY, 0);
    Send(SCI_CLEARALL);
    Send(SCI_ADDTEXT, static_cast<intptr_t>(text.size()), reinterpret_cast<intptr_t>(text.data()));
    // Keeps the setup out of the undo history, so an undo in a test takes back the test's own
    // change and not the inserted text.
    Send(SCI_EMPTYUNDOBUFFER);
    Send(SCI_GOTOPOS, caret);
    // The call around the caret is picked up when the update is delivered, not by the caret move
    // itself.
    TextEditDeliverUpdate(View());
    for (const int32_t indicator : {kRequiredParameterIndicator, kOptionalParameterIndicator, kMissingValueIndicator}) {
        Send(SCI_SETINDICATORCURRENT, indicator);
        // Clears the range for the indicator made current just before, hence the loop over all
        // three.
        Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
    }
}

std::string ViewText() { return View()->document->bytes; }

// The bytes marked by an indicator, as '^' under them.
std::string Marks(int32_t indicator) {
    // One character per byte, with trailing blanks cut off, so an expected string ends at its last
    // mark and a text without marks gives an empty string. In "f(a=, b=)" a mark on 'a' reads as
    // two blanks and one '^'.
    std::string marks;
    for (intptr_t at = 0; at < Send(SCI_GETLENGTH); ++at) marks += Send(SCI_INDICATORVALUEAT, indicator, at) != 0 ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return marks;
}

// Shows the list with one item for the lengthEntered bytes before the caret and chooses it.
void Choose(const char* item, int32_t lengthEntered) {
    // The given number of bytes before the caret counts as already typed and is replaced by the
    // chosen item.
    Send(SCI_AUTOCSHOW, lengthEntered, reinterpret_cast<intptr_t>(item));
    TextEditChooseCompletion(View());
    TextEditDeliverUpdate(View());
}

// Also true for the step that leaves the call: Tab past the last value or Shift-Tab before the
// first is still taken, and finishes the call.
void Tab(int32_t direction) {
    EXPECT_TRUE(MoveToCallPlaceholder(direction, -1)) << "Tab in a tracked call was not taken by the placeholders";
    TextEditDeliverUpdate(View());
}

void MoveCaret(int32_t position) {
    TextEditMoveCaret(View(), position, false);
    TextEditDeliverUpdate(View());
}

int32_t Caret() { return static_cast<int32_t>(Send(SCI_GETCURRENTPOS)); }
int32_t Anchor() { return static_cast<int32_t>(Send(SCI_GETANCHOR)); }

TEST(CallPlaceholders, AFreeCallLeavesTheCaretInsideItsBracketsAndTabLeavesIt) {
    ShowText("x = g", 5);
    Choose("g(\xe2\x80\xa6)", 1);
    EXPECT_EQ(ViewText(), "x = g()") << "the ellipsis of a free call was not removed";
    EXPECT_EQ(Caret(), 6) << "the caret is not between the brackets";
    // CallStart is the position of '(' and CallEnd that of ')': in "x = g()" these are 5 and 6,
    // with the caret at 6 just before the ')'.
    EXPECT_EQ(CallStart, 5) << "the call was not tracked";
    EXPECT_EQ(CallEnd, 6);
    Tab(1);
    EXPECT_EQ(Caret(), 7) << "Tab did not move the caret after the call";
    EXPECT_EQ(CallStart, -1) << "Tab past the last argument did not finish the call";
}

TEST(CallPlaceholders, TabMovesBetweenValuesAndFinishingDropsEmptyOptionalsAndBoxesEmptyRequireds) {
    ShowText("f", 1);
    Choose("f(a=, b\xe2\x89\x88)", 1);
    EXPECT_EQ(ViewText(), "f(a=, b=)") << "the optional parameter was not rewritten with '='";
    EXPECT_EQ(Marks(kRequiredParameterIndicator), "  ^") << "the required parameter's name is not underlined";
    EXPECT_EQ(Marks(kOptionalParameterIndicator), "      ^") << "the optional parameter's name is not dotted";
    // In "f(a=, b=)" the '=' signs are at 3 and 7, so the empty values lie at 4 and 8.
    EXPECT_EQ(Caret(), 4) << "the caret is not right after 'a='";
    EXPECT_EQ(Anchor(), 4) << "the first value is not an empty selection";
    Tab(1);
    EXPECT_EQ(Caret(), 8) << "Tab did not move to the value after 'b='";
    // No value follows 'b=', so this step finishes the call. Removing ", b=" leaves "f(a=)", five
    // bytes long, which puts the caret at 5 and the box over bytes 2 and 3.
    Tab(1);
    EXPECT_EQ(ViewText(), "f(a=)") << "the empty optional argument was not removed with its comma and blank";
    EXPECT_EQ(Marks(kMissingValueIndicator), "  ^^") << "the empty required argument has no red box over 'a='";
    EXPECT_EQ(Marks(kRequiredParameterIndicator), "") << "the name marks stayed after the call was finished";
    EXPECT_EQ(Caret(), 5) << "the caret did not go after the ')'";
    EXPECT_EQ(CallStart, -1);
}

TEST(CallPlaceholders, ShiftTabSelectsThePreviousValueAndLeavesBeforeTheCall) {
    ShowText("f(a=1, b=2)", 10);
    EXPECT_EQ(CallStart, 1) << "a call around the caret was not tracked";
    // With the caret at 10 this selects the '2' of "b=2", as if Tab had reached that value. The
    // previous value, the '1', covers 4 to 5.
    Send(SCI_SETANCHOR, 9);
    Tab(-1);
    EXPECT_EQ(Anchor(), 4) << "Shift-Tab did not select the previous value";
    EXPECT_EQ(Caret(), 5) << "Shift-Tab did not select the whole previous value";
    Tab(-1);
    EXPECT_EQ(Caret(), 1) << "Shift-Tab before the first value did not put the caret before the '('";
    EXPECT_EQ(CallStart, -1) << "leaving before the first value did not finish the call";
    EXPECT_EQ(ViewText(), "f(a=1, b=2)") << "finishing a call with every value changed its text";
}

// A group with an argument wins over the item's placeholders, and the caret goes right after its
// '('. An empty group, or one of blanks alone, gives way to the placeholders, with the caret after
// 'a='.
TEST(CallPlaceholders, ABracketGroupAfterTheWordIsKeptWithArgumentsAndReplacedWhenEmpty) {
    struct Case {
        const char* text;
        const char* after;
        int32_t caret;
        int32_t callStart;
    };
    const Case cases[] = {
        {"f(x)", "f(x)", 2, 1},
        {"f()", "f(a=, b=)", 4, 1},
        {"f(  )", "f(a=, b=)", 4, 1},
    };
    for (const Case& entry : cases) {
        ShowText(entry.text, 1);
        Choose("f(a=, b\xe2\x89\x88)", 1);
        EXPECT_EQ(ViewText(), entry.after) << "completing 'f' before " << entry.text;
        EXPECT_EQ(Caret(), entry.caret) << "caret after completing 'f' before " << entry.text;
        EXPECT_EQ(CallStart, entry.callStart) << "tracked call after completing 'f' before " << entry.text;
    }
}

TEST(CallPlaceholders, AHandTypedCallIsBoxedOnLeavingWithAnEmptyValueAndUnboxedWhenFilled) {
    ShowText("print(sep=)\n", 10);
    EXPECT_EQ(CallStart, 5) << "the call around the caret was not tracked";
    // Position 10 is just before the ')' and 11 just after it, so this one step leaves the call.
    // The box covers "sep=", bytes 6 to 9.
    MoveCaret(11);
    EXPECT_EQ(Marks(kMissingValueIndicator), "      ^^^^") << "leaving 'print(sep=)' did not box 'sep='";
    MoveCaret(10);
    TextEditTypeText(View(), "1");
    TextEditDeliverUpdate(View());
    // The text is now 13 bytes long, so this goes to its very end, outside the call, where
    // finishing finds a value and takes the box away.
    MoveCaret(13);
    EXPECT_EQ(ViewText(), "print(sep=1)\n");
    EXPECT_EQ(Marks(kMissingValueIndicator), "") << "the box stayed after the value was filled in";
}

TEST(CallPlaceholders, ATypedClosingBracketFinishesTheCallItCloses) {
    ShowText("print(sep=\n", 10);
    // The call has no closing bracket until this one is typed at position 10; typing it also
    // carries the caret out of the call, with no separate caret move.
    TextEditTypeText(View(), ")");
    TextEditDeliverUpdate(View());
    EXPECT_EQ(CallStart, -1) << "the call closed by the typed ')' is still tracked";
    EXPECT_EQ(Marks(kMissingValueIndicator), "      ^^^^") << "the closed call's empty argument was not boxed";
}

TEST(CallPlaceholders, TabAtALineStartIndentsEvenInATrackedCall) {
    ShowText("f(a,\n", 5);
    // Adding the bracket moves the caret behind it, so the caret is put back to 5, the start of
    // the second line and still inside the call.
    Send(SCI_ADDTEXT, 1, reinterpret_cast<intptr_t>(")"));
    Send(SCI_GOTOPOS, 5);
    TextEditDeliverUpdate(View());
    ASSERT_EQ(CallStart, 1) << "the call around the caret was not tracked";
    // Calls the function directly, since the Tab helper expects the key to be taken. False leaves
    // the key to ordinary indentation.
    EXPECT_FALSE(MoveToCallPlaceholder(1, -1)) << "Tab at the start of a line was taken by the placeholders";
}

TEST(CallPlaceholders, PastedFourSpaceGroupsBecomeTabsOnlyInATabIndentedFile) {
    struct Case {
        const char* text;
        const char* pasted;
        const char* after;
    };
    // Eight leading blanks become two tabs. Six become one tab and two blanks, and the double
    // blank inside "a  = 1" stays, because only the indentation is converted. A paste without a
    // line end is left as it is, even in a tab-indented file.
    const Case cases[] = {
        {"def f():\n\tx = 1\n", "        a = 1\n        b = 2\n", "def f():\n\tx = 1\n\t\ta = 1\n\t\tb = 2\n"},
        {"def f():\n    x = 1\n", "        a = 1\n        b = 2\n", "def f():\n    x = 1\n        a = 1\n        b = 2\n"},
        {"def f():\n\tx = 1\n", "      a  = 1\n", "def f():\n\tx = 1\n\t  a  = 1\n"},
        {"def f():\n\tx = 1\n", "        a = 1", "def f():\n\tx = 1\n        a = 1"},
    };
    for (const Case& entry : cases) {
        ShowText(entry.text, static_cast<int32_t>(std::string(entry.text).size()));
        SetTextEditClipboardText(entry.pasted);
        Send(SCI_PASTE);
        TextEditDeliverUpdate(View());
        EXPECT_EQ(ViewText(), entry.after) << "pasting into " << entry.text;
        // Converted text is shorter than what was pasted, so the caret must follow the text as it
        // ends up.
        EXPECT_EQ(Caret(), static_cast<int32_t>(std::string(entry.after).size())) << "caret after pasting into " << entry.text;
    }
}

TEST(CallPlaceholders, OneUndoTakesBackACompletionWithItsPlaceholders) {
    ShowText("y = f", 5);
    Choose("f(a=, b\xe2\x89\x88)", 1);
    ASSERT_EQ(ViewText(), "y = f(a=, b=)");
    // Replacing the typed 'f', inserting the call and rewriting its optional parameter must form
    // one undo step; otherwise this would stop at a text in between.
    Send(SCI_UNDO);
    EXPECT_EQ(ViewText(), "y = f") << "one undo did not restore the text before the completion";
}

}  // namespace
