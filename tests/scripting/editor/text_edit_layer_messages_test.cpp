// The script editor's text-editing layer driven by message sequences, with no window: byte positions
// in multi-byte text, one undo step per undo action and per run of typing, the save point
// notifications, refused changes of a read-only document, whole-word and case-sensitive searches in
// the target and from the search anchor, brace matching across lines, and two counted documents
// swapped under one view with their undo histories kept. Notifications are recorded by the view's
// notification procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/editor/text_edit_layer.h"

namespace {

// Sends editing messages to a view without a window and compares the text, positions and
// notifications that come back. The view's notification procedure is a plain function, so what it
// receives goes into this shared list, which the fixture empties before each test. A test that
// counts notifications empties it again once its starting text is in place, so that only the later
// steps are counted. Messages go through Send, while typing, caret moves and deletions call the
// layer's functions directly, as a key press would.
std::vector<TextEditNotification> Received;

void Record(TextEditView*, const TextEditNotification& notification) { Received.push_back(notification); }

// Counts since the list was last cleared, so the result depends on where a test clears it.
int32_t CountOf(int32_t code) {
    int32_t count = 0;
    for (const TextEditNotification& notification : Received) count += notification.code == code ? 1 : 0;
    return count;
}

// Each test gets a view of its own with an empty document, so undo history, marks and search
// settings do not carry over.
class TextEditLayer : public testing::Test {
protected:
    void SetUp() override {
        Received.clear();
        view_ = CreateTextEditView();
        view_->notify = Record;
    }
    void TearDown() override { DestroyTextEditView(view_); }

    // Pointers travel as integers in the last argument, so whatever they point to must outlive the
    // call.
    intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return TextEditMessage(view_, message, wParam, lParam);
    }
    // Passes the length along with the bytes and inserts at the caret, which ends up after them.
    // Replace passes a zero-terminated string instead and puts it in place of the selection.
    void Add(const std::string& text) { Send(SCI_ADDTEXT, text.size(), reinterpret_cast<intptr_t>(text.data())); }
    void Replace(const std::string& text) { Send(SCI_REPLACESEL, 0, reinterpret_cast<intptr_t>(text.c_str())); }
    std::string Text() {
        // One byte longer than the text, because the message also writes a terminating zero; that
        // byte is dropped again before returning.
        std::string buffer(static_cast<size_t>(Send(SCI_GETLENGTH)) + 1, '\0');
        Send(SCI_GETTEXT, buffer.size(), reinterpret_cast<intptr_t>(buffer.data()));
        buffer.pop_back();
        return buffer;
    }

    TextEditView* view_ = nullptr;
};

// The first line takes 7 bytes, as 'é' needs two, so the second starts at 7. There 'n' is at 7,
// 'a' at 8, 'ï' at 9 and 10, 'v' at 11, 'e' at 12 and the line feed at 13, which makes 14 in all.
TEST_F(TextEditLayer, CountsPositionsInBytesOfMultiByteText) {
    Add("é = 1\nnaïve\n");
    EXPECT_EQ(Send(SCI_GETLENGTH), 14) << "the length is not counted in UTF-8 bytes";
    EXPECT_EQ(Send(SCI_GETCURRENTPOS), 14) << "the caret did not end after the added bytes";
    EXPECT_EQ(Send(SCI_POSITIONFROMLINE, 1), 7) << "the second line does not start after the first line's bytes";
    EXPECT_EQ(Send(SCI_LINEFROMPOSITION, 9), 1) << "a byte inside 'naïve' was placed on the wrong line";
    EXPECT_EQ(Send(SCI_LINELENGTH, 1), 7) << "a line's length is not its bytes with the line feed";
    // The byte may come back as a negative number where char is signed, so it is cast before
    // comparing.
    EXPECT_EQ(static_cast<unsigned char>(Send(SCI_GETCHARAT, 0)), 0xc3u) << "the first byte of 'é' was not answered";
    EXPECT_EQ(Send(SCI_WORDENDPOSITION, 7, 1), 13) << "a word with a multi-byte letter ended inside it";
    EXPECT_EQ(TextEditPositionAfter(view_, 0), 2) << "moving right from 'é' stopped inside the character";
    EXPECT_EQ(TextEditPositionBefore(view_, 11), 9) << "moving left over 'ï' stopped inside the character";
    // Three characters lie before position 11 on its line, n, a and ï, though they take four
    // bytes.
    EXPECT_EQ(TextEditColumnOf(view_, 11), 3) << "the column of a position counts bytes instead of characters";
}

