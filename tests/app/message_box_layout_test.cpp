// Message boxes as the user sees them: the text split at its first blank line into message and
// detail, the buttons and style of each type, the answer of each button, information boxes deferred
// during a drawing pass and shown after it, and boxes and questions from a worker dropped or answered
// No.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"
#include "platform/main_queue.h"
#include "platform/message_box.h"
#include "platform/message_by_key.h"
#include "scripting/host/command_contexts.h"
#include "support/shown_messages.h"

namespace {

// Tests message boxes at two levels. The layout tests call MakeAlertLayout and
// AlertAnswerForButton directly, with nothing shown. The fixture tests go through ShowMessage,
// ShowMessageByKey and AskYesNo, with RecordAlert standing in for the screen and adding each text
// to alertsShown. A deferred box reaches that list only when DrainMainQueue runs, so the tests
// look at the list before or after draining, depending on what they prove.
std::vector<std::u16string> alertsShown;
// Gives the same answer to boxes and questions alike, which lets a test see how a question treats
// an answer that is neither Yes nor No. The text must not be null, since a string is built from
// it.
int32_t RecordAlert(const char16_t* text, const char16_t*, int32_t) {
    alertsShown.push_back(text);
    return kAlertOk;
}

class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        alertsShown.clear();
        ClearShownMessages();
        previous = SetAlertAnswerProvider(RecordAlert);
    }
    void TearDown() override {
        SetAlertAnswerProvider(previous);
        // The main queue outlives the fixture, so work left in it would otherwise run during a
        // later test.
        DrainMainQueue();
    }
    AlertAnswerProvider previous = nullptr;
};

}  // namespace

