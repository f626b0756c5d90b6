// Message boxes by key (see message_by_key.h). Relies on LoadString for the localised text, fb_vswprintf
// for the arguments and ShowMessage for the box; the text is formatted into 512 units on the stack.
// Main task (ShowMessage shows nothing elsewhere).
#include "platform/message_by_key.h"

#include <cstdarg>

#include "platform/message_box.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"

void ShowMessageByKey(int32_t value, const char* messageKey, ...) {
    char16_t format[kMessageByKeyUnits];
    char16_t text[kMessageByKeyUnits];
    LoadString(0, messageKey, format, kMessageByKeyUnits);
    va_list arguments;
    va_start(arguments, messageKey);
    fb_vswprintf(text, kMessageByKeyUnits, format, arguments);
    va_end(arguments);
    ShowMessage(value, text, 0);
}
