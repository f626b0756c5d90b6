// The information box of the application shell, for now as a line on the error stream plus a record of
// what was shown. The record is touched only by the main task (ShowMessage ignores other threads), so
// it takes no lock. Relies on platform/task.h for the main-task test and platform/system_string.h to
// write the text as UTF-8.
#include "app/message_box.h"

#include <cstdio>

#include "platform/system_string.h"
#include "platform/task.h"

namespace {

std::vector<std::u16string> shownMessages;

}  // namespace

void ShowMessage(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    if (text == nullptr || !IsMainTask()) {
        return;
    }
    shownMessages.emplace_back(text);
    const std::string line = WideToUtf8(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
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
