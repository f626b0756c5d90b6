// The text-entry prompt (see text_prompt.h): the Tk dialog's answer copied into the caller's buffer.
// Main thread.
#include "app/shell/text_prompt.h"

#include <string>

#include "scripting/host/tk_dialogs.h"

bool TextPrompt(const char16_t* message, char16_t* text, uint32_t capacity, const char16_t* extraTitle,
                void (*extraAction)()) {
    if (text == nullptr || capacity == 0) return false;
    // The prompt edits this copy, so any answer but Ok leaves the caller's text untouched.
    std::u16string entered = text;
    const std::u16string title = extraAction != nullptr && extraTitle != nullptr ? extraTitle : u"";
    std::function<void()> action;
    if (extraAction != nullptr) action = extraAction;
    const TkPromptAnswer answer = RunTkPrompt(message != nullptr ? message : u"", &entered, title, action);
    if (answer != TkPromptAnswer::Ok) return false;
    // One unit is kept for the terminator: with capacity 8, a 10-unit entry is cut to 7 and
    // text[7] becomes 0. The check for capacity 0 above keeps the subtraction from wrapping.
    const size_t units = entered.size() < capacity - 1 ? entered.size() : capacity - 1;
    entered.copy(text, units);
    text[units] = 0;
    return true;
}
