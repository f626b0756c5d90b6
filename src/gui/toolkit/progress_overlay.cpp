// The text prompt (see progress_overlay.h). Shows the installed text-entry alert.
#include "gui/toolkit/progress_overlay.h"

#include "platform/required_hook.h"

namespace {

constexpr uint32_t kPromptCapacity = 256;

// Copies at most capacity - 1 units of source (null: empty) and terminates.
void CopyText(char16_t* destination, const char16_t* source, uint32_t capacity) {
    uint32_t n = 0;
    if (source != nullptr) {
        for (; source[n] != 0 && n + 1 < capacity; ++n) destination[n] = source[n];
    }
    destination[n] = 0;
}

TextEntryAlertFunction textEntryAlert = nullptr;
bool promptBusy = false;
char16_t promptTitle[kPromptCapacity];
char16_t promptResult[kPromptCapacity];
char16_t promptThirdTitle[kPromptCapacity];

}  // namespace

TextEntryAlertFunction SetTextEntryAlert(TextEntryAlertFunction alert) {
    const TextEntryAlertFunction previous = textEntryAlert;
    textEntryAlert = alert;
    return previous;
}

const char16_t* PromptForString(const char16_t* title, const char16_t* defaultText, const char16_t* thirdButtonTitle,
                                void (*callback)(), int32_t /*reserved*/) {
    if (promptBusy || textEntryAlert == nullptr) return nullptr;
    promptBusy = true;
    // The title is shown as written: layer, Fep and script names reach it, so it is never a format.
    CopyText(promptTitle, title, kPromptCapacity);
    CopyText(promptResult, defaultText, kPromptCapacity);
    const bool thirdButton = thirdButtonTitle != nullptr && callback != nullptr;
    CopyText(promptThirdTitle, thirdButton ? thirdButtonTitle : nullptr, kPromptCapacity);
    const TextEntryAlertFunction alert = RequiredHook(textEntryAlert, "TextEntryAlert");
    const bool confirmed =
        alert(promptTitle, promptResult, kPromptCapacity, promptThirdTitle, thirdButton ? callback : nullptr);
    promptBusy = false;
    return confirmed ? promptResult : nullptr;
}
