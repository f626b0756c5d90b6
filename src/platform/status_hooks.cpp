// The system beep (see status_hooks.h). Main thread.
#include "platform/status_hooks.h"

#include "platform/alert_tone.h"

namespace {

SystemBeepHook beepHook = nullptr;

}  // namespace

void SysBeep(int32_t duration) {
    if (beepHook != nullptr) {
        beepHook(duration);
        return;
    }
    PlayAlertTone();
}

SystemBeepHook SetSystemBeepHook(SystemBeepHook hook) {
    SystemBeepHook previous = beepHook;
    beepHook = hook;
    return previous;
}
