// The shell's dialogs as real Tk windows on the test display: a Yes/No question answered by pressing
// its button, an alert with the caller's own button titles, and the text prompt's cases (OK with a
// new text, a text longer than the buffer, an empty entry, Cancel, the extra button pressed twice).
#include <gtest/gtest.h>

#include <string>

#include "app/shell/text_prompt.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"
#include "tk_interpreter_fixture.h"

namespace {

using TkDialogs = TkInterpreterFixture;

// Types into the prompt's entry and presses one of its buttons.
std::string TypeAndPress(const std::string& typed, const std::string& button) {
    return ".korvo_prompt.entry delete 0 end; .korvo_prompt.entry insert 0 {" + typed +
           "}; .korvo_prompt.buttons." + button + " invoke";
}

int extraPresses = 0;
void CountExtraPress() { ++extraPresses; }

}  // namespace

TEST_F(TkDialogs, AQuestionIsAnsweredByItsButtons) {
    After(200, ".__tk__messagebox.yes invoke");
    EXPECT_EQ(AskYesNo(u"Replace the take?\n\nThe old take is lost."), kAnswerYes)
        << "pressing Yes did not answer Yes";
    After(200, ".__tk__messagebox.no invoke");
    EXPECT_EQ(AskYesNo(u"Replace the take?"), kAnswerNo) << "pressing No did not answer No";
}

TEST_F(TkDialogs, CallerTitlesAnswerOneAndTwo) {
    const char16_t* titles[] = {u"Keep", u"Discard"};
    After(200, ".korvo_choice.buttons.b1 invoke");
    EXPECT_EQ(MessageBox(u"Keep the take?", u"Recording", 1, titles), kAlertCancel)
        << "the second title did not answer 2";
    After(200, ".korvo_choice.buttons.b0 invoke");
    EXPECT_EQ(MessageBox(u"Keep the take?", u"Recording", 1, titles), kAlertOk) << "the first title did not answer 1";
}

TEST_F(TkDialogs, ThePromptsCases) {
    struct Row {
        const char* name;
        std::string typed;
        std::string button;
        uint32_t capacity;
        bool confirmed;
        std::u16string result;
    };
    const Row kRows[] = {
        {"OK takes the new text", "Verse 2", "ok", 256, true, u"Verse 2"},
        {"a text of capacity - 1 fits whole", "abcde", "ok", 6, true, u"abcde"},
        {"a longer text is cut", "abcdefgh", "ok", 6, true, u"abcde"},
        {"an empty entry", "", "ok", 256, true, u""},
        {"Cancel keeps the default", "ignored", "cancel", 256, false, u"Default"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        char16_t buffer[256] = u"Default";
        After(200, TypeAndPress(row.typed, row.button));
        EXPECT_EQ(TextPrompt(u"Name of the section:", buffer, row.capacity, nullptr, nullptr), row.confirmed)
            << "the prompt answered the wrong button";
        EXPECT_EQ(std::u16string(buffer), row.result) << "the buffer holds the wrong text";
    }
}

TEST_F(TkDialogs, TheExtraButtonRunsItsActionAndThePromptStaysOpen) {
    extraPresses = 0;
    char16_t buffer[64] = u"Take 1";
    After(200, ".korvo_prompt.buttons.extra invoke");
    After(300, ".korvo_prompt.buttons.extra invoke");
    After(400, ".korvo_prompt.buttons.ok invoke");
    EXPECT_TRUE(TextPrompt(u"Name:", buffer, 64, u"Suggest", CountExtraPress)) << "the prompt was not confirmed";
    EXPECT_EQ(extraPresses, 2) << "the extra button's action did not run once per press";
    EXPECT_EQ(std::u16string(buffer), u"Take 1") << "the default text did not survive the extra presses";
}