TEST_F(TextEditLayer, TakesBackAnUndoActionAndARunOfTypingInOneStep) {
    Add("alpha\n");
    // Makes the starting text permanent, so that the check for nothing left to undo sees only the
    // action that follows.
    Send(SCI_EMPTYUNDOBUFFER);
    Send(SCI_BEGINUNDOACTION);
    Replace("beta ");
    // Moving the caret between the two insertions keeps them from being adjacent, so only the
    // grouping can join them into one step.
    Send(SCI_GOTOPOS, 0);
    Replace("# ");
    Send(SCI_ENDUNDOACTION);
    ASSERT_EQ(Text(), "# alpha\nbeta ");
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "alpha\n") << "one undo did not take back the whole undo action";
    EXPECT_EQ(Send(SCI_CANUNDO), 0) << "something was left to undo before the action";
    Send(SCI_REDO);
    EXPECT_EQ(Text(), "# alpha\nbeta ") << "one redo did not bring the whole action back";

    // The caret is placed explicitly, so the typing does not depend on where the redo left it.
    TextEditMoveCaret(view_, static_cast<int32_t>(Send(SCI_GETLENGTH)), false);
    TextEditTypeText(view_, "x");
    TextEditTypeText(view_, "y");
    TextEditTypeText(view_, "z");
    // The list was not cleared in this test, so a total of exactly 3 also shows that added and
    // replaced text is not announced as typed.
    EXPECT_EQ(CountOf(SCN_CHARADDED), 3) << "typed characters were not each announced";
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "# alpha\nbeta ") << "a run of typed characters did not undo in one step";
    TextEditTypeText(view_, "p");
    // Going away and coming back leaves the caret where it was, yet it must end the run: the undo
    // takes back only "q" and leaves "p".
    TextEditMoveCaret(view_, 0, false);
    TextEditMoveCaret(view_, static_cast<int32_t>(Send(SCI_GETLENGTH)), false);
    TextEditTypeText(view_, "q");
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "# alpha\nbeta p") << "typing after the caret moved joined the earlier typing";
}

TEST_F(TextEditLayer, SendsTheSavePointNotificationsOnlyWhenTheStateChanges) {
    Add("text");
    Send(SCI_SETSAVEPOINT);
    Received.clear();
    // Two additions make two undo steps, but only the first leaves the save point. The first undo
    // gives "text!", which is still modified, and the second gives "text".
    Add("!");
    Add("?");
    EXPECT_EQ(CountOf(SCN_SAVEPOINTLEFT), 1) << "leaving the save point was not announced exactly once";
    Send(SCI_UNDO);
    EXPECT_EQ(CountOf(SCN_SAVEPOINTREACHED), 0) << "the save point was announced one step too early";
    Send(SCI_UNDO);
    EXPECT_EQ(CountOf(SCN_SAVEPOINTREACHED), 1) << "undoing back to the save point was not announced";
    EXPECT_EQ(Send(SCI_GETMODIFY), 0) << "the text at its save point counts as modified";
    Send(SCI_REDO);
    EXPECT_EQ(CountOf(SCN_SAVEPOINTLEFT), 2) << "redoing away from the save point was not announced";
    Send(SCI_UNDO);
    // A new edit made at the save point discards the redo steps beyond it, but the save point
    // itself must survive and be reached again by one undo.
    Add("other");
    Send(SCI_UNDO);
    EXPECT_EQ(Send(SCI_GETMODIFY), 0) << "after a new edit the save point no longer came back";
}

TEST_F(TextEditLayer, RefusesEveryChangeOfAReadOnlyDocument) {
    Add("keep");
    // Set only after the text is in, since adding it would be refused too.
    Send(SCI_SETREADONLY, 1);
    Received.clear();
    Add("x");
    Replace("y");
    Send(SCI_CLEARALL);
    TextEditTypeText(view_, "z");
    TextEditDeleteCharacter(view_, true);
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "keep") << "a read-only document was changed";
    // One announcement for each of the six attempts above, the undo among them although it types
    // nothing new.
    EXPECT_EQ(CountOf(SCN_MODIFYATTEMPTRO), 6) << "not every refused change was announced";
    EXPECT_EQ(CountOf(SCN_MODIFIED), 0) << "a refused change was reported as a modification";
    EXPECT_EQ(CountOf(SCN_CHARADDED), 0) << "a refused character was reported as typed";
}