TEST(MessageBoxLayout, TheFirstBlankLineSplitsMessageFromDetail) {
    struct Row {
        const char* name;
        const char16_t* text;
        std::u16string message;
        std::u16string detail;
    };
    // In the first row the cut falls at the two line breaks, and the detail also loses its three
    // leading spaces and its final line break. In the third row the detail keeps its own blank
    // line, because splitting stops after the first one.
    const Row kRows[] = {
        {"paragraph after a blank line", u"First line.\n\n   Second paragraph\nwith two lines.\n", u"First line.",
         u"Second paragraph\nwith two lines."},
        {"a single line break stays in the message", u"One\nTwo", u"One\nTwo", u""},
        {"only the first blank line splits", u"A\n\nB\n\nC", u"A", u"B\n\nC"},
        {"no text", nullptr, u"", u""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const AlertLayout layout = MakeAlertLayout(row.text, nullptr, 0, nullptr);
        EXPECT_EQ(layout.message, row.message) << "the box's message text is wrong";
        EXPECT_EQ(layout.detail, row.detail) << "the box's informative text is wrong";
        EXPECT_EQ(layout.caption, u"") << "a missing caption was not shown empty";
    }
}

TEST(MessageBoxLayout, EachTypeHasItsButtonsStyleAndAnswers) {
    struct Row {
        const char* name;
        uint32_t type;
        std::vector<std::u16string> buttons;
        bool isCritical;
        std::vector<int32_t> answers;  // for pressing each button, then for a dismissal
    };
    // The style is not a plain test of bit 0x10: 0x30 and 0x50 both contain that bit and still
    // must not be critical. The buttons follow the low part, so 0x24 gives Yes and No as its 4
    // asks, and 15 falls back to a lone OK.
    const Row kRows[] = {
        {"0 OK", 0, {u"OK"}, false, {kAlertOk, kAlertOk}},
        {"1 OK Cancel", 1, {u"OK", u"Cancel"}, false, {kAlertOk, kAlertCancel, kAlertCancel}},
        {"2 OK", 2, {u"OK"}, false, {kAlertOk, kAlertOk}},
        {"3 Yes No Cancel", 3, {u"Yes", u"No", u"Cancel"}, false, {kAlertYes, kAlertNo, kAlertCancel, kAlertCancel}},
        {"0x24 question", 0x24, {u"Yes", u"No"}, false, {kAlertYes, kAlertNo, kAlertNo}},
        {"0x10 critical", 0x10, {u"OK"}, true, {kAlertOk, kAlertOk}},
        {"0x30 informational", 0x30, {u"OK"}, false, {kAlertOk, kAlertOk}},
        {"0x50 informational", 0x50, {u"OK"}, false, {kAlertOk, kAlertOk}},
        {"15 OK", 15, {u"OK"}, false, {kAlertOk, kAlertOk}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const AlertLayout layout = MakeAlertLayout(u"Text", u"Title", row.type, nullptr);
        EXPECT_EQ(layout.buttons, row.buttons) << "the box has the wrong buttons";
        EXPECT_EQ(layout.isCritical, row.isCritical) << "the box has the wrong style";
        EXPECT_EQ(layout.caption, u"Title") << "the caption is not the window title";
        for (size_t press = 0; press < row.answers.size(); ++press) {
            // Each row has one answer more than it has buttons, and that last one is asked for
            // with index -1, a dismissal. For type 1 the indexes are 0, 1 and -1, giving OK,
            // Cancel and Cancel.
            const int32_t index = press < row.buttons.size() ? static_cast<int32_t>(press) : -1;
            EXPECT_EQ(AlertAnswerForButton(row.type, index), row.answers[press])
                << "button " << index << " gave the wrong answer";
        }
    }
}

TEST(MessageBoxLayout, CallerTitlesReplaceOkAndCancel) {
    // Type 1 has two buttons, so two titles are passed. Answers depend on type and index alone, so
    // Discard still answers as Cancel.
    const char16_t* titles[] = {u"Keep", u"Discard"};
    const AlertLayout layout = MakeAlertLayout(u"Keep the take?", nullptr, 1, titles);
    EXPECT_EQ(layout.buttons, (std::vector<std::u16string>{u"Keep", u"Discard"})) << "the caller's titles were lost";
    EXPECT_EQ(AlertAnswerForButton(1, 0), kAlertOk) << "the first title did not answer 1";
    EXPECT_EQ(AlertAnswerForButton(1, 1), kAlertCancel) << "the second title did not answer 2";
}

TEST_F(MessageBoxes, BoxesOfADrawingPassAreShownAfterIt) {
    // Each test that changes the command ends the current one first and leaves an ordinary one
    // open, so the next such test can start the same way.
    EndAppCommand();
    BeginAppCommand(true, true);  // a drawing pass
    ShowMessage(0, u"first", 0);
    ShowMessageByKey(0, "NO_SUCH_KEY_FOR_TEST");
    EXPECT_TRUE(alertsShown.empty()) << "a box was shown inside the drawing pass";
    // The count rises when a box is requested, not when it appears, so it is already 2 while
    // alertsShown is empty.
    EXPECT_EQ(ShownMessageCount(), 2u) << "a box requested during the pass was lost";
    EndAppCommand();
    BeginAppCommand(true, false);
    DrainMainQueue();
    // A key with no text of its own is shown as the key itself, which is why the second entry is
    // the key's name.
    EXPECT_EQ(alertsShown, (std::vector<std::u16string>{u"first", u"NO_SUCH_KEY_FOR_TEST"}))
        << "the deferred boxes were not shown after the pass, in order";
}

TEST_F(MessageBoxes, AnOrdinaryCommandShowsItsBoxAtOnce) {
    EndAppCommand();
    BeginAppCommand(true, false);
    ShowMessage(0, u"now", 0);
    // Checked without draining the queue, so the box can only have come from within ShowMessage.
    EXPECT_EQ(alertsShown, std::vector<std::u16string>{u"now"}) << "a box of an ordinary command waited";
}

TEST_F(MessageBoxes, AWorkersBoxIsDroppedAndItsQuestionAnsweredNo) {
    int32_t answer = 0;
    std::thread worker([&answer] {
        ShowMessage(0, u"from a worker", 0);
        ShowMessageByKey(0, "NO_SUCH_KEY_FOR_TEST");
        answer = AskYesNo(u"Proceed?");
    });
    // Joining first makes it safe to read answer, which the worker writes by reference. The drain
    // that follows shows that the box was dropped and not merely queued for later.
    worker.join();
    DrainMainQueue();
    EXPECT_EQ(ShownMessageCount(), 0u) << "a worker's information box was shown";
    EXPECT_TRUE(alertsShown.empty()) << "a worker's box or question reached the screen";
    EXPECT_EQ(answer, kAnswerNo) << "a worker's question was not answered No";
}

TEST_F(MessageBoxes, AQuestionIsAskedAtOnceEvenDuringADrawingPass) {
    EndAppCommand();
    BeginAppCommand(true, true);
    // A question has to return its answer to the caller, so it cannot wait for the pass to end as
    // a box does. RecordAlert answers OK, and that must count as No.
    EXPECT_EQ(AskYesNo(u"Proceed?\n\nThis cannot be undone."), kAnswerNo) << "an OK answer to a question was Yes";
    EXPECT_EQ(alertsShown, std::vector<std::u16string>{u"Proceed?\n\nThis cannot be undone."})
        << "the question was not asked at once";
    EndAppCommand();
    BeginAppCommand(true, false);
}
