// The unattended alert answer of the tests (see unattended_alerts.h). Main task, like MessageBox.
#include "support/unattended_alerts.h"

#include "platform/message_box.h"
#include "scripting/host/alert_box.h"

int32_t AnswerAlertUnattended(const char16_t* text, const char16_t* /*title*/, int32_t type) {
    WriteMessageToErrorStream(text);
    return CautiousAlertAnswer(type);
}

void InstallUnattendedAlertAnswer() { SetAlertAnswerProvider(AnswerAlertUnattended); }
