// The recording message-box hook of the tests (see shown_messages.h): records each text, then hands the
// message to the hook it replaced, or to the error stream. Main task only, like every message-box hook.
#include "support/shown_messages.h"

#include "platform/message_text.h"

namespace {

std::vector<std::u16string> shownMessages;
MessageBoxHook passedOnTo = nullptr;

void RecordShownMessage(int32_t value, const char16_t* text, intptr_t extra) {
    shownMessages.emplace_back(text);
    if (passedOnTo != nullptr) {
        passedOnTo(value, text, extra);
        return;
    }
    WriteMessageToErrorStream(text);
}

}  // namespace

void InstallShownMessageRecorder() {
    const MessageBoxHook previous = SetMessageBoxHook(RecordShownMessage);
    if (previous != RecordShownMessage) {
        passedOnTo = previous;
    }
}

std::vector<std::u16string> ShownMessages() {
    return shownMessages;
}

size_t ShownMessageCount() {
    return shownMessages.size();
}

std::u16string LastShownMessage() {
    if (shownMessages.empty()) {
        return std::u16string();
    }
    return shownMessages.back();
}

void ClearShownMessages() {
    shownMessages.clear();
}

bool IsMessageOfKey(const std::u16string& shown, const char* key) {
    char16_t text[2048] = {};
    LoadString(0, key, text, 2048);
    std::u16string expected(text);
    const size_t directive = expected.find(u'%');
    if (directive == std::u16string::npos) return shown == expected;
    return shown.compare(0, directive, expected, 0, directive) == 0;
}
