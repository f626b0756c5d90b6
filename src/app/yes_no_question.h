// Yes/No questions to the user: AskYesNo brings the application forward and asks one question under
// the error title. Until the shell's dialogs exist the answer comes from an answer provider that a
// host (or a test fixture) may install; without one every question is answered No.
// Main thread: a question asked from another thread is answered No at once.
#pragma once

#include <cstdint>

// AskYesNo's answers.
constexpr int32_t kAnswerYes = 1;
constexpr int32_t kAnswerNo = 2;

// Answers a question text with kAnswerYes or kAnswerNo.
using YesNoAnswerProvider = int32_t (*)(const char16_t* text);

// Asks the question text (paragraphs separated by a blank line). Returns kAnswerYes or kAnswerNo; No
// off the main thread.
// Interim: no dialog is shown; the installed answer provider answers, else the answer is No.
int32_t AskYesNo(const char16_t* text);

// Installs the provider that answers AskYesNo (null removes it) and returns the one it replaces.
YesNoAnswerProvider SetYesNoAnswerProvider(YesNoAnswerProvider provider);