TEST_F(TextEditLayer, ReportsModificationsWithTheirPlaceAndLinesUnlessMasked) {
    Add("ab");
    Received.clear();
    Send(SCI_GOTOPOS, 1);
    // Four bytes with two line feeds go in after "a", giving position 1, length 4 and two lines
    // added.
    Replace("1\n2\n");
    ASSERT_EQ(CountOf(SCN_MODIFIED), 1);
    // The type is a set of bits that may carry others as well, so only the insertion bit is
    // compared. Using the last entry requires the modification to be the final notification of the
    // edit.
    EXPECT_EQ(Received.back().modificationType & SC_MOD_INSERTTEXT, SC_MOD_INSERTTEXT) << "an insertion was not typed as one";
    EXPECT_EQ(Received.back().position, 1) << "the insertion's position is wrong";
    EXPECT_EQ(Received.back().length, 4) << "the insertion's length is wrong";
    EXPECT_EQ(Received.back().linesAdded, 2) << "the lines added are wrong";
    Send(SCI_SETMODEVENTMASK, SC_MOD_DELETETEXT);
    Replace("x");
    EXPECT_EQ(CountOf(SCN_MODIFIED), 1) << "an insertion was reported although the mask leaves it out";
    // Undoing the masked insertion removes "x", and a removal passes the mask, so the count rises
    // from 1 to 2.
    Send(SCI_UNDO);
    EXPECT_EQ(CountOf(SCN_MODIFIED), 2) << "the deletion of an undo was not reported";
    EXPECT_NE(Received.back().modificationType & SC_PERFORMED_UNDO, 0) << "an undo's change was not marked as undo";
}

