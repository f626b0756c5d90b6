// The shell's information box (see information_box.h). Relies on scripting/host/alert_box.h for the box,
// platform/main_queue.h for deferred boxes and platform/message_text.h for the title. Main thread.
#include "app/shell/information_box.h"

#include <string>

#include "platform/main_queue.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/command_contexts.h"

namespace {

constexpr uint32_t kTitleUnits = 512;

}  // namespace

void ShowShellInformationBox(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    // The alert swallows the mouse-up, so a press or drag of the view in progress is forgotten.
    ResetMouseTracking();
    char16_t title[kTitleUnits];
    LoadAppString("MGS_QDmessage", title, kTitleUnits);
    if (MessageBoxesImmediate != 0) {
        MessageBox(text, title, kAlertInformation);
        return;
    }
    PostToMainQueue([copyOfText = std::u16string(text), copyOfTitle = std::u16string(title)] {
        MessageBox(copyOfText.c_str(), copyOfTitle.c_str(), kAlertInformation);
    });
}
