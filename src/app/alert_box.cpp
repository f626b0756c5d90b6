// Modal alerts (see alert_box.h). Main thread.
#include "app/alert_box.h"

#include "platform/task.h"

namespace {

// Null until a provider is installed; MessageBox then falls back to CautiousAnswer.
AlertAnswerProvider answerProvider = nullptr;

// Every type other than kAlertYesNoQuestion (36) gets kAlertCancel, so a Yes/No/Cancel question of
// type 35 is answered Cancel.
int32_t CautiousAnswer(int32_t type) { return type == kAlertYesNoQuestion ? kAlertNo : kAlertCancel; }

}  // namespace

int32_t MessageBox(const char16_t* text, const char16_t* title, int32_t type) {
    if (!IsMainTask() || answerProvider == nullptr || text == nullptr) return CautiousAnswer(type);
    return answerProvider(text, title, type);
}

AlertAnswerProvider SetAlertAnswerProvider(AlertAnswerProvider provider) {
    const AlertAnswerProvider previous = answerProvider;
    answerProvider = provider;
    return previous;
}
