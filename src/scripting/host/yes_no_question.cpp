// Yes/No questions (see yes_no_question.h): the answer provider when one is installed, else a Yes/No
// alert with the question icon under the localised error title. Relies on platform/message_text.h,
// platform/wide_format.h and platform/mouse_tracking.h. Main thread.
#include "scripting/host/yes_no_question.h"

#include <SDL.h>

#include <cstdarg>

#include "platform/main_window_slots.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "platform/task.h"
#include "platform/wide_format.h"
#include "scripting/host/alert_box.h"

namespace {

YesNoAnswerProvider answerProvider = nullptr;

constexpr uint32_t kTitleUnits = 512;
constexpr uint32_t kQuestionByKeyUnits = 384;
// Yes and No with the question icon.
constexpr int32_t kYesNoWithQuestionIcon = 0x24;

}  // namespace

int32_t AskYesNo(const char16_t* text, intptr_t /*owner*/, bool /*mainOnly*/) {
    if (!IsMainTask()) return kAnswerNo;
    if (answerProvider != nullptr) {
        return text != nullptr && answerProvider(text) == kAnswerYes ? kAnswerYes : kAnswerNo;
    }
    // The question belongs to the main window: it comes to the front first.
    if (SDL_Window* window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot])) SDL_RaiseWindow(window);
    ResetMouseTracking();
    char16_t title[kTitleUnits];
    LoadString(0, "MGS_QDerror", title, kTitleUnits);
    return MessageBox(text, title, kYesNoWithQuestionIcon) == kAlertYes ? kAnswerYes : kAnswerNo;
}

int32_t AskYesNoByKey(const char* messageKey, ...) {
    char16_t format[kQuestionByKeyUnits];
    char16_t text[kQuestionByKeyUnits];
    LoadString(0, messageKey, format, kQuestionByKeyUnits);
    va_list arguments;
    va_start(arguments, messageKey);
    fb_vswprintf(text, kQuestionByKeyUnits, format, arguments);
    va_end(arguments);
    return AskYesNo(text, 0, true);
}

YesNoAnswerProvider SetYesNoAnswerProvider(YesNoAnswerProvider provider) {
    const YesNoAnswerProvider previous = answerProvider;
    answerProvider = provider;
    return previous;
}
