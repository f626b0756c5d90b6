// Information boxes (see message_box.h): the main-task test, then the installed hook (the error stream
// until the shell installs its box). The hook is set and read on the main task only, so it takes no
// lock. Relies on platform/task.h for the main-task test and platform/system_string.h to write the text
// as UTF-8.
#include "platform/message_box.h"

#include <cstdio>
#include <string>

#include "platform/required_hook.h"
#include "platform/system_string.h"
#include "platform/task.h"

const char16_t* const kSupportEmailAddress = u"support@korvo.example";

namespace {

MessageBoxHook installedHook = ShowMessageOnErrorStream;

}  // namespace

void ShowMessage(int32_t value, const char16_t* text, intptr_t extra) {
    if (text == nullptr || !IsMainTask()) {
        return;
    }
    RequiredHook(installedHook, "MessageBoxHook")(value, text, extra);
}

void ShowMessageText(intptr_t /*owner*/, const char16_t* text) { ShowMessage(0, text, 0); }

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    const MessageBoxHook previous = installedHook;
    installedHook = hook;
    return previous;
}

void ShowMessageOnErrorStream(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    WriteMessageToErrorStream(text);
}

void WriteMessageToErrorStream(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    const std::string line = WideToUtf8(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
