// Modal alerts with a choice of buttons: MessageBox shows a text under a title and answers which button
// was pressed. Until the shell's dialogs exist the answer comes from an answer provider that a host (or
// a test fixture) may install; without one the answer is the cautious one (Cancel, or No).
// Main thread: an alert asked for on another thread is not shown and answers the cautious button.
#pragma once

#include <cstdint>

// Button sets (with a question icon) and answers.
constexpr int32_t kAlertOkCancelQuestion = 33;
constexpr int32_t kAlertYesNoQuestion = 36;
constexpr int32_t kAlertOk = 1;
constexpr int32_t kAlertCancel = 2;
constexpr int32_t kAlertYes = 6;
constexpr int32_t kAlertNo = 7;

// Answers an alert with one of the kAlert answers above.
using AlertAnswerProvider = int32_t (*)(const char16_t* text, const char16_t* title, int32_t type);

// Shows text under title with the buttons of type and returns the answer.
// Interim: no alert is shown; the installed answer provider answers, else Cancel (OK/Cancel) or No.
int32_t MessageBox(const char16_t* text, const char16_t* title, int32_t type);

// Installs the provider that answers MessageBox (null removes it) and returns the one it replaces.
AlertAnswerProvider SetAlertAnswerProvider(AlertAnswerProvider provider);
