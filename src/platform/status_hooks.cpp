// The system beep (see status_hooks.h). Main thread.
#include "platform/status_hooks.h"

#include "platform/alert_tone.h"
#include "platform/required_hook.h"

namespace {

// Keeps the one hook that SysBeep calls and SetSystemBeepHook swaps; the old hook is handed back,
// so a caller can reinstall it later.
SystemBeepHook beepHook = nullptr;

}  // namespace

void SysBeep(int32_t duration) { RequiredHook(beepHook, "SystemBeepHook")(duration); }

void AlertToneBeep(int32_t /*duration*/) { PlayAlertTone(); }

SystemBeepHook SetSystemBeepHook(SystemBeepHook hook) {
    SystemBeepHook previous = beepHook;
    beepHook = hook;
    return previous;
}