TEST_F(TextEditLayer, SearchesTheTargetByWholeWordAndCase) {
    Add("foo foobar Foo _foo foo");
    struct Row {
        const char* name;
        const char* needle;
        int32_t flags;
        std::vector<intptr_t> found;
    };
    // The word starts are at 0, 4, 11, 15 and 20. The "foo" at 16 is no whole word because the
    // underscore before it counts as a word character. "bar " does occur at 7, but in the middle
    // of foobar, so the whole-word search must not give it.
    const Row rows[] = {
        {"plain", "foo", 0, {0, 4, 11, 16, 20}},
        {"match case", "foo", SCFIND_MATCHCASE, {0, 4, 16, 20}},
        {"whole word", "foo", SCFIND_WHOLEWORD, {0, 11, 20}},
        {"whole word and case", "foo", SCFIND_WHOLEWORD | SCFIND_MATCHCASE, {0, 20}},
        {"capitalised", "Foo", SCFIND_WHOLEWORD | SCFIND_MATCHCASE, {11}},
        {"absent", "bar ", SCFIND_WHOLEWORD, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<intptr_t> found;
        Send(SCI_TARGETWHOLEDOCUMENT);
        Send(SCI_SETSEARCHFLAGS, static_cast<uintptr_t>(row.flags));
        const std::string needle = row.needle;
        // A match narrows the target to itself, so before the next round the target is widened to
        // the whole text and its start moved one past the match. Without that step the same match
        // would be found forever. A negative result ends the loop.
        for (intptr_t at; (at = Send(SCI_SEARCHINTARGET, needle.size(), reinterpret_cast<intptr_t>(needle.c_str()))) >= 0;) {
            found.push_back(at);
            EXPECT_EQ(Send(SCI_GETTARGETEND), at + static_cast<intptr_t>(needle.size())) << "the target does not hold the match";
            Send(SCI_TARGETWHOLEDOCUMENT);
            Send(SCI_SETTARGETSTART, static_cast<uintptr_t>(at + 1));
        }
        EXPECT_EQ(found, row.found) << "the matches found in the target are wrong";
    }
}

TEST_F(TextEditLayer, SearchesOnFromTheAnchorAndSelectsTheMatch) {
    Add("one two one two one");
    const char* needle = "one";
    // Position 1 lies inside the first "one", so the search forward has to skip that word and find
    // the one at 8.
    Send(SCI_GOTOPOS, 1);
    Send(SCI_SEARCHANCHOR);
    EXPECT_EQ(Send(SCI_SEARCHNEXT, SCFIND_MATCHCASE, reinterpret_cast<intptr_t>(needle)), 8)
        << "the next match after the anchor was not found";
    EXPECT_EQ(Send(SCI_GETSELECTIONSTART), 8) << "the match was not selected";
    EXPECT_EQ(Send(SCI_GETSELECTIONEND), 11) << "the selection does not end with the match";
    // Anchored again from the selected match at 8, so the search backwards must give the one
    // before it, at 0, and not the selection itself.
    Send(SCI_SEARCHANCHOR);
    EXPECT_EQ(Send(SCI_SEARCHPREV, SCFIND_MATCHCASE, reinterpret_cast<intptr_t>(needle)), 0)
        << "the previous match before the anchor was not found";
    // Inside the last "one", which starts at 16, so nothing complete follows.
    Send(SCI_GOTOPOS, 17);
    Send(SCI_SEARCHANCHOR);
    EXPECT_EQ(Send(SCI_SEARCHNEXT, SCFIND_MATCHCASE, reinterpret_cast<intptr_t>(needle)), -1)
        << "a match was found past the last one";
    EXPECT_EQ(Send(SCI_GETCURRENTPOS), 17) << "a failed search moved the caret";
}

TEST_F(TextEditLayer, MatchesBracesAcrossLines) {
    Add("f(a,\n  [b, {c}],\n  d)\n)");
    struct Row {
        const char* name;
        intptr_t brace;
        intptr_t match;
    };
    // Counting line feeds as one byte each, the outer pair is at 1 and 20, the square one at 7 and
    // 14 and the curly one at 11 and 13. The last bracket, at 22, has no partner. No match is -1,
    // since 0 is a valid position.
    const Row rows[] = {
        {"opening round", 1, 20}, {"closing round", 20, 1}, {"square", 7, 14}, {"curly", 11, 13},
        {"unmatched closing", 22, -1}, {"not a brace", 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Send(SCI_BRACEMATCH, static_cast<uintptr_t>(row.brace)), row.match) << "the brace's match is wrong";
    }
}

TEST_F(TextEditLayer, KeepsEachSwappedDocumentWithItsOwnUndo) {
    Add("first");
    TextEditDocument* first = reinterpret_cast<TextEditDocument*>(Send(SCI_GETDOCPOINTER));
    // A reference of the test's own: the view lets go of a document when another is set, which
    // would otherwise free this one.
    Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<intptr_t>(first));
    TextEditDocument* second = reinterpret_cast<TextEditDocument*>(Send(SCI_CREATEDOCUMENT, 1024, 0));
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(second));
    // Creating the document gave the test one reference and showing it gave the view another.
    // Giving up the first leaves the view as the sole holder.
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(second));
    EXPECT_EQ(Text(), "") << "a new document is not empty";
    Add("second");

    // The same exchange in the other direction: hold the document about to be hidden, show the
    // other, then give up the test's hold on the one now shown.
    Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<intptr_t>(second));
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(first));
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(first));
    EXPECT_EQ(Text(), "first") << "the first document lost its text while another was shown";
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "") << "the first document's own undo was not kept";
    // Read straight from the document, because the view shows the other one; the reference taken
    // above keeps it alive.
    EXPECT_EQ(second->bytes, "second") << "undo in one document changed the other";

    Send(SCI_ADDREFDOCUMENT, 0, reinterpret_cast<intptr_t>(first));
    Send(SCI_SETDOCPOINTER, 0, reinterpret_cast<intptr_t>(second));
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(second));
    Send(SCI_UNDO);
    EXPECT_EQ(Text(), "") << "the second document's undo was lost in the swap";
    // The view now holds the second document, so the only reference left on the first is the
    // test's own, and the release below frees it.
    EXPECT_EQ(first->referenceCount, 1) << "the document not shown is not held by exactly one reference";
    Send(SCI_RELEASEDOCUMENT, 0, reinterpret_cast<intptr_t>(first));
}

TEST_F(TextEditLayer, KeepsIndicatorsOnTheirTextThroughEdits) {
    Add("mark here");
    // Filling and clearing work on the current indicator, whereas asking for a value names the
    // indicator itself.
    Send(SCI_SETINDICATORCURRENT, 14);
    Send(SCI_INDICATORFILLRANGE, 5, 4);
    Send(SCI_GOTOPOS, 0);
    // Three bytes go in before the mark, moving it from 5 through 8 to 8 through 11. Position 8 is
    // therefore still marked and position 5 no longer is.
    Replace(">> ");
    EXPECT_EQ(Send(SCI_INDICATORVALUEAT, 14, 8), 1) << "a mark did not move with its text";
    EXPECT_EQ(Send(SCI_INDICATORVALUEAT, 14, 5), 0) << "a mark stayed at the old place";
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
    EXPECT_EQ(Send(SCI_INDICATORVALUEAT, 14, 9), 0) << "clearing the whole text left a mark";
}

}  // namespace
