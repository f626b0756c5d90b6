// Yes/No questions to the user: AskYesNo brings the application forward and asks one question under
// the error title ("MGS_QDerror") as a Yes/No alert (scripting/host/alert_box.h). A question is always
// asked at once, even while information boxes are deferred. A host or a test fixture may install an
// answer provider that answers in place of the alert. Main thread: a question asked from another
// thread is answered No at once.
#pragma once

#include <cstdint>

// AskYesNo's answers.
constexpr int32_t kAnswerYes = 1;
constexpr int32_t kAnswerNo = 2;

// Answers a question text with kAnswerYes or kAnswerNo.
using YesNoAnswerProvider = int32_t (*)(const char16_t* text);

// Asks the question text (paragraphs separated by a blank line: the first is the question, the rest
// the detail under it). owner is ignored. Returns kAnswerYes or kAnswerNo; No off the main thread,
// whatever mainOnly says (boxes are shown on the main thread only).
int32_t AskYesNo(const char16_t* text, intptr_t owner = 0, bool mainOnly = true);

// Looks messageKey up, formats it with the printf-style arguments ("%s" takes a 16-bit string) into
// 384 units and asks it with AskYesNo.
int32_t AskYesNoByKey(const char* messageKey, ...);

// Installs the provider that answers AskYesNo (null removes it) and returns the one it replaces.
YesNoAnswerProvider SetYesNoAnswerProvider(YesNoAnswerProvider provider);
