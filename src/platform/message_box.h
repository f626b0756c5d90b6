// Information boxes: ShowMessage shows one text to the user, from any layer. Platform formats nothing
// here; the box itself belongs to the application shell, which installs it as the message-box hook at
// start-up. Until something else is installed the hook is ShowMessageOnErrorStream, which writes the text
// to the error stream as one UTF-8 line (the behaviour of the programs without a shell). Messages are
// shown on the main task only: a call from any other thread shows nothing and reaches no hook, so a
// hook runs on the main task alone and needs no lock.
#pragma once

#include <cstdint>

// The address the messages that report a fault ask the user to write to.
extern const char16_t* const kSupportEmailAddress;

// Shows text in an information box. value and extra are not used (callers pass 0). Does nothing when
// called from a thread other than the main task, or with a null text. Otherwise hands the call to the
// installed message-box hook; stops the program when the hook was taken out (set to null). Returns when
// the box is closed.
void ShowMessage(int32_t value, const char16_t* text, intptr_t extra);
// The same as ShowMessage; owner (a window) is ignored.
void ShowMessageText(intptr_t owner, const char16_t* text);

// Shows one message; called by ShowMessage on the main task with a non-null text and its arguments.
using MessageBoxHook = void (*)(int32_t value, const char16_t* text, intptr_t extra);

// Installs the hook that shows ShowMessage's boxes and returns the one it replaces, so a hook may pass
// messages on to the previous one. Main task.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The message-box hook installed from the start: writes the text to the error stream
// (WriteMessageToErrorStream).
void ShowMessageOnErrorStream(int32_t value, const char16_t* text, intptr_t extra);

// Writes text to stderr as one UTF-8 line and flushes: what ShowMessage does until a box is installed.
// Any hook may pass a text on to it.
void WriteMessageToErrorStream(const char16_t* text);
