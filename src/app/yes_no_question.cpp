// Yes/No questions (see yes_no_question.h). Main thread.
#include "app/yes_no_question.h"

#include "platform/task.h"

namespace {

YesNoAnswerProvider answerProvider = nullptr;

}  // namespace

int32_t AskYesNo(const char16_t* text) {
    // The thread test comes first, so off the main task this function never reads answerProvider,
    // which has no lock.
    if (!IsMainTask() || answerProvider == nullptr || text == nullptr) return kAnswerNo;
    // Any result but kAnswerYes, say 0 or 7, becomes kAnswerNo, so callers get only 1 or 2.
    return answerProvider(text) == kAnswerYes ? kAnswerYes : kAnswerNo;
}

YesNoAnswerProvider SetYesNoAnswerProvider(YesNoAnswerProvider provider) {
    const YesNoAnswerProvider previous = answerProvider;
    answerProvider = provider;
    return previous;
}
